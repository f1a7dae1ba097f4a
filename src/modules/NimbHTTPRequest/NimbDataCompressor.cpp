/*
 * Compresses to gzip and inflates gzip or zlib data piece by piece, in memory or from file to
 * file. Both classes wrap a z_stream that must be set up before use; the factory functions do
 * this, and closeStream or the destructor releases it. Pieces in both directions pass through
 * runPiece, which grows the output buffer, and the file functions feed it chunk by chunk through
 * transformFile. Errors come back as NimbError values. The decompressor also tracks how much it
 * has produced and whether the stream has ended, so that oversized, cut short or extended input is
 * refused.
 */
#include "modules/NimbHTTPRequest/NimbDataCompressor.h"

#include <QFile>

#include <zlib.h>

namespace {

// A read shorter than this is taken as the end of the file, so it also decides when compression is
// finished.
constexpr qint64 kFileChunk = 262144;
// What runPiece reports when the output would pass its limit (no zlib code).
constexpr int kOutputLimitReached = -100;

// Runs zlib over one piece, growing the output buffer as zlib fills it.
// `step` performs one deflate or inflate call; `takesAll` ends the loop once
// every input byte has been consumed (inflate) instead of once zlib leaves
// room in the output (deflate).
template <class Step>
QByteArray runPiece(z_stream& z, const char* bytes, qsizetype length, double startFactor, bool takesAll,
                    Step step, int* failure, bool* ended = nullptr, qint64 outputLimit = -1)
{
    *failure = Z_OK;
    static const char none = 0;
    if (!bytes)
        bytes = &none;
    // One-byte pieces would grow the buffer by nothing; keep a floor.
    const qsizetype growth = std::max<qsizetype>(length / 2, 1024);
    // Starts from a guess at the output size: a piece of 10000 bytes begins with 5000 for deflate
    // (factor 0.5) and 15000 for inflate (1.5), and both grow by 5000. Small pieces start at 1024.
    qsizetype initial = std::max<qsizetype>(qsizetype(length * startFactor), 1024);
    // One byte more than the limit is enough to notice an overrun: with a limit of 100 the buffer
    // holds 101 bytes, and filling the last one means failure.
    if (outputLimit >= 0)
        initial = std::min<qsizetype>(initial, qsizetype(outputLimit) + 1);
    QByteArray out(std::max<qsizetype>(initial, 1), Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes));
    z.avail_in = uInt(length);
    // total_out counts over the whole stream, so the bytes of this piece are the difference from
    // its value here.
    const uLong startTotal = z.total_out;
    for (;;) {
        const qsizetype written = qsizetype(z.total_out - startTotal);
        if (outputLimit >= 0 && written > outputLimit) {
            *failure = kOutputLimitReached;
            return {};
        }
        // Resizing may move the buffer, so next_out and avail_out are computed afresh on every
        // turn.
        if (written >= out.size())
            out.resize(out.size() + growth);
        z.next_out = reinterpret_cast<Bytef*>(out.data() + written);
        z.avail_out = uInt(out.size() - written);
        const int status = step();
        if (status == Z_STREAM_END) {
            if (ended)
                *ended = true;
            break;
        }
        if (status == Z_BUF_ERROR && z.avail_in == 0 && z.avail_out != 0)
            break; // nothing more can be made of this piece
        // Z_BUF_ERROR with a full output buffer only asks for more room, which the next turn
        // provides. Other codes besides Z_OK are real failures here.
        if (status != Z_OK && !(status == Z_BUF_ERROR && z.avail_out == 0)) {
            *failure = status;
            return {};
        }
        // A full output buffer may mean that more output is pending, so the loop goes on until
        // zlib leaves room; inflate must also have used all its input.
        if (takesAll ? (z.avail_in == 0 && z.avail_out != 0) : z.avail_out != 0)
            break;
    }
    out.resize(qsizetype(z.total_out - startTotal));
    // Catches an overrun made by the last zlib call, after which the check at the top of the loop
    // is not reached again.
    if (outputLimit >= 0 && out.size() > outputLimit) {
        *failure = kOutputLimitReached;
        return {};
    }
    return out;
}

// Streams a file through a compressor or decompressor into another file.
template <class Coder, class Process>
bool transformFile(Coder& coder, const QString& verb, const QString& source, const QString& destination,
                   Process process, NimbError* error)
{
    // Closes the stream too, so the coder must be set up again after a failure.
    auto fail = [&](const QString& text, const QString& underlying = {}) {
        if (error) {
            *error = NimbError::make(NimbCompressionError, text);
            if (!underlying.isEmpty())
                error->setUnderlyingError(NimbError(QStringLiteral("QFileDevice"), 1, underlying));
        }
        coder.closeStream();
        return false;
    };
    QFile out(destination);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return fail(QStringLiteral("%1 of %2 failed because we were to create a file at %3").arg(verb, source, destination));
    QFile in(source);
    if (!in.exists())
        return fail(QStringLiteral("%1 of %2 failed the file does not exist").arg(verb, source));
    if (!in.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("%1 of %2 failed because we were unable to read from the source data file").arg(verb, source),
                    in.errorString());
    QByteArray buffer(kFileChunk, Qt::Uninitialized);
    while (coder.streamReady()) {
        const qint64 n = in.read(buffer.data(), kFileChunk);
        if (n < 0)
            return fail(QStringLiteral("%1 of %2 failed because we were unable to read from the source data file").arg(verb, source),
                        in.errorString());
        // A file of 300000 bytes is read as 262144 and then 37856, which is the last piece. One of
        // exactly 262144 bytes needs a second read that returns 0, and that empty piece is still
        // processed so the coder learns of the end.
        const bool last = n < kFileChunk;
        NimbError pieceError;
        const QByteArray output = process(buffer.constData(), qsizetype(n), &pieceError, last);
        if (pieceError) {
            if (error)
                *error = pieceError;
            coder.closeStream();
            return false;
        }
        // A short write counts as a failure, since the missing bytes would leave a gap in the
        // output.
        if (!output.isEmpty() && out.write(output) != output.size())
            return fail(QStringLiteral("%1 of %2 failed because we were unable to write to the destination data file at %3")
                            .arg(verb, source, destination),
                        out.errorString());
        if (n == 0 || last)
            break;
    }
    in.close();
    out.close();
    NimbError closing = coder.closeStream();
    if (closing) {
        if (error)
            *error = closing;
        return false;
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------- compressor

struct NimbDataCompressor::Stream {
    z_stream z{};
};

// Defined here, after Stream, because unique_ptr needs the complete type to delete it.
NimbDataCompressor::NimbDataCompressor() : m_stream(std::make_unique<Stream>()) {}
NimbDataCompressor::~NimbDataCompressor() { closeStream(); }

std::unique_ptr<NimbDataCompressor> NimbDataCompressor::compressor()
{
    // A failed setup is not reported here: m_ready stays false, and the first compressBytes then
    // gives an error with Z_STREAM_ERROR.
    auto c = std::make_unique<NimbDataCompressor>();
    c->setupStream();
    return c;
}

NimbError NimbDataCompressor::deflateErrorWithCode(int code)
{
    return NimbError::make(NimbCompressionError, QStringLiteral("Compression of data failed with code %1").arg(code));
}

NimbError NimbDataCompressor::setupStream()
{
    if (m_ready)
        return {};
    // Zeroed fields make zlib use its default allocators; they must be set before deflateInit2.
    m_stream->z = z_stream{};
    // Window bits of 31 are the full window of 15 plus 16, which selects a gzip header and
    // trailer.
    const int status = deflateInit2(&m_stream->z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
    if (status != Z_OK)
        return deflateErrorWithCode(status);
    m_ready = true;
    return {};
}

NimbError NimbDataCompressor::closeStream()
{
    if (!m_ready)
        return {};
    m_ready = false;
    const int status = deflateEnd(&m_stream->z);
    // A stream ended before its last piece reports a data error; that is not
    // a failure of closing.
    if (status != Z_OK && status != Z_DATA_ERROR)
        return deflateErrorWithCode(status);
    return {};
}

// An empty result without an error is normal for a piece that is not the last: deflate may hold
// its output back. The last call must set shouldFinish, or the stream lacks its end.
QByteArray NimbDataCompressor::compressBytes(const char* bytes, qsizetype length, NimbError* error, bool shouldFinish)
{
    if (!m_ready) {
        if (error)
            *error = deflateErrorWithCode(Z_STREAM_ERROR);
        return {};
    }
    // Finishing with no further input still writes the trailer, so a file
    // that ends at a chunk boundary becomes a complete stream.
    if (length == 0 && !shouldFinish)
        return {};
    int failure = Z_OK;
    QByteArray out = runPiece(m_stream->z, bytes, length, 0.5, false,
                              [&] { return deflate(&m_stream->z, shouldFinish ? Z_FINISH : Z_NO_FLUSH); }, &failure);
    if (failure != Z_OK && error)
        *error = deflateErrorWithCode(failure);
    return out;
}

QByteArray NimbDataCompressor::compressData(const QByteArray& data, NimbError* error)
{
    // Empty input gives empty output without an error, not a gzip stream of no bytes.
    if (data.isEmpty()) {
        if (error)
            *error = NimbError();
        return {};
    }
    auto c = compressor();
    NimbError e;
    QByteArray out = c->compressBytes(data.constData(), data.size(), &e, true);
    if (error)
        *error = e;
    return e ? QByteArray() : out;
}

bool NimbDataCompressor::compressDataFromFile(const QString& source, const QString& destination, NimbError* error)
{
    auto c = compressor();
    return transformFile(*c, QStringLiteral("Compression"), source, destination,
                         [&](const char* bytes, qsizetype n, NimbError* e, bool last) {
                             return c->compressBytes(bytes, n, e, last);
                         },
                         error);
}

// ---------------------------------------------------------------- decompressor

struct NimbDataDecompressor::Stream {
    z_stream z{};
};

NimbDataDecompressor::NimbDataDecompressor() : m_stream(std::make_unique<Stream>()) {}
NimbDataDecompressor::~NimbDataDecompressor() { closeStream(); }

std::unique_ptr<NimbDataDecompressor> NimbDataDecompressor::decompressor()
{
    auto d = std::make_unique<NimbDataDecompressor>();
    d->setupStream();
    return d;
}

NimbError NimbDataDecompressor::inflateErrorWithCode(int code)
{
    return NimbError::make(NimbCompressionError, QStringLiteral("Decompression of data failed with code %1").arg(code));
}

NimbError NimbDataDecompressor::incompleteStreamError()
{
    return NimbError::make(NimbCompressionError,
                           QStringLiteral("Decompression of data failed because the compressed data ended early or "
                                          "was followed by other data"));
}

NimbError NimbDataDecompressor::outputLimitError(qint64 limit)
{
    return NimbError::make(NimbCompressionError,
                           QStringLiteral("Decompression of data failed because it inflates to more than %1 bytes")
                               .arg(limit));
}

NimbError NimbDataDecompressor::setupStream()
{
    if (m_ready)
        return {};
    m_stream->z = z_stream{};
    m_finished = false;
    m_produced = 0;
    // Window bits of 47 are 15 plus 32, with which zlib detects a gzip or a zlib header by itself.
    const int status = inflateInit2(&m_stream->z, 47);
    if (status != Z_OK)
        return inflateErrorWithCode(status);
    m_ready = true;
    return {};
}

NimbError NimbDataDecompressor::closeStream()
{
    if (!m_ready)
        return {};
    m_ready = false;
    const int status = inflateEnd(&m_stream->z);
    if (status != Z_OK)
        return inflateErrorWithCode(status);
    return {};
}

QByteArray NimbDataDecompressor::uncompressBytes(const char* bytes, qsizetype length, NimbError* error)
{
    if (!m_ready) {
        if (error)
            *error = inflateErrorWithCode(Z_STREAM_ERROR);
        return {};
    }
    if (length == 0)
        return {};
    if (m_finished) {
        // Bytes after the end of the stream: not a body we can vouch for.
        m_finished = false;
        if (error)
            *error = incompleteStreamError();
        return {};
    }
    int failure = Z_OK;
    bool ended = false;
    // The limit covers the whole stream, not one piece: with a limit of 1000 and 400 bytes already
    // produced, this piece may give 600. A negative limit means none and is passed on as -1.
    const qint64 room = m_outputLimit >= 0 ? std::max<qint64>(m_outputLimit - m_produced, 0) : -1;
    QByteArray out = runPiece(m_stream->z, bytes, length, 1.5, true,
                              [&] { return inflate(&m_stream->z, Z_NO_FLUSH); }, &failure, &ended, room);
    if (failure == kOutputLimitReached) {
        if (error)
            *error = outputLimitError(m_outputLimit);
        return {};
    }
    if (failure != Z_OK) {
        if (error)
            *error = inflateErrorWithCode(failure);
        return {};
    }
    m_produced += out.size();
    if (ended) {
        // Input left over after the end of the stream makes the whole piece fail, although the
        // data before it inflated without an error.
        m_finished = m_stream->z.avail_in == 0;
        if (!m_finished) {
            if (error)
                *error = incompleteStreamError();
            return {};
        }
    }
    return out;
}

QByteArray NimbDataDecompressor::uncompressData(const QByteArray& data, NimbError* error, qint64 outputLimit)
{
    // One inflater per thread, reset for each body: for the small answers
    // most requests get, setting up zlib's state and window costs more than
    // inflating. Nothing runs inside this call that could call it again.
    thread_local std::unique_ptr<NimbDataDecompressor> reused;
    // The reset clears what the former body left behind, even a failed one; when it is not
    // possible, a new inflater is made.
    if (reused && reused->m_ready && inflateReset(&reused->m_stream->z) == Z_OK) {
        reused->m_finished = false;
        reused->m_produced = 0;
    } else {
        reused = decompressor();
    }
    NimbDataDecompressor* d = reused.get();
    // Set on each call, because the reused inflater would otherwise keep the limit of the previous
    // body.
    d->setOutputLimit(outputLimit);
    NimbError e;
    QByteArray out = d->uncompressBytes(data.constData(), data.size(), &e);
    // A body that is cut short inflates without a zlib error, so reaching the end is checked
    // separately.
    if (!e && !d->finishedCleanly())
        e = incompleteStreamError();
    if (error)
        *error = e;
    return e ? QByteArray() : out;
}

bool NimbDataDecompressor::uncompressDataFromFile(const QString& source, const QString& destination, NimbError* error,
                                                  qint64 outputLimit)
{
    auto d = decompressor();
    d->setOutputLimit(outputLimit);
    bool whole = false;
    const bool ok = transformFile(*d, QStringLiteral("Decompression"), source, destination,
                                  [&](const char* bytes, qsizetype n, NimbError* e, bool last) {
                                      QByteArray out = d->uncompressBytes(bytes, n, e);
                                      if (last)
                                          whole = d->finishedCleanly();
                                      return out;
                                  },
                                  error);
    // Each piece inflated without an error, but the stream did not end with the file, so the
    // output is removed as incomplete.
    if (ok && !whole) {
        QFile::remove(destination);
        if (error)
            *error = incompleteStreamError();
        return false;
    }
    if (!ok)
        QFile::remove(destination);
    return ok;
}

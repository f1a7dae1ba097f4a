#pragma once
// gzip for request bodies (deflate, window bits 31), in pieces, in memory
// or from file to file; failures are errors of code 11.
#include "modules/NimbHTTPRequest/NimbError.h"

#include <QByteArray>
#include <QString>

#include <memory>

class NimbDataCompressor {
public:
    static std::unique_ptr<NimbDataCompressor> compressor();
    NimbDataCompressor();
    ~NimbDataCompressor();
    NimbDataCompressor(const NimbDataCompressor&) = delete;
    NimbDataCompressor& operator=(const NimbDataCompressor&) = delete;

    NimbError setupStream();
    NimbError closeStream();
    bool streamReady() const { return m_ready; }
    // The compressed bytes of this piece (empty input gives an empty result
    // and no error); `error` is set on failure.
    QByteArray compressBytes(const char* bytes, qsizetype length, NimbError* error, bool shouldFinish);

    static QByteArray compressData(const QByteArray& data, NimbError* error);
    static bool compressDataFromFile(const QString& source, const QString& destination, NimbError* error);
    static NimbError deflateErrorWithCode(int code);

private:
    struct Stream;
    std::unique_ptr<Stream> m_stream;
    bool m_ready = false;
};

// Inflates gzip or zlib bodies (window bits 47), in pieces given in order.
// zlib checks the stream's own checksum (and the gzip length) before it
// reports the end; bytes after the end, and output beyond the limit, are
// errors. A body is whole only when finishedCleanly() answers true.
class NimbDataDecompressor {
public:
    static std::unique_ptr<NimbDataDecompressor> decompressor();
    NimbDataDecompressor();
    ~NimbDataDecompressor();
    NimbDataDecompressor(const NimbDataDecompressor&) = delete;
    NimbDataDecompressor& operator=(const NimbDataDecompressor&) = delete;

    NimbError setupStream();
    NimbError closeStream();
    bool streamReady() const { return m_ready; }
    QByteArray uncompressBytes(const char* bytes, qsizetype length, NimbError* error);
    // The most bytes the whole stream may inflate to (negative: no limit);
    // more is an error.
    void setOutputLimit(qint64 limit) { m_outputLimit = limit; }
    // The stream has reached its end with a good checksum.
    bool finishedCleanly() const { return m_finished; }

    // Both fail unless the data holds one whole stream that ends cleanly.
    static QByteArray uncompressData(const QByteArray& data, NimbError* error,
                                     qint64 outputLimit = kDefaultOutputLimit);
    static bool uncompressDataFromFile(const QString& source, const QString& destination, NimbError* error,
                                       qint64 outputLimit = kDefaultOutputLimit);
    static NimbError inflateErrorWithCode(int code);
    static NimbError incompleteStreamError();
    static NimbError outputLimitError(qint64 limit);

    static constexpr qint64 kDefaultOutputLimit = -1;

private:
    struct Stream;
    std::unique_ptr<Stream> m_stream;
    bool m_ready = false;
    bool m_finished = false;
    qint64 m_outputLimit = kDefaultOutputLimit;
    qint64 m_produced = 0;
};

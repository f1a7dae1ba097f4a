// Compressed answer bodies: inflated whole and in pieces, under a small
// size limit so that a bomb is refused quickly.
#include "modules/NimbHTTPRequest/NimbDataCompressor.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    NimbError error;
    (void)NimbDataDecompressor::uncompressData(bytes, &error, 1 << 20);
    auto pieces = NimbDataDecompressor::decompressor();
    pieces->setOutputLimit(1 << 20);
    const qsizetype step = size > 0 ? qsizetype(data[0] % 61 + 1) : 1;
    NimbError pieceError;
    for (qsizetype i = 0; i < bytes.size() && !pieceError; i += step)
        (void)pieces->uncompressBytes(bytes.constData() + i, std::min(step, bytes.size() - i), &pieceError);
    (void)pieces->finishedCleanly();
    return 0;
}

/*
 * Builds a request body as a list of byte arrays and hands it out whole or through a reader.
 * append decides whether bytes become a piece of their own or join the last one, and m_size
 * follows along, so joined can reserve the full length before copying.
 */
#include "modules/NimbHTTPRequest/NimbPostBody.h"

#include <cstring>
#include <memory>

void NimbPostBody::append(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return;
    m_size += bytes.size();
    if (bytes.size() >= kSharedPiece) {
        m_pieces.append(bytes);
        // Closes the piece to later small ones: appending 20000, 100 and 200 bytes gives pieces of
        // 20000 and 300.
        m_lastTakesMore = false;
    } else if (m_lastTakesMore) {
        m_pieces.last().append(bytes);
    } else {
        m_pieces.append(bytes);
        m_lastTakesMore = true;
    }
}

void NimbPostBody::clear()
{
    m_pieces.clear();
    m_size = 0;
    m_lastTakesMore = false;
}

QByteArray NimbPostBody::joined() const
{
    if (m_pieces.size() == 1)
        return m_pieces.first();
    QByteArray whole;
    whole.reserve(qsizetype(m_size));
    for (const QByteArray& piece : m_pieces)
        whole.append(piece);
    return whole;
}

NimbPostBody::Reader NimbPostBody::reader() const
{
    struct Cursor {
        QList<QByteArray> pieces;
        qsizetype index = 0;
        qsizetype offset = 0;
    };
    // The reader holds its own list of pieces, so it outlives the body and ignores later changes
    // to it. Copies of one reader share this position.
    auto cursor = std::make_shared<Cursor>(Cursor{m_pieces});
    return [cursor](char* buffer, qint64 maxLength) -> qint64 {
        qint64 n = 0;
        while (n < maxLength && cursor->index < cursor->pieces.size()) {
            const QByteArray& piece = cursor->pieces.at(cursor->index);
            const qint64 take = std::min<qint64>(maxLength - n, piece.size() - cursor->offset);
            std::memcpy(buffer + n, piece.constData() + cursor->offset, size_t(take));
            n += take;
            cursor->offset += qsizetype(take);
            if (cursor->offset == piece.size()) {
                ++cursor->index;
                cursor->offset = 0;
            }
        }
        return n;
    };
}

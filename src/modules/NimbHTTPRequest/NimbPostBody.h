#pragma once
// A request body held in memory, kept as the pieces it was built from. A
// large piece (the bytes of a file part handed over as an array) stays
// shared with whoever gave it instead of being copied into one array with
// the rest; small pieces (form text) are joined as they come. A body of
// several pieces is sent through a reader made for each sending.
#include <QByteArray>
#include <QList>

#include <functional>

class NimbPostBody {
public:
    using Reader = std::function<qint64(char* buffer, qint64 maxLength)>;

    void append(const QByteArray& bytes);
    void clear();
    bool isEmpty() const { return m_size == 0; }
    qint64 size() const { return m_size; }
    int pieceCount() const { return int(m_pieces.size()); }
    // The whole body as one array: the piece itself when there is one, else
    // a joined copy.
    QByteArray joined() const;
    // Reads the body from its start (answers the bytes put into the buffer,
    // 0 at the end).
    Reader reader() const;

private:
    // Pieces at least this long are kept as they were given.
    static constexpr qsizetype kSharedPiece = 16384;

    QList<QByteArray> m_pieces;
    qint64 m_size = 0;
    // Whether small pieces may be appended to the last piece (it was made
    // of small pieces, not given whole).
    bool m_lastTakesMore = false;
};

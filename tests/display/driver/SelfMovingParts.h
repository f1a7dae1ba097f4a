#pragma once
// What moves by itself on the client's screen, from its log: the client
// tells where each part that moves on a clock shows (its editing caret
// blinks, its status bar's clock turns each minute) and when it goes:
//
//     debug nimb.ui: caret moves by itself at 508,214 2x18
//     debug nimb.ui: caret moves by itself no more
//
// Waits that compare pictures of the screen leave those rectangles out, so
// that a blinking caret neither keeps a screen from holding still nor
// passes for a change, while every other movement still counts.
//
//     const qsizetype mark = parts.mark();   // before the first picture
//     ... the pictures ...
//     const QRegion leftOut = parts.since(mark);
#include <QHash>
#include <QRect>
#include <QRegion>
#include <QString>

#include <utility>
#include <vector>

namespace display {

class SelfMovingParts {
public:
    // Reads the log at `path` from its start (a client started again writes a new one).
    void follow(const QString& path);

    // A mark of what the log has told so far (its lines read first).
    qsizetype mark();
    // Where the parts might have shown since `mark`: each part where it
    // showed at the mark and everywhere told since, with a margin for the
    // edges a picture blends.
    QRegion since(qsizetype mark);
    // Where the part ("caret", "clock") shows as last told; empty when
    // it was never told or told gone.
    QRect where(const QString& part);

private:
    void read();

    QString m_path;
    qint64 m_offset = 0;
    QByteArray m_partial;
    // Each place told, in order: the part and its rectangle (empty: gone).
    std::vector<std::pair<QString, QRect>> m_told;
};

} // namespace display

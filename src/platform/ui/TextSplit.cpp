// Splitting a text into its wrapped lines, keeping each line's exact
// characters (the line-drawn label measures and draws them one by one).
#include "platform/ui/Text.h"

#include <QTextLayout>
#include <QTextOption>

namespace platform::ui {

QString withLayoutLineBreaks(const QString& text)
{
    // The layout engine breaks lines at U+2028.
    QString t = text;
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (t[i] == QLatin1Char('\n'))
            t[i] = QChar::LineSeparator;
        else if (t[i] == QLatin1Char('\r'))
            t[i] = (i + 1 < t.size() && text[i + 1] == QLatin1Char('\n')) ? QChar(0x2060) : QChar::LineSeparator;
    }
    return t;
}

std::vector<QString> splitTextIntoLines(const QString& text, const QFont& font, double width)
{
    std::vector<QString> out;
    if (text.isEmpty())
        return out;
    // The line ranges index the original text.
    QTextLayout layout(withLayoutLineBreaks(text), font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width > 0 ? width : 1e7);
        if (line.textLength() > 0)
            out.push_back(text.mid(line.textStart(), line.textLength()));
    }
    layout.endLayout();
    return out;
}

} // namespace platform::ui

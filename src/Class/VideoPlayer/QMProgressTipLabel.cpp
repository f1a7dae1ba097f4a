/*
 * Shows a tip and colours one announcing phrase red; phrases are tried in list order, not by their
 * place in the text.
 */
#include "Class/VideoPlayer/QMProgressTipLabel.h"

void QMProgressTipLabel::setProgressTip(const QString& text)
{
    if (text.isEmpty())
        return;
    setText(text);
    setStringColor(QColor(), 0, 0);
    for (const QString& phrase : {QStringLiteral("播放即将结束"), QStringLiteral("即将播放"), QStringLiteral("即将在线播放")}) {
        const int at = int(text.indexOf(phrase));
        if (at >= 0) {
            setStringColor(Qt::red, at, int(phrase.size()));
            return;
        }
    }
}

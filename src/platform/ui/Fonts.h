#pragma once
// Fonts by the names the screens ask for, served by free faces: Chinese
// faces by Noto Sans CJK, Latin sans faces by the metric-compatible
// Liberation Sans (serif and monospaced faces by Liberation Serif and Mono).
// Every font falls back to Noto Sans CJK for Chinese text. Sizes are points,
// which are the kit's drawing units.
#include <QFont>
#include <QString>

namespace platform::ui::fonts {

QFont fontWithName(const QString& name, double size);
QFont systemFont(double size);
QFont boldSystemFont(double size);
QFont italicSystemFont(double size);
// The free family that stands in for a named face.
QString substituteFamily(const QString& name);
// The font's size in points.
double fontSize(const QFont& font);
// Height of one line of text in the font.
double lineHeight(const QFont& font);

} // namespace platform::ui::fonts

#pragma once
// Colours from hexadecimal text and from names, and the inverse of a colour.
// A colour that cannot be read is an invalid QColor (the "nil" colour).
#include <QColor>
#include <QString>

namespace ColorAdditions {

// Exactly six hexadecimal digits after an optional "#" and then "0x"; invalid otherwise.
QColor colorWithHexString(const QString& text);
// The same with the alpha applied; an invalid colour stays invalid.
QColor colorWithHexString(const QString& text, double alpha);
// Lenient: trimmed, upper-cased, "0X" then "#" removed; unreadable pairs count
// as 0; red when six characters do not remain.
QColor colorWithHexStringAndAlpha(const QString& text, double alpha);
// Named colours ("_black" ... "_clear", the bundle's "colors-with-names" list
// and "transparent"), looked up without regard to case; invalid when unknown.
QColor colorWithName(const QString& name);
QColor colorWithName(const QString& name, double alpha);
// Every component but alpha inverted.
QColor inverseColor(const QColor& color);

} // namespace ColorAdditions

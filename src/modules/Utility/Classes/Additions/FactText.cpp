/*
 * Decides when a fact counts as missing and builds label, list and score texts that are empty in
 * that case.
 */
#include "modules/Utility/Classes/Additions/FactText.h"

namespace FactText {

bool isAbsent(const QString& value)
{
    const QString trimmed = value.trimmed();
    if (trimmed.isEmpty() || trimmed == u"无")
        return true;
    bool number = false;
    // Parsing as a number also catches other spellings of zero such as "0.0", while "0分" does not
    // parse and therefore counts as present.
    const double n = trimmed.toDouble(&number);
    return number && n == 0;
}

QString labelled(const QString& label, const QString& value)
{
    return isAbsent(value) ? QString() : label + value;
}

QString labelled(const QString& label, qint64 number)
{
    return number > 0 ? label + QString::number(number) : QString();
}

QString joined(const QStringList& values, const QString& separator)
{
    QStringList present;
    for (const QString& value : values)
        if (!isAbsent(value))
            present << value.trimmed();
    return present.join(separator);
}

QString score(double value)
{
    return value > 0 ? QString::asprintf("%.1f", value) : QString();
}

} // namespace FactText

/*
 * Reads the open API's answers and marks the ones it rejects. openAPIData applies the status rule,
 * openAPIDataOrInvalid turns its refusal into the marker dictionary, and isInvalidData later
 * recognises that marker, so a rejection travels in the same QVariant as a result.
 */
#include "modules/DataCenter/DataCenter/SupportManager/DataParser.h"

#include "modules/Utility/Classes/JSONObject/JSONText.h"
#include "modules/Utility/Classes/JSONObject/Shortcuts.h"

QVariantMap DataParser::getInvalidDataDict()
{
    return {{QStringLiteral("dataInvalid"), true}};
}

bool DataParser::isInvalidData(const QVariant& result)
{
    if (!Shortcuts::isDictionary(result))
        return false;
    return Shortcuts::integerForKey(result.toMap(), QStringLiteral("dataInvalid")) != 0;
}

void DataParser::setObjectForNewDict(QVariantMap& newDict, const QVariantMap& oldDict, const QString& oldKey,
                                     const QString& newKey)
{
    Shortcuts::setObjectOrNil(newDict, oldDict.value(oldKey), newKey);
}

QVariant DataParser::parseOpenAPIResult(const QString& text)
{
    (void)JSON::parse(text);
    return QVariant();
}

std::optional<QVariant> DataParser::openAPIData(const QString& text)
{
    const auto dict = JSON::JSONDictionary(text);
    if (!dict || Shortcuts::integerForKey(*dict, QStringLiteral("status")) != 200)
        return std::nullopt;
    // A 200 answer without "data" still counts as valid: it yields an engaged optional holding an
    // invalid QVariant, not nullopt.
    return dict->value(QStringLiteral("data"));
}

QVariant DataParser::openAPIDataOrInvalid(const QString& text)
{
    const auto data = openAPIData(text);
    return data ? *data : QVariant(getInvalidDataDict());
}

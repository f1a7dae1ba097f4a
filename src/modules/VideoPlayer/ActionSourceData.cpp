/*
 * Undoes the URL encoding of an action argument, parses the JSON and returns its inner object.
 */
#include "modules/VideoPlayer/ActionSourceData.h"

#include "modules/Utility/Classes/Additions/URLEncoding.h"

#include <QJsonDocument>

namespace ActionSourceData {

std::optional<QVariantMap> sourceDataOfArgument(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    const QString decoded = URLEncodeExtended::urlDedcodeStringUsingEncoding(text, "UTF-8");
    const QVariant json = QJsonDocument::fromJson(decoded.toUtf8()).toVariant();
    // Broken JSON gives an invalid variant and an array gives a list, so both end here. An empty
    // "sourcedata" object still counts as found.
    if (json.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariant source = json.toMap().value(QStringLiteral("sourcedata"));
    if (source.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return source.toMap();
}

} // namespace ActionSourceData

#pragma once
// The source data that action addresses carry in their last argument: a
// URL-encoded JSON text whose "sourcedata" object may hold the enter-source
// code ("channeled"), the entry id ("enterid") and the previous page's id
// ("preid"). Read by the player's action entries and the detail page.
#include <QString>
#include <QVariantMap>

#include <optional>

namespace ActionSourceData {

// The "sourcedata" object of the argument; none when the text is not
// URL-encoded JSON of an object holding such an object.
std::optional<QVariantMap> sourceDataOfArgument(const QString& text);

} // namespace ActionSourceData

/*
 * Describes a search, the choice of a result or its playing on the web, with a set of fields that
 * depends on the type. typeFields maps the generic "expand" keys to members for a given type, and
 * both restoring and storing go through it. allKeys repeats the same choice in wire order, so a
 * change to one type has to be made in both places.
 */
#include "modules/LogCenter/LogItem/SearchLogItem.h"

#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/LogCenter/LogItem/StoredFields.h"

#include <utility>
#include <vector>

using namespace StoredFields;
using S = SearchLogItem;

namespace {

// The text fields a type carries after "expand1" to "expand3", by key.
std::vector<std::pair<QString, QString S::*>> typeFields(int type)
{
    const std::pair<QString, QString S::*> page{QStringLiteral("expand4"), &S::page};
    const std::pair<QString, QString S::*> order{QStringLiteral("expand5"), &S::order};
    // "expand1" has two meanings: the search words for 1001 and 1002, the address for 1003. A
    // field the type does not list is not stored even when set; a `url` in a 1001 record is
    // dropped.
    switch (type) {
    case S::TypeSearch: return {{QStringLiteral("expand1"), &S::key}, page, order};
    case S::TypeChooseResult:
        return {{QStringLiteral("expand1"), &S::key}, page, order, {QStringLiteral("expand6"), &S::domain},
                {QStringLiteral("expand7"), &S::rID}, {QStringLiteral("expand8"), &S::urlID}};
    case S::TypePlayOnWeb: return {{QStringLiteral("expand1"), &S::url}};
    default: return {};
    }
}

bool isKnownType(int type)
{
    return type == S::TypeSearch || type == S::TypeChooseResult || type == S::TypePlayOnWeb;
}

} // namespace

SearchLogItem::SearchLogItem()
{
    auto& config = ConfigurationCenter::sharedCenter();
    logType = KindSearch;
    sendingMode = kSendRealTime;
    numberOfTimesToRetryOnTimeout = 0;
    plat = config.plat();
    appVersion = config.appVersion();
}

// Delegating to the default constructor sets the shared fields first and counts the record once.
// For 1003, and for an unknown type, page, order and domain stay null.
SearchLogItem::SearchLogItem(int type) : SearchLogItem()
{
    this->type = type;
    if (type == TypeSearch || type == TypeChooseResult) {
        page = QStringLiteral("0");
        order = QStringLiteral("-1");
    }
    if (type == TypeChooseResult)
        domain = QStringLiteral("quma");
}

SearchLogItem::SearchLogItem(const QVariantMap& stored) : LogItem(stored)
{
    plat = text(stored, QStringLiteral("expand2"));
    appVersion = text(stored, QStringLiteral("expand3"));
    // The type has to be read before the loop, since it decides which keys are looked up and where
    // they go.
    type = integer(stored, QStringLiteral("type"));
    for (const auto& [key, field] : typeFields(type))
        this->*field = text(stored, key);
}

QVariantMap SearchLogItem::toDictionary() const
{
    // An unknown type gives a wholly empty map, without even the base keys, so such a record
    // cannot be restored by its kind.
    if (!isKnownType(type))
        return {};
    QVariantMap stored = LogItem::toDictionary();
    putText(stored, QStringLiteral("expand2"), plat);
    putText(stored, QStringLiteral("expand3"), appVersion);
    stored.insert(QStringLiteral("type"), type);
    for (const auto& [key, field] : typeFields(type))
        putText(stored, key, this->*field);
    return stored;
}

QStringList SearchLogItem::allKeys() const
{
    switch (type) {
    case TypeSearch: return {"type", "expand1", "expand2", "expand3", "expand4", "expand5"};
    case TypeChooseResult:
        return {"type", "expand1", "expand2", "expand3", "expand4", "expand5", "expand6", "expand7", "expand8"};
    case TypePlayOnWeb: return {"type", "expand1", "expand2", "expand3"};
    default: return {};
    }
}

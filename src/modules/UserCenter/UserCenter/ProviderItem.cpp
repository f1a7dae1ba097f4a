/*
 * Translates a provider entry between the keyed map and the item's fields, in both directions. One
 * table pairs seven text keys with their members; the constructor writes through it and
 * toDictionary reads through it, so the two agree on the text keys. The id, the operation ids and
 * the three flags are handled by hand in each, and a change to one of those keys has to be made
 * twice.
 */
#include "modules/UserCenter/UserCenter/ProviderItem.h"

#include "modules/Utility/Classes/JSONObject/Shortcuts.h"

#include <array>
#include <utility>

namespace {

// A template because the constructor needs pointers it can write through, while the const
// toDictionary gets pointers to const text from the same table. The pointers lead into p, so the
// array must not outlive it.
template <class Item>
auto providerItemTextFields(Item& p)
{
    return std::array<std::pair<const char*, decltype(&p.provider)>, 7>{{
        {"provider", &p.provider},
        {"name", &p.loginName},
        {"shareName", &p.shareName},
        {"iconLoginSmall", &p.iconLoginSmall},
        {"iconLoginLarge", &p.iconLoginLarge},
        {"iconShareSmall", &p.iconShareSmall},
        {"iconShareLarge", &p.iconShareLarge},
    }};
}

} // namespace

ProviderItem::ProviderItem(const QVariantMap& dic)
{
    siteId = Shortcuts::integerForKey(dic, QStringLiteral("siteId"));
    for (const auto& [key, field] : providerItemTextFields(*this))
        *field = Shortcuts::stringForKey(dic, QString::fromLatin1(key));
    const QVariant ids = dic.value(QStringLiteral("operateIds"));
    // An absent value and a null object both leave operateIds invalid, which is what makes
    // toDictionary omit the key.
    if (ids.isValid() && !Shortcuts::isNullObject(ids))
        operateIds = ids;
    isShareFeed = Shortcuts::boolForKey(dic, QStringLiteral("feedFlag"));
    connectFlag = Shortcuts::boolForKey(dic, QStringLiteral("configFlag"));
    bindFlag = Shortcuts::boolForKey(dic, QStringLiteral("bindFlag"));
}

QVariantMap ProviderItem::toDictionary() const
{
    QVariantMap out;
    // Only null texts are skipped; an empty text that is not null is still written.
    for (const auto& [key, field] : providerItemTextFields(*this))
        if (!field->isNull())
            out.insert(QString::fromLatin1(key), *field);
    out.insert(QStringLiteral("feedFlag"), isShareFeed ? 1 : 0);
    if (operateIds.isValid())
        out.insert(QStringLiteral("operateIds"), operateIds);
    out.insert(QStringLiteral("configFlag"), connectFlag ? 1 : 0);
    out.insert(QStringLiteral("bindFlag"), bindFlag ? 1 : 0);
    out.insert(QStringLiteral("siteId"), siteId);
    return out;
}

bool ProviderItem::isQumaProviderItem() const
{
    // The comparison works on a lower-case copy, so the stored code keeps its case for requests.
    return provider.toLower() == QLatin1String("quma");
}

bool ProviderItem::isNeedProviderItem() const
{
    const QString code = provider.toLower();
    return !provider.isEmpty() && (code == QLatin1String("sina") || code == QLatin1String("qq"));
}

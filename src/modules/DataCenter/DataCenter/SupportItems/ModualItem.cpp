/*
 * Builds home page modules and their entries from dictionaries, steps through the posters and
 * compares modules. There are two ways to build: the one-argument constructors keep both poster
 * addresses and need setBigPosterPriority before posterUrl is filled, while the others choose at
 * once and keep just that address. Missing texts are stored as null strings, and the comparison
 * relies on this. Copies of a module share one entry list, since it is held by a shared pointer.
 */
#include "modules/DataCenter/DataCenter/SupportItems/ModualItem.h"

#include "modules/Utility/Classes/JSONObject/Shortcuts.h"

using namespace Qt::StringLiterals;

using namespace Shortcuts;

namespace {

// The integer value of a text or a number; 0 for any other kind.
qint64 integerOfTextOrNumber(const QVariant& value)
{
    return isString(value) || isNumber(value) ? integerValue(value) : 0;
}

// A null text for a missing value.
QString textOrNull(const QVariantMap& dict, const QString& key)
{
    // A value of another kind, such as a number, counts as missing too.
    const QVariant value = dict.value(key);
    return isString(value) ? value.toString() : QString();
}

// Equal texts, and never equal while this side's text is missing.
bool presentAndEqual(const QString& mine, const QString& theirs)
{
    // QString treats null and empty as equal, so without the isNull test two missing texts would
    // match. An empty text that was present still passes.
    return !mine.isNull() && mine == theirs;
}

} // namespace

// ------------------------------------------------------------ ModualDetailItem

void ModualDetailItem::readCommon(const QVariantMap& dict)
{
    name = textOrNull(dict, u"name"_s);
    desc = textOrNull(dict, u"desc"_s);
    m_actionId = static_cast<int>(integerOfTextOrNumber(dict.value(u"action"_s)));
}

ModualDetailItem::ModualDetailItem(const QVariantMap& dict)
{
    readCommon(dict);
    bigPosterUrl = textOrNull(dict, u"bigPic"_s);
    smallPosterUrl = textOrNull(dict, u"smallPic"_s);
}

ModualDetailItem::ModualDetailItem(const QVariantMap& dict, bool bigPosterPriority)
{
    readCommon(dict);
    posterUrl = textOrNull(dict, bigPosterPriority ? u"bigPic"_s : u"smallPic"_s);
}

bool ModualDetailItem::isEqual(const ModualDetailItem* other) const
{
    // name and desc take no part in the comparison.
    return other && m_actionId == other->m_actionId && presentAndEqual(posterUrl, other->posterUrl);
}

// ------------------------------------------------------------ ModualItem

void ModualItem::readCommon(const QVariantMap& dict)
{
    m_modualID = static_cast<unsigned int>(integerOfTextOrNumber(dict.value(u"modelTypeId"_s)));
    jumpCateCode = static_cast<int>(integerOfTextOrNumber(dict.value(u"catecode"_s)));
    jumpUrl = textOrNull(dict, u"jumpUrl"_s);
    modualTitle = textOrNull(dict, u"name"_s);
    currPosterIndex = 0;
}

ModualItem::ModualItem(const QVariantMap& dict)
{
    readCommon(dict);
    agreement = textOrNull(dict, u"agreement"_s);
    const QVariant details = dict.value(u"modelDetails"_s);
    // An empty array gives an empty list and anything else leaves the pointer null; the methods
    // below treat both as no entries.
    if (isArray(details)) {
        arrModualDetailItems = std::make_shared<QList<ModualDetailItemPtr>>();
        // An element that is not a dictionary becomes an empty map, so it still yields an entry,
        // with null texts and action id 0, and later entries keep their positions.
        for (const QVariant& element : details.toList())
            arrModualDetailItems->append(std::make_shared<ModualDetailItem>(element.toMap()));
    }
}

ModualItem::ModualItem(const QVariantMap& dict, bool bigPosterPriority)
{
    bBigPosterPrior = bigPosterPriority;
    readCommon(dict);
    const QVariant details = dict.value(u"modelDetails"_s);
    if (isArray(details)) {
        arrModualDetailItems = std::make_shared<QList<ModualDetailItemPtr>>();
        for (const QVariant& element : details.toList())
            arrModualDetailItems->append(std::make_shared<ModualDetailItem>(element.toMap(), bigPosterPriority));
    }
}

void ModualItem::setBigPosterPriority(bool big)
{
    // Expects entries built with the one-argument constructor, since those hold both addresses to
    // choose from.
    bBigPosterPrior = big;
    if (arrModualDetailItems)
        for (const auto& entry : *arrModualDetailItems)
            entry->setPosterUrlPriority(big);
}

ModualDetailItemPtr ModualItem::currentEntry()
{
    const int count = arrModualDetailItems ? static_cast<int>(arrModualDetailItems->size()) : 0;
    // Both the index and the list are public and can change separately, so the range is checked on
    // each access. With two entries, index 3 goes back to 0, and the corrected value is stored,
    // which is why this method is not const.
    if (currPosterIndex < 0 || currPosterIndex >= count)
        currPosterIndex = 0;
    return count > 0 ? arrModualDetailItems->at(currPosterIndex) : nullptr;
}

int ModualItem::getModualCurrActionID()
{
    const auto entry = currentEntry();
    // 0 stands for having no entry as well as for an entry without an action.
    return entry ? entry->actionId() : 0;
}

QString ModualItem::getCurrPosterURL()
{
    const auto entry = currentEntry();
    return entry ? entry->posterUrl : QString();
}

void ModualItem::updateCurrPosterIndex()
{
    // Wraps around, so three entries give 0, 1, 2, 0. The empty test also keeps the modulus from
    // being zero.
    if (arrModualDetailItems && !arrModualDetailItems->isEmpty())
        currPosterIndex = (currPosterIndex + 1) % static_cast<int>(arrModualDetailItems->size());
}

bool ModualItem::isEqual(const ModualItem* other) const
{
    // The three texts must be present on this side, so a module lacking one of them is unequal
    // even to itself.
    if (!other || m_modualID != other->m_modualID || jumpCateCode != other->jumpCateCode
        || !presentAndEqual(jumpUrl, other->jumpUrl) || !presentAndEqual(agreement, other->agreement)
        || !presentAndEqual(modualTitle, other->modualTitle))
        return false;
    const qsizetype mine = arrModualDetailItems ? arrModualDetailItems->size() : 0;
    const qsizetype theirs = other->arrModualDetailItems ? other->arrModualDetailItems->size() : 0;
    if (mine != theirs)
        return false;
    // Entries are compared by position, so the same entries in another order make the modules
    // unequal. The size check above keeps at(i) in range on both sides.
    for (qsizetype i = 0; i < mine; ++i)
        if (!arrModualDetailItems->at(i)->isEqual(other->arrModualDetailItems->at(i).get()))
            return false;
    return true;
}

/*
 * Converts the subscriber record to and from a property list, so that the last one saved can be
 * read back after a restart. Saving writes the record's dictionary and then narrows the file's
 * permissions; loading reads the same path and builds a new record from the same keys.
 */
#include "modules/CarrierCooperation/CarrierCooperation/MobilePhoneItem.h"

#include "modules/CarrierCooperation/Logging.h"
#include "modules/Utility/Classes/Additions/AppInfoAdditions.h"
#include "platform/foundation/PropertyList.h"

#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;

namespace {
// These texts are the stored format, spelling included: after a rename, the value in an existing
// file would read as missing.
const QString kMobilePhoneItemCarrierKey = u"kCurrentCarrier"_s;
const QString kMobilePhoneItemNumberStateKey = u"kMobilePhoneNumberState"_s;
const QString kMobilePhoneItemSubscribeStateKey = u"kMobilePhoneSubscirbeState"_s;
const QString kMobilePhoneItemNumberKey = u"kMobilePhoneNumber"_s;
const QString kMobilePhoneItemEncryptedKey = u"kMobilePhoneNumberKeyEncryped"_s;
QString orEmptyText(const QString& text)
{
    return text.isNull() ? u""_s : text;
}
} // namespace

QVariantMap MobilePhoneItem::toDictionary() const
{
    // Null texts are written as empty ones, so all five keys are present and an unset number comes
    // back empty, no longer null.
    return {{kMobilePhoneItemCarrierKey, currentCarrier},
            {kMobilePhoneItemNumberStateKey, mobilePhoneNumberState},
            {kMobilePhoneItemSubscribeStateKey, int(mobilePhoneSubscribeState)},
            {kMobilePhoneItemNumberKey, mobilePhoneNumber.isNull() ? u""_s : mobilePhoneNumber},
            {kMobilePhoneItemEncryptedKey, mobilePhoneNumberEncrypted.isNull() ? u""_s : mobilePhoneNumberEncrypted}};
}

QString MobilePhoneItem::lastLoginPath()
{
    return QDir(AppInfoAdditions::userInfoPath()).filePath(u"CarrierLastLogin"_s);
}

void MobilePhoneItem::saveAsLastLoginedMobilePhoneItem() const
{
    const QString path = lastLoginPath();
    if (!platform::plist::writeFileOrWarn(lcCarrier(), path, toDictionary()))
        return;
    // The file holds the phone number: the user alone may read it. Later
    // atomic writes keep the mode of the file they replace.
    if (!QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        qCWarning(lcCarrier) << "could not make the subscriber record private";
}

MobilePhoneItemPtr MobilePhoneItem::getLastLoginedMobilePhoneItem()
{
    const auto value = platform::plist::readFile(lastLoginPath());
    if (!value || value->typeId() != QMetaType::QVariantMap)
        return nullptr;
    const QVariantMap dict = value->toMap();
    auto item = std::make_shared<MobilePhoneItem>();
    // Loading overwrites the member defaults: a missing number state becomes 0 and does not stay
    // at -1.
    item->currentCarrier = dict.value(kMobilePhoneItemCarrierKey).toInt();
    item->mobilePhoneNumberState = dict.value(kMobilePhoneItemNumberStateKey).toInt();
    item->mobilePhoneSubscribeState = CarrierSubscribeState(dict.value(kMobilePhoneItemSubscribeStateKey).toInt());
    // The key is tested first so that an absent text stays null, while a stored one, even if
    // empty, comes back non-null.
    if (dict.contains(kMobilePhoneItemNumberKey))
        item->mobilePhoneNumber = orEmptyText(dict.value(kMobilePhoneItemNumberKey).toString());
    if (dict.contains(kMobilePhoneItemEncryptedKey))
        item->mobilePhoneNumberEncrypted = orEmptyText(dict.value(kMobilePhoneItemEncryptedKey).toString());
    return item;
}

#pragma once
// The device's subscriber record in the carrier cooperation: which operator
// programme the SIM belongs to, the subscriber's number in clear and in the
// operator's encrypted form, how far the number is known and the state of the
// monthly video package. The record last saved with a number survives
// restarts in the property list "CarrierLastLogin" of the user-information
// folder, readable by the user alone (it holds the phone number).
#include "modules/VideoPlayer/CarrierSubscribeState.h"

#include <QString>
#include <QVariantMap>

#include <memory>

class MobilePhoneItem;
using MobilePhoneItemPtr = std::shared_ptr<MobilePhoneItem>;

class MobilePhoneItem {
public:
    // Carrier codes.
    enum Carrier { CarrierNone = 0, CarrierRegional = 1, CarrierNational = 2 };

    MobilePhoneItem() = default;

    // 0 no cooperating operator, 1 the regional programme, 2 the national one.
    int currentCarrier = CarrierNone;
    QString mobilePhoneNumber;
    QString mobilePhoneNumberEncrypted;
    // Where the regional number is asked in the second step (not saved).
    QString netPhoneNumberReuqestBaseUrl;
    // -1 not yet looked up, 0 known, 1 lookup failed, 2 not a subscriber.
    int mobilePhoneNumberState = -1;
    // Saved, and answered by the operator, as its number.
    CarrierSubscribeState mobilePhoneSubscribeState = CarrierSubscribeState::Unknown;
    // The regional number came from the operator's WAP gateway (not saved).
    bool isWapNetwork = false;

    bool hasNumber() const { return !mobilePhoneNumber.isEmpty(); }
    // Ordered, or cancelled this month.
    static bool isSubscribed(CarrierSubscribeState state) { return carrierPackageInUse(state); }

    // The five saved keys.
    QVariantMap toDictionary() const;
    // Writes "CarrierLastLogin"; a failed write is logged and ignored.
    void saveAsLastLoginedMobilePhoneItem() const;
    // The saved record, or null when the file is missing or holds no
    // dictionary. Missing integers read as 0, missing texts stay unset.
    static MobilePhoneItemPtr getLastLoginedMobilePhoneItem();
    static QString lastLoginPath();
};

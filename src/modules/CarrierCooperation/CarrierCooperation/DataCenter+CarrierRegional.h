#pragma once
// The regional operator programme's requests: the two-step number lookup at
// the partner's site, the package state at the service's store, the order
// at the partner's site, the address conversion through the service's open
// API or the regional free-traffic proxy, and the device's public address
// from the service's IP-location script.
#include "modules/DataCenter/DataCenter/DataCenter.h"
#include "modules/DataCenter/DataCenter/SupportManager/DataParser.h"

inline constexpr const char* kNotificationDidGotWapPhoneOrNetUrl = "kNotificationDidGotWapPhoneOrNetUrl";
inline constexpr const char* kNotificationDidGotNetPhone = "kNotificationDidGotNetPhone";
inline constexpr const char* kNotificationDidGotPhoneSubscribeState = "kNotificationDidGotPhoneSubscribeState";
inline constexpr const char* kNotificationDidGotPhoneSubscribeResult = "kNotificationDidGotPhoneSubscribeResult";

namespace CarrierRegional {

int requestCUShangHaiWapPhoneOrNetUrlRequestWithRequestItem(DataCenter& dc, const RequestItemPtr& item);
int requestCUSHangHaiNetPhoneNumberRequestWithRequestItem(DataCenter& dc, const RequestItemPtr& item);
int requestCUShangHaiMobileSubscirbeState(DataCenter& dc, const RequestItemPtr& item);
int requestSubscribeForCUShangHai(DataCenter& dc, const RequestItemPtr& item);
int requestCUShangHaiFinalUrlWithRequestItem(DataCenter& dc, const RequestItemPtr& item);
int requestCUSHFinalUrlWithRequestItem(DataCenter& dc, const RequestItemPtr& item);
int requestIPAddressWithRequestItem(DataCenter& dc, const RequestItemPtr& item);

bool validateWapPhoneOrNetUrlRequest(DataCenter& dc, RequestItem& item);
bool validateNetPhoneNumberRequest(DataCenter& dc, RequestItem& item);
bool validateCUShangHaiMobileSubscirbeStateRequest(DataCenter& dc, RequestItem& item);
bool validateSubscribeForCUShangHai(DataCenter& dc, RequestItem& item);
bool validateFinalCUShangHaiUrlRequest(DataCenter& dc, RequestItem& item);
bool validateFinalCUSHUrlRequest(DataCenter& dc, RequestItem& item);
bool validateIPAddressRequest(DataCenter& dc, RequestItem& item);

QVariant parseJSONObjectOrInvalid(DataParser& parser, const QString& text);
QVariant parseFinalCUShangHaiUrlRequest(DataParser& parser, const QString& text);
QVariant parseFinalCUSHUrlRequest(DataParser& parser, const QString& text);
QVariant parseIPAddressRequest(DataParser& parser, const QString& text);

// The order's "rand": a random 32-bit value modulo 99999.
quint32 orderRandom();

} // namespace CarrierRegional

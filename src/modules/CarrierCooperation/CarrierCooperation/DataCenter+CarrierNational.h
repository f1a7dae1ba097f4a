#pragma once
// The national operator programme's requests: the carrier check, the number
// lookup at the operator's gateway, the package state at the service's store
// and the address conversion through the service's mobile API (or, in its
// test form, the national free-traffic proxy). Each request operation takes
// the caller's item (owner, delegate and answer methods set by the caller)
// and answers the engine's request id, 0 when refused.
#include "modules/DataCenter/DataCenter/DataCenter.h"
#include "modules/DataCenter/DataCenter/SupportManager/DataParser.h"

inline constexpr const char* kNotificationDidGotProviderForUnicomMain = "kNotificationDidGotProviderForUnicomMain";
inline constexpr const char* kNotificationDidGotNetPhoneForUnicomMain = "kNotificationDidGotNetPhoneForUnicomMain";
inline constexpr const char* kNotificationDidGotPhoneSubscribeStateForUnicomMain =
    "kNotificationDidGotPhoneSubscribeStateForUnicomMain";
inline constexpr const char* kNotificationDidGotFinalUrl = "kNotificationDidGotFinalUrl";

namespace CarrierNational {

int requesCUMServiceProvider(DataCenter& dc, const RequestItemPtr& item);
int requesCUMPhoneNumberFromNetWithRequestItem(DataCenter& dc, const RequestItemPtr& item);
// Refused while the current subscriber record has no number.
int requestCUMMobileSubscirbeState(DataCenter& dc, const RequestItemPtr& item);
// The address to convert: the item's final address when set (a live
// stream's redirect), else its user information; title: additional
// parameter "videoTitle".
int requestCUFinalUrlWithRequestItem(DataCenter& dc, const RequestItemPtr& item);
int requestCUFinalUrlWithRequestItem_Test(DataCenter& dc, const RequestItemPtr& item);

bool validateCUMServiceProviderRequest(DataCenter& dc, RequestItem& item);
bool validateCUMNetPhoneNumberRequest(DataCenter& dc, RequestItem& item);
bool validateCUMMobileSubscirbeStateRequest(DataCenter& dc, RequestItem& item);
bool validateFinalCUUrlRequest(DataCenter& dc, RequestItem& item);
bool validateFinalCUUrlRequestTest(DataCenter& dc, RequestItem& item);

// 1 regional, 2 national, 0 not the operator's network.
QVariant parseCUMNetServiceProviderData(DataParser& parser, const QString& text);
// The number dictionary {"EncryptedPhoneNo", "DecryptedPhoneNo", "Flow"}, or invalid.
QVariant parseCUMNetPhoneNumberData(DataParser& parser, const QString& text);
QVariant parseCUMMobileSubscribeStateData(DataParser& parser, const QString& text);
// The converted address when "isvideo" is true, else nothing.
QVariant parseFinalCUUrlRequest(DataParser& parser, const QString& text);

// The "response" signature of the number lookup for `timestamp`.
QString numberLookupSignature(quint64 timestamp);

} // namespace CarrierNational

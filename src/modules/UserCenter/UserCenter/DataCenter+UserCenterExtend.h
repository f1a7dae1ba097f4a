#pragma once
// How requests to the user-centre service are built and handed to the
// request engine: signed addresses, the client's gid and the validate
// operations the channel's items use.
//
// Every endpoint is a GET of the user-centre host with a query. Each key and
// value is percent-encoded once as a URL component (UTF-8), so what a user
// typed ("&", "=", "#", "+", "%") stays one value; the engine's whole-address
// escaping is turned off for these items. The queries carry passwords'
// digests, tokens and signatures: the items use no response cache, and the
// Data center keeps answers of the user-centre host out of its error log.
#include "modules/DataCenter/DataCenter/SupportModels/RequestItem.h"

#include <QString>
#include <QVariantMap>

class DataCenter;

namespace UserCenterExtend {

// The user-centre host and the 21-character salt the service checks the
// signature with: values of the information file ("UserCenterBase",
// "UserCenterSalt"), never logged.
QString userCenterHost();
QString userCenterSalt();
// The lowercase hexadecimal MD5 of the timestamp text followed by the salt.
QString signatureOf(const QString& ts);

// The base followed, when there are parameters, by "?" and the encoded
// pairs joined by "&". With the flag the default parameters are added:
// "poid", "plat", "partner", "sver", "sysver", "api_key" from the
// configuration and "ts", "verify" from the channel; a default without a
// value is left out. Values are written in their text form (numbers in
// decimal).
QString constructUrlWithBase(const QString& base, const QVariantMap& params, bool appendDefaultParams);

// Validate operations, run on the engine's copy: its address becomes the
// signed address built from finalUrl and additionalParams, with or without
// the default parameters.
bool defaultValidateMethod(DataCenter& dc, RequestItem& item);
bool withoutDefaultParamsValidateMethod(DataCenter& dc, RequestItem& item);
// The dictionary under "KUserCenterReqestPostData" becomes the item's form
// fields; the other parameters and the defaults go into the address.
bool postRequestValidateMethod(DataCenter& dc, RequestItem& item);

// Prepares a channel item for a GET endpoint of the user-centre host: its
// address (host and path), the parameters, the default validate operation
// (signed, with the default parameters) and the parse operation.
void setUserCenterEndpoint(RequestItem& item, const char* path, const QVariantMap& params, ParseMethod parse);

// Hands the item, with its own validate and parse operations, to the engine;
// the request id, 0 when refused. The second form parses with `parse`.
int sendUserCenterRequest(const RequestItemPtr& item);
int sendUserCenterRequest(const RequestItemPtr& item, const ParseMethod& parse);

// The client's identity towards the user centre: "01", the device code, "1074",
// "1000" and the MD5 of the persistent device identifier; made once and
// kept in the user defaults ("userCenterGid").
QString gid();
// "0101" phone, "0102" tablet, "0103" media player, "ffff" other models.
QString deviceCodeForModel(const QString& model);

} // namespace UserCenterExtend

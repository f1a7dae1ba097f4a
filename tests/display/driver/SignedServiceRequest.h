#pragma once
// A request of the sample account ("viewer@example.com") to the sample
// service, signed as the client signs the user centre's requests: for a
// journey that puts what it needs on the service first, or asks the service
// itself what it holds.
#include "driver/ServiceExchange.h"
#include "routes/usercenter.h"

#include <QDateTime>
#include <QJsonObject>

#include <string>

namespace display {

// The service's answer to `path` with `query` (without the account's and
// the signature's parameters); empty when it cannot be read.
inline QJsonObject signedServiceRequest(const QString& serviceUrl, const std::string& path, const std::string& query)
{
    const std::string ts = std::to_string(QDateTime::currentSecsSinceEpoch());
    const std::string target = path + "?passport=viewer%40example.com&token=tok-viewer-1&" + query + "&ts=" + ts
        + "&verify=" + sample::usercenter::md5Hex(ts + sample::usercenter::salt());
    return serviceExchange(serviceUrl, "GET", target);
}

} // namespace display

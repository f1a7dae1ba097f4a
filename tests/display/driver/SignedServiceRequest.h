#pragma once
// A request of the sample account ("viewer@example.com") to the sample
// service, signed as the client signs the user centre's requests: for a
// journey that puts what it needs on the service first, or asks the service
// itself what it holds.
#include "routes/usercenter.h"
#include "support/ScriptedHttpServer.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <string>

namespace display {

// The service's answer to `path` with `query` (without the account's and
// the signature's parameters); empty when it cannot be read.
inline QJsonObject signedServiceRequest(const QString& serviceUrl, const std::string& path, const std::string& query)
{
    const std::string ts = std::to_string(QDateTime::currentSecsSinceEpoch());
    const std::string target = path + "?passport=viewer%40example.com&token=tok-viewer-1&" + query + "&ts=" + ts
        + "&verify=" + sample::usercenter::md5Hex(ts + sample::usercenter::salt());
    const std::string raw = testing_support::rawExchange(
        uint16_t(QUrl(serviceUrl).port()), "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    const size_t head = raw.find("\r\n\r\n");
    if (head == std::string::npos)
        return {};
    return QJsonDocument::fromJson(QByteArray::fromStdString(raw.substr(head + 4))).object();
}

} // namespace display

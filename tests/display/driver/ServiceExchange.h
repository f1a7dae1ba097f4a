#pragma once
// One request to the sample service on its loopback port and its JSON
// answer: for a journey that asks the service itself what it holds or
// tells it what to do.
#include "support/ScriptedHttpServer.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <string>

namespace display {

// The service's answer to `method` on `target` (a path with its query),
// sent with no body; empty when it cannot be read.
inline QJsonObject serviceExchange(const QString& serviceUrl, const std::string& method, const std::string& target)
{
    const std::string raw = testing_support::rawExchange(
        uint16_t(QUrl(serviceUrl).port()),
        method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    const size_t head = raw.find("\r\n\r\n");
    if (head == std::string::npos)
        return {};
    return QJsonDocument::fromJson(QByteArray::fromStdString(raw.substr(head + 4))).object();
}

} // namespace display

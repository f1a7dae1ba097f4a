#pragma once
// Shared pieces of the endpoint-set tests: the sample service as every
// host of the service, decoded queries of built addresses, waiting for an
// endpoint's answer, and switching the device between tablet and phone.
#include "modules/DataCenter/DataCenter/DataCenter.h"
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/DataCenter/DataCenter/SupportModels/ResponseItem.h"
#include "modules/DataCenter/SampleServiceFixture.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/NotificationCenter.h"
#include "routes/endpoints.h"
#include "support/TestEnvironment.h"

#include <QList>
#include <QMap>
#include <QUrl>
#include <QUrlQuery>

#include <functional>

#include <gtest/gtest.h>

namespace endpoint_test {

using testing_support::runUntil;

inline DataCenter& dc()
{
    return DataCenter::sharedCenter();
}

inline ConfigurationCenter& config()
{
    return ConfigurationCenter::sharedCenter();
}

// Query items of an address, decoded (a repeated key keeps its last value).
inline QMap<QString, QString> queryOf(const QString& url)
{
    QMap<QString, QString> items;
    for (const auto& [key, value] : QUrlQuery(QUrl(url)).queryItems(QUrl::FullyDecoded))
        if (!key.isEmpty() || !value.isEmpty()) // "?&key=..." holds an empty item
            items.insert(key, value);
    return items;
}

inline QString pathOf(const QString& url)
{
    return QUrl(url).path(QUrl::FullyDecoded);
}

// Parameters the sample service received on the last request to the path.
inline QMap<QString, QString> receivedOn(const std::string& pathSuffix)
{
    QMap<QString, QString> items;
    for (const auto& [key, value] : sample::endpoints::lastRequest(pathSuffix).params)
        items.insert(QString::fromStdString(key), QString::fromStdString(value));
    return items;
}

// The common values of the open API's queries.
inline QMap<QString, QString> openAPICommon()
{
    auto& c = config();
    return {{"api_key", c.getOpenApiKey()}, {"plat", c.plat()}, {"sver", c.appVersion()}, {"partner", c.partnerID()}};
}

inline QMap<QString, QString> withCommon(QMap<QString, QString> items)
{
    const auto common = openAPICommon();
    for (auto it = common.cbegin(); it != common.cend(); ++it)
        items.insert(it.key(), it.value());
    return items;
}

// The items plus the common values of the user and push endpoints.
inline QMap<QString, QString> withAccountCommon(QMap<QString, QString> items)
{
    auto& c = config();
    const QMap<QString, QString> common{{"uid", c.userID()},          {"api_key", c.getOpenApiKey()},
                                        {"poid", c.poid()},           {"plat", c.plat()},
                                        {"sver", c.appVersion()},     {"sysver", c.systemVersion()},
                                        {"partner", c.partnerID()}};
    for (auto it = common.cbegin(); it != common.cend(); ++it)
        items.insert(it.key(), it.value());
    return items;
}

// Collects the answers posted under one notification name.
class Answers {
public:
    explicit Answers(const char* name)
        : m_token(platform::NotificationCenter::defaultCenter().addObserver(
              QString::fromLatin1(name), nullptr,
              [this](const platform::Notification& n) { list << responseItemFromUserInfo(n.userInfo); }))
    {
    }
    // The first answer, waiting for it.
    ResponseItemPtr first()
    {
        runUntil([this] { return !list.isEmpty(); });
        return list.isEmpty() ? nullptr : list.first();
    }
    QList<ResponseItemPtr> list;

private:
    platform::ObserverToken m_token;
};

// A refused request answers id 0 at once, then return code -8.
inline void expectRefused(const char* notification, const std::function<int()>& send)
{
    Answers answers(notification);
    EXPECT_EQ(send(), 0);
    const auto response = answers.first();
    ASSERT_TRUE(response);
    EXPECT_EQ(response->returnCode, RequestReturnCodeValidateFailed);
}

// The sample service as the service; the device a tablet unless changed.
class EndpointService : public SampleServiceFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SampleServiceFixture::SetUp());
        savedFacts = platform::Device::current().facts();
        sample::endpoints::resetRequests();
    }
    void TearDown() override
    {
        platform::Device::current().setFacts(savedFacts);
        SampleServiceFixture::TearDown();
    }
    void usePhone()
    {
        platform::Device::current().mutableFacts().idiom = platform::InterfaceIdiom::Phone;
        config().load();
    }

    platform::DeviceFacts savedFacts;
};

} // namespace endpoint_test

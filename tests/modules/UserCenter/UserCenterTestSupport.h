/*
 * Gives the user centre tests a common fixture and a recorder for answers. The fixture resets the
 * sample service, then starts the base fixture, and offers a wait for the channel's timestamp that
 * tests run before sending requests. A requester wires its item to itself, so a test passes the
 * item to a call and reads the collected answers after waiting.
 */
#pragma once
// The sample service's user centre as the client's, a fresh user centre per
// test, and a requester that keeps the answers it gets.
#include "modules/DataCenter/SampleServiceFixture.h"
#include "modules/UserCenter/UserCenter/UserCenterRequestManager.h"
#include "routes/usercenter.h"
#include "support/TestEnvironment.h"

#include <QMap>
#include <QUrl>
#include <QUrlQuery>

class UserCenterFixture : public SampleServiceFixture {
protected:
    void SetUp() override
    {
        sample::usercenter::reset();
        SampleServiceFixture::SetUp();
    }
    static UserCenterRequestManager& channel() { return UserCenterRequestManager::shareInstace(); }
    static bool waitForTimestamp()
    {
        return testing_support::runUntil(
            [] { return channel().timestampIsValid() && !channel().isUpdatingTimestamp(); });
    }
    // Values come back percent-decoded; of a repeated key the last value stays.
    static QMap<QString, QString> queryOf(const std::string& target)
    {
        QMap<QString, QString> items;
        for (const auto& [key, value] :
             QUrlQuery(QUrl(QString::fromStdString(target))).queryItems(QUrl::FullyDecoded))
            items.insert(key, value);
        return items;
    }
};

// Keeps every answer delivered to its item, and the order of events.
struct UserCenterRequester {
    explicit UserCenterRequester(QStringList* events = nullptr) : events(events)
    {
        item = std::make_shared<RequestItem>();
        const auto keep = [this](const ResponseItemPtr& r) {
            answers.append(r);
            if (this->events)
                *this->events << QStringLiteral("answer %1").arg(r->returnCode);
        };
        // Both callback slots get the same handler, so answers land in one list whichever is
        // called.
        item->setDelegateTarget(RequestOwner(guard), keep, keep);
    }
    bool waitForAnswer(int count = 1)
    {
        return testing_support::runUntil([&] { return answers.size() >= count; }, 8000);
    }
    // -1 means no answer yet; an answer without the key reads 0.
    int errorCode() const
    {
        return answers.isEmpty() ? -1 : answers.last()->responseDictionary().value("KUserCenterReqestError").toInt();
    }

    platform::Guard guard;
    RequestItemPtr item;
    QList<ResponseItemPtr> answers;
    QStringList* events;
};

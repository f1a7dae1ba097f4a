#pragma once
// The action ids of the user-action records the Log center is handed, in
// order, in place of its senders (the page tests).
#include "modules/LogCenter/LogCenter.h"
#include "modules/LogCenter/LogItem/DMLogItem.h"
#include "modules/LogCenter/LogSender.h"

#include <QStringList>

#include <memory>

class UserActionLogCapture : public DMLogSender {
public:
    explicit UserActionLogCapture(QStringList& into) : m_into(into) {}
    void sendDMLog(const std::shared_ptr<LogItem>& item) override
    {
        if (auto action = std::dynamic_pointer_cast<DMUserActionLogItem>(item))
            m_into << action->actionID;
    }
    void startTracker() override {}
    void stopTracker() override {}

private:
    QStringList& m_into;
};

inline void captureUserActionLogs(QStringList& into)
{
    auto& center = LogCenter::sharedCenter();
    center.logType = 2;
    center.setDMManager(std::make_unique<UserActionLogCapture>(into));
    center.setDMRealTimeLogManager(std::make_unique<UserActionLogCapture>(into));
}

#pragma once
// Keeps what the Log center routes to it, in place of its senders.
#include "modules/LogCenter/LogItem/DMLogItem.h"
#include "modules/LogCenter/LogSender.h"

#include <memory>
#include <vector>

class CapturingSender : public DMLogSender {
public:
    explicit CapturingSender(std::vector<std::shared_ptr<LogItem>>& into) : m_into(into) {}
    void sendDMLog(const std::shared_ptr<LogItem>& item) override { m_into.push_back(item); }
    void startTracker() override {}
    void stopTracker() override {}

private:
    std::vector<std::shared_ptr<LogItem>>& m_into;
};

// How many user actions of that id were kept.
inline int countUserActions(const std::vector<std::shared_ptr<LogItem>>& records, int actionID)
{
    int count = 0;
    for (const auto& r : records)
        if (auto a = std::dynamic_pointer_cast<DMUserActionLogItem>(r); a && a->actionID == QString::number(actionID))
            ++count;
    return count;
}

#pragma once
// Keeps what the Log center routes to it, in place of its senders.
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

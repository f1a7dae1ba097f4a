#pragma once
// What the Log center needs of a sender: the stored queue, the real-time
// sender and the delayed sender all take records and start and stop sending.
#include <memory>

class LogItem;

class DMLogSender {
public:
    virtual ~DMLogSender() = default;
    // Takes the record; the sender owns its delivery from here on.
    virtual void sendDMLog(const std::shared_ptr<LogItem>& item) = 0;
    virtual void startTracker() = 0;
    virtual void stopTracker() = 0;
};

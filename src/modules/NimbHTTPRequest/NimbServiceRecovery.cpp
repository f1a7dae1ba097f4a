/*
 * Keeps failed asks in a list, oldest first, and sends them again on three occasions: an answer
 * from the service, a network that is reachable again, and the end of a pause. An ask leaves the
 * list before it is called, so a call that fails has to come back through keep() or settle().
 * m_sentOnAnswer outlives that round trip and tells keep() which asks must now wait for the pause.
 * The list belongs to the main thread; m_waiting mirrors it for the threads that read answers.
 */
#include "modules/NimbHTTPRequest/NimbServiceRecovery.h"

#include "modules/NimbHTTPRequest/Logging.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/net/NetworkMonitor.h"

#include <algorithm>

NimbServiceRecovery::NimbServiceRecovery()
{
    // The guard reference turns a notification that arrives after this object is gone into a
    // no-op.
    m_networkObserver = platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromUtf8(platform::kNetworkReachabilityChangedNotification), nullptr,
        [alive = m_guard.ref(), this](const platform::Notification&) {
            if (alive)
                networkChanged();
        });
}

NimbServiceRecovery::~NimbServiceRecovery() = default;

std::vector<NimbServiceRecovery::Ask>::iterator NimbServiceRecovery::find(const platform::GuardRef& owner,
                                                                          const QString& name)
{
    return std::find_if(m_asks.begin(), m_asks.end(),
                        [&](const Ask& a) { return a.owner.key() == owner.key() && a.name == name; });
}

void NimbServiceRecovery::keep(const platform::GuardRef& owner, const QString& name, std::function<void()> ask)
{
    platform::checkMainThread("NimbServiceRecovery::keep");
    if (!owner.alive() || !ask)
        return;
    // True when this ask was already sent again and not dropped since. It is then kept with
    // waitsForPause set, and answered() passes it over.
    const bool sentOnAnswer = std::find(m_sentOnAnswer.begin(), m_sentOnAnswer.end(), std::pair(owner.key(), name))
        != m_sentOnAnswer.end();
    // A replaced ask goes to the end of the list, so sendOldest() reaches it after the others.
    if (auto it = find(owner, name); it != m_asks.end())
        m_asks.erase(it);
    m_asks.push_back({owner, name, std::move(ask), sentOnAnswer});
    qCInfo(lcHttp).noquote() << "kept to ask again when the service answers:" << name;
    m_waiting = true;
    schedulePause();
}

void NimbServiceRecovery::drop(const platform::GuardRef& owner, const QString& name)
{
    platform::checkMainThread("NimbServiceRecovery::drop");
    // Without its mark, a later failure of the same ask counts as a first one and may go out on
    // the next answer.
    std::erase(m_sentOnAnswer, std::pair(owner.key(), name));
    if (auto it = find(owner, name); it != m_asks.end())
        m_asks.erase(it);
    stopPauseWhenEmpty();
}

void NimbServiceRecovery::settle(const platform::GuardRef& owner, const QString& name, bool unanswered,
                                 std::function<void()> ask)
{
    if (unanswered)
        keep(owner, name, std::move(ask));
    else
        drop(owner, name);
}

void NimbServiceRecovery::dropAll(const platform::GuardRef& owner)
{
    platform::checkMainThread("NimbServiceRecovery::dropAll");
    std::erase_if(m_sentOnAnswer, [&](const auto& sent) { return sent.first == owner.key(); });
    std::erase_if(m_asks, [&](const Ask& a) { return a.owner.key() == owner.key(); });
    stopPauseWhenEmpty();
}

bool NimbServiceRecovery::isKept(const platform::GuardRef& owner, const QString& name) const
{
    return std::any_of(m_asks.begin(), m_asks.end(),
                       [&](const Ask& a) { return a.owner.key() == owner.key() && a.name == name; });
}

void NimbServiceRecovery::serviceAnswered()
{
    // Called as an answer's headers are read: the asks go from the main
    // thread, after what that thread is doing now.
    if (!shared().m_waiting.load())
        return;
    // Answers may come in quick succession and post this several times; a later run finds the asks
    // gone or waiting for the pause.
    platform::mainthread::async([] { NimbServiceRecovery::shared().answered(); });
}

void NimbServiceRecovery::answered()
{
    // The list may have been emptied between the post and this run.
    if (m_asks.empty())
        return;
    sendAgain(false);
}

void NimbServiceRecovery::networkChanged()
{
    if (m_asks.empty()
        || platform::NetworkMonitor::shared().currentReachabilityStatus() == platform::NotReachable)
        return;
    // A network that comes back is a new chance for every ask.
    m_pause = kFirstPause;
    // Sends the asks that wait for the pause as well.
    sendAgain(true);
}

void NimbServiceRecovery::sendAgain(bool all)
{
    std::erase_if(m_asks, [](const Ask& a) { return !a.owner.alive(); });
    // The asks are moved out first, because a call may keep or drop asks and so change m_asks
    // while it is being walked.
    std::vector<Ask> sent;
    for (auto it = m_asks.begin(); it != m_asks.end();) {
        if (all || !it->waitsForPause) {
            sent.push_back(std::move(*it));
            it = m_asks.erase(it);
        } else {
            ++it;
        }
    }
    if (sent.empty())
        return;
    qCInfo(lcHttp) << "the service answers again:" << sent.size() << "asks sent again";
    // Marked before the calls, since a call that fails at once runs keep(), which reads the marks.
    for (const Ask& a : sent)
        if (std::find(m_sentOnAnswer.begin(), m_sentOnAnswer.end(), std::pair(a.owner.key(), a.name))
            == m_sentOnAnswer.end())
            m_sentOnAnswer.emplace_back(a.owner.key(), a.name);
    // A call may keep its ask again at once, or end its owner.
    for (const Ask& a : sent)
        if (a.owner.alive())
            a.call();
    // Asks kept again during the calls leave the timer running; with none, it stops and the pause
    // returns to its first length.
    stopPauseWhenEmpty();
}

void NimbServiceRecovery::sendOldest()
{
    // schedulePause() does nothing while the timer is valid, so the spent one is cleared first.
    m_pauseTimer.invalidate();
    std::erase_if(m_asks, [](const Ask& a) { return !a.owner.alive(); });
    if (m_asks.empty()) {
        stopPauseWhenEmpty();
        return;
    }
    // A copy, since the entry is erased before its call runs.
    const Ask oldest = m_asks.front();
    m_asks.erase(m_asks.begin());
    // Sent by the pause, it may again be sent on the next answer.
    std::erase(m_sentOnAnswer, std::pair(oldest.owner.key(), oldest.name));
    // Doubled before the call, so that an ask kept again at once already waits longer: 2, 4, 8,
    // 16, then 30 instead of 32.
    m_pause = std::min(m_pause * 2, kLongestPause);
    oldest.call();
    // The list may be empty now while the ask is still under way. The pause is deliberately not
    // reset here: if that ask fails later, keep() starts the timer with the grown pause.
    schedulePause();
}

void NimbServiceRecovery::schedulePause()
{
    if (m_asks.empty() || m_pauseTimer.isValid())
        return;
    m_pauseTimer.start(m_pause, [this] { sendOldest(); }, false);
}

void NimbServiceRecovery::stopPauseWhenEmpty()
{
    // Set from the list each time, so that serviceAnswered() stops posting once nothing is kept.
    m_waiting = !m_asks.empty();
    if (!m_asks.empty())
        return;
    m_pauseTimer.invalidate();
    m_pause = kFirstPause;
}

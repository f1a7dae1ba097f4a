#pragma once
// Waits for conditions, bounded in real seconds, for the programs the
// display driver runs: each says whether its condition came and, when its
// time ran out, what it waited for.
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

namespace display {

// The outcome of a wait. Converts to true when the condition came; when it
// did not, failure() says what was waited for and for how long.
class [[nodiscard]] WaitResult {
public:
    static WaitResult met() { return WaitResult(QString()); }
    static WaitResult ranOut(const QString& failure) { return WaitResult(failure.isEmpty() ? QStringLiteral("ran out") : failure); }

    explicit operator bool() const { return m_failure.isEmpty(); }
    const QString& failure() const { return m_failure; }

private:
    explicit WaitResult(QString failure) : m_failure(std::move(failure)) {}

    QString m_failure;
};

// Asks `condition` every `pollMs` until it holds or `seconds` have passed;
// whether it held.
[[nodiscard]] bool waitUntil(const std::function<bool()>& condition, double seconds, int pollMs = 50);

// The complete lines of a file another program writes: the last piece is a
// line still being written (or empty) and is left out.
QStringList completeLines(const QString& path);

} // namespace display

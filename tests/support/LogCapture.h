#pragma once
// Collects the messages logged while it lives (any thread), with their
// category and level, so a test can check what a failure logged.
#include <QString>
#include <QtGlobal>

#include <memory>
#include <vector>

namespace testing_support {

struct LoggedLine {
    QtMsgType type;
    QString category;
    QString text;
};

class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // The lines of categories starting with `categoryPrefix` at `type`.
    std::vector<LoggedLine> lines(QtMsgType type, const QString& categoryPrefix = QStringLiteral("nimb.")) const;

    struct Impl; // reached by the message handler

private:
    std::unique_ptr<Impl> d;
};

} // namespace testing_support

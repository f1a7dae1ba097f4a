#pragma once
// A minimal on-device diagnostic log: lines appended to "log.txt" in the
// Documents folder, and a full-screen viewer of that file with a close
// button. Nothing writes to it in normal operation.
#include "platform/ui/Button.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewController.h"

#include <QPointer>
#include <QString>

#include <cstdio>
#include <mutex>

class CQVLog {
public:
    static CQVLog& instance();
    static QString filePath();
    static bool isLogNeeded();
    // Opens the file for appending when it is not open; whether a handle is open.
    static bool openFile();
    // Flushes and closes the file when it is open.
    static void closeFile();
    static bool isFileOpen();

    // Writes one line (UTF-8 and a line feed); every 50th line flushes.
    void log(const QString& line);
    int logTimes() const { return m_logTimes; }

private:
    CQVLog() = default;
    ~CQVLog();
    int m_logTimes = 0;
};

class LogViewController : public platform::ui::ViewController {
    Q_OBJECT
public:
    // Closes the log file so that everything written is in it.
    explicit LogViewController(platform::ui::ViewController* baseViewController);
    ~LogViewController() override;

    void viewDidLoad() override;
    void resetFrame(platform::ui::InterfaceOrientation orientation);
    // Asks the presenting controller to dismiss it, animated.
    void close();
    static constexpr unsigned kSupportedInterfaceOrientations = 24;

    platform::ui::TextView* textView() const { return m_textView.data(); }
    platform::ui::Button* closeBtn() const { return m_closeBtn.data(); }

private:
    QPointer<platform::ui::TextView> m_textView;
    QPointer<platform::ui::Button> m_closeBtn;
    QPointer<platform::ui::ViewController> m_baseViewController;
};

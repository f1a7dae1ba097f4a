#pragma once
// A minimal on-device diagnostic log: lines appended to "log.txt" in the
// Documents folder through one stream for the whole process, and a
// full-screen viewer of that file with a close button. Nothing writes to it
// in normal operation. Lines may be written from any thread.
#include "platform/ui/Button.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewController.h"

#include <QPointer>
#include <QString>

class CQVLog {
public:
    // The shared instance (made once, on first use).
    static CQVLog& instance();
    static QString filePath();
    // Whether the device wants the log (any but the simulator's model).
    static bool isLogNeeded();
    // Opens the file for appending when it is not open; whether a stream is open.
    static bool openFile();
    // Flushes and closes the file when it is open.
    static void closeFile();
    static bool isFileOpen();

    // Writes one line (UTF-8 and a line feed), opening the file when it is
    // closed; a line that cannot be written is dropped. Every 50th line
    // flushes the stream.
    void log(const QString& line);
    // Lines written since the last flush.
    int logTimes() const;

private:
    CQVLog() = default;
    ~CQVLog();
    int m_logTimes = 0; // guarded by the stream's lock
};

class LogViewController : public platform::ui::ViewController {
    Q_OBJECT
public:
    // Closes the log file, so that everything written is in it.
    explicit LogViewController(platform::ui::ViewController* baseViewController);
    ~LogViewController() override;

    // The file's text (read as UTF-8) in a read-only text view over the
    // whole screen, with a red "close" button on it.
    void viewDidLoad() override;
    void resetFrame(platform::ui::InterfaceOrientation orientation);
    void willRotateToInterfaceOrientation(platform::ui::InterfaceOrientation orientation, double duration);
    bool shouldAutorotateToInterfaceOrientation(platform::ui::InterfaceOrientation) const override { return true; }
    bool shouldAutorotate() const { return true; }
    // Both landscape orientations.
    int supportedInterfaceOrientations() const { return 24; }
    // Asks the presenting controller to dismiss it, animated.
    void close();

    platform::ui::TextView* textView() const { return m_textView.data(); }
    platform::ui::Button* closeBtn() const { return m_closeBtn.data(); }

private:
    QPointer<platform::ui::TextView> m_textView;
    QPointer<platform::ui::Button> m_closeBtn;
    QPointer<platform::ui::ViewController> m_baseViewController;
};

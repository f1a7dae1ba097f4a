/*
 * Appends diagnostic lines to a text file through one shared stream and shows that file on screen.
 * The stream and its mutex belong to the process, while the line count belongs to the CQVLog
 * instance but is guarded by the same mutex. A line passes through openFile, which opens the
 * stream on demand, and then through a second locked section that writes it. The viewer closes the
 * stream when it is constructed and reads the file when its view loads, and a later line simply
 * opens the file again.
 */
#include "Class/Utility/CQVLog.h"

#include "platform/foundation/AppFolders.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Shutdown.h"
#include "platform/ui/Application.h"

#include <QFile>

#include <cstdio>
#include <mutex>

namespace {
// The one process-wide stream, open for appending while lines are written.
// The lock keeps lines written from several threads whole.
std::mutex g_textLogMutex;
FILE* g_textLogFile = nullptr;
} // namespace

CQVLog& CQVLog::instance()
{
    static CQVLog log;
    // Forgotten with the other services between tests: the file (which may
    // lie in an earlier home) is closed and the line count starts again.
    static const auto reset = platform::shutdown::addStep(platform::shutdown::Services, "text log", [] {
        // closeFile takes the same mutex, which is not recursive, so it has to return before the
        // lock below is taken; the other order would deadlock.
        closeFile();
        std::lock_guard lock(g_textLogMutex);
        log.m_logTimes = 0;
    });
    (void)reset;
    return log;
}

CQVLog::~CQVLog()
{
    closeFile();
}

QString CQVLog::filePath()
{
    return QStringLiteral("%1/log.txt").arg(platform::folders::documents());
}

bool CQVLog::isLogNeeded()
{
    return platform::Device::current().facts().model != QLatin1String("iPad Simulator");
}

bool CQVLog::openFile()
{
    std::lock_guard lock(g_textLogMutex);
    // Opening only when the pointer is null keeps a single stream, so repeated calls neither leak
    // a handle nor split the buffered text.
    if (!g_textLogFile)
        g_textLogFile = std::fopen(QFile::encodeName(filePath()).constData(), "a");
    return g_textLogFile != nullptr;
}

void CQVLog::closeFile()
{
    std::lock_guard lock(g_textLogMutex);
    if (g_textLogFile) {
        std::fclose(g_textLogFile);
        g_textLogFile = nullptr;
    }
}

bool CQVLog::isFileOpen()
{
    std::lock_guard lock(g_textLogMutex);
    return g_textLogFile != nullptr;
}

int CQVLog::logTimes() const
{
    std::lock_guard lock(g_textLogMutex);
    return m_logTimes;
}

void CQVLog::log(const QString& line)
{
    if (!openFile())
        return;
    // The line feed is joined to the text before the lock is taken, so a single write under the
    // lock covers the whole line.
    const QByteArray bytes = line.toUtf8() + '\n';
    std::lock_guard lock(g_textLogMutex);
    if (!g_textLogFile) // closed by another thread meanwhile
        return;
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), g_textLogFile);
    if (m_logTimes++ == 49) {
        std::fflush(g_textLogFile);
        m_logTimes = 0;
    }
}

using namespace platform::ui;

LogViewController::LogViewController(ViewController* baseViewController)
    : m_baseViewController(baseViewController)
{
    // Closing pushes buffered lines, up to 49 of them by the count, to disk before viewDidLoad
    // reads the file.
    CQVLog::closeFile();
}

LogViewController::~LogViewController() = default;

void LogViewController::viewDidLoad()
{
    auto* text = new TextView();
    text->setEditable(false);
    QFile file(CQVLog::filePath());
    // Lines are written as UTF-8; they are shown as such.
    if (file.open(QIODevice::ReadOnly))
        text->setText(QString::fromUtf8(file.readAll()));
    setView(text);
    m_textView = text;
    Button* button = Button::buttonWithType(ButtonType::RoundedRect);
    button->setTitle(QStringLiteral("close"));
    button->setTitleColor(Qt::red);
    button->addTarget(this, &LogViewController::close, ControlEventTouchUpInside);
    text->addSubview(button);
    m_closeBtn = button;
    // Comes last because resetFrame skips a view whose pointer is still null.
    resetFrame(Application::shared().statusBarOrientation());
}

void LogViewController::resetFrame(InterfaceOrientation orientation)
{
    // Every orientation other than the two landscape ones gets the portrait frames. The button
    // moves with the width: its right edge is at 970 of 1024 or at 710 of 768.
    const bool landscape =
        orientation == InterfaceOrientation::LandscapeLeft || orientation == InterfaceOrientation::LandscapeRight;
    if (m_textView)
        m_textView->setFrame(landscape ? Rect(0, 0, 1024, 768) : Rect(0, 0, 768, 1024));
    if (m_closeBtn)
        m_closeBtn->setFrame(landscape ? Rect(900, 20, 70, 40) : Rect(640, 20, 70, 40));
}

void LogViewController::willRotateToInterfaceOrientation(InterfaceOrientation orientation, double duration)
{
    Q_UNUSED(duration);
    resetFrame(orientation);
}

void LogViewController::close()
{
    if (m_baseViewController)
        m_baseViewController->dismissViewControllerAnimated(true);
}

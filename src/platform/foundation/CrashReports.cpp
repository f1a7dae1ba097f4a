/*
 * Writes a small text report when a fatal signal arrives, then passes the signal on. install does
 * the work that needs allocation, turning the folder and header into fixed buffers, and hooks the
 * signals once. The handler joins these buffers with the time and process id into a file name and
 * writes through a plain descriptor. pending later lists what was written.
 */
#include "platform/foundation/CrashReports.h"

#include "platform/foundation/Logging.h"

#include <QDir>
#include <QFile>

#include <array>
#include <atomic>
#include <csignal>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

namespace platform::crashreports {

namespace {

// The position in this list is also the index into the saved earlier actions, so install and the
// handler must walk the same list.
constexpr std::array<int, 5> kCrashSignals{SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

// What the handler needs, prepared at install: the folder's path and the
// report's first line, as bytes.
struct CrashReportsPrepared {
    // Fixed arrays, because the handler must not allocate: the crash may have happened inside the
    // allocator.
    char folder[1024] = {};
    char header[512] = {};
    struct sigaction previous[kCrashSignals.size()] = {};
};
CrashReportsPrepared g_prepared;
std::atomic<bool> g_installed{false};
// Set by the first crash and not cleared, so a process writes at most one report.
std::atomic<bool> g_writing{false};

void crashReportsWrite(int fd, const char* text)
{
    size_t left = std::strlen(text);
    while (left > 0) {
        // write may take only part of the text, so the rest is tried again; an error ends the
        // attempt, as nothing more can be done while crashing.
        const ssize_t n = ::write(fd, text, left);
        if (n <= 0)
            return;
        text += n;
        left -= size_t(n);
    }
}

// Decimal digits of a number, without the library's formatting.
void crashReportsNumber(char* out, unsigned long long value)
{
    char digits[24];
    int n = 0;
    // The digits come out lowest first and are copied back in reverse: 407 is gathered as 7, 0, 4
    // and written as "407". The do loop makes 0 come out as "0". The caller's buffer needs 21
    // bytes for the largest 64-bit value.
    do {
        digits[n++] = char('0' + value % 10);
        value /= 10;
    } while (value && n < 24);
    for (int i = 0; i < n; ++i)
        out[i] = digits[n - 1 - i];
    out[n] = '\0';
}

const char* crashReportsSignalName(int sig)
{
    switch (sig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGILL: return "SIGILL";
    case SIGFPE: return "SIGFPE";
    case SIGABRT: return "SIGABRT";
    default: return "signal";
    }
}

void crashReportsHandler(int sig, siginfo_t* info, void* context)
{
    // One report per crash, even when another thread crashes meanwhile.
    if (!g_writing.exchange(true)) {
        // Room for the longest case: 1023 bytes of folder, 7 for "/crash-", two numbers of up to
        // 20 digits, the dash, ".txt" and the end zero make 1076.
        char path[1200];
        char number[24];
        std::strcpy(path, g_prepared.folder);
        std::strcat(path, "/crash-");
        crashReportsNumber(number, (unsigned long long)::time(nullptr));
        std::strcat(path, number);
        std::strcat(path, "-");
        crashReportsNumber(number, (unsigned long long)::getpid());
        std::strcat(path, number);
        std::strcat(path, ".txt");
        // O_EXCL refuses a name that already exists, and the mode lets only the owner read the
        // report. If the open fails, the signal is still passed on below.
        const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            crashReportsWrite(fd, g_prepared.header);
            crashReportsWrite(fd, "signal: ");
            crashReportsWrite(fd, crashReportsSignalName(sig));
            crashReportsWrite(fd, "\nstack:\n");
            void* frames[64];
            const int count = ::backtrace(frames, 64);
            ::backtrace_symbols_fd(frames, count, fd);
            ::close(fd);
        }
    }
    // The signal's earlier course: the earlier handler, else the default.
    for (size_t i = 0; i < kCrashSignals.size(); ++i) {
        if (kCrashSignals[i] != sig)
            continue;
        const struct sigaction& before = g_prepared.previous[i];
        // The flag tells which of the two handler fields is valid; they may share storage, so
        // reading the wrong one would call with the wrong arguments.
        if ((before.sa_flags & SA_SIGINFO) && before.sa_sigaction) {
            before.sa_sigaction(sig, info, context);
            return;
        }
        // SIG_DFL and SIG_IGN are markers, not functions to call. Both fall through to the default
        // action below.
        if (!(before.sa_flags & SA_SIGINFO) && before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN) {
            before.sa_handler(sig);
            return;
        }
    }
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

} // namespace

bool install(const QString& folder, const QString& program, const QString& version)
{
    if (!QDir().mkpath(folder)) {
        qCWarning(lcFoundation).noquote() << "crash reports: could not make the folder" << QDir(folder).dirName();
        return false;
    }
    const QByteArray path = QFile::encodeName(QDir(folder).absolutePath());
    const QByteArray header = QStringLiteral("program: %1 %2\n").arg(program, version).toUtf8();
    // Equality is refused too, since the end zero needs a byte: the folder may take up to 1023
    // bytes.
    if (size_t(path.size()) >= sizeof g_prepared.folder || size_t(header.size()) >= sizeof g_prepared.header)
        return false;
    // The unwinder is loaded now, not in the handler.
    void* frames[4];
    ::backtrace(frames, 4);
    std::memcpy(g_prepared.folder, path.constData(), size_t(path.size()) + 1);
    std::memcpy(g_prepared.header, header.constData(), size_t(header.size()) + 1);
    // A second call changes only the texts. Hooking again would save this handler as its own
    // predecessor, and passing the signal on would then call itself.
    if (g_installed.exchange(true))
        return true;
    for (size_t i = 0; i < kCrashSignals.size(); ++i) {
        struct sigaction action {};
        action.sa_sigaction = crashReportsHandler;
        // SA_RESETHAND restores the default action on entry, so another fault of the same kind
        // inside the handler ends the process. SA_NODEFER leaves the signal unblocked, so the
        // raise at the handler's end takes effect at once.
        action.sa_flags = SA_SIGINFO | SA_RESETHAND | SA_NODEFER;
        sigemptyset(&action.sa_mask);
        ::sigaction(kCrashSignals[i], &action, &g_prepared.previous[i]);
    }
    return true;
}

QStringList pending(const QString& folder)
{
    QStringList paths;
    const QDir dir(folder);
    // QDir::Time puts the newest first and Reversed turns that round. The order follows the files'
    // modification times, not the seconds in their names.
    for (const QFileInfo& info : dir.entryInfoList({QStringLiteral("crash-*.txt")}, QDir::Files, QDir::Time | QDir::Reversed))
        paths << info.absoluteFilePath();
    return paths;
}

} // namespace platform::crashreports

#include "support/HeldFileWrite.h"

#include <QFile>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

namespace testing_support {

namespace {

// The system call a thread of this process is in and its first argument,
// as /proc shows them; {-1, -1} while it runs or once it is gone.
std::pair<long, long> systemCallOf(pid_t thread)
{
    std::ifstream in("/proc/self/task/" + std::to_string(thread) + "/syscall");
    std::string number, first;
    if (!(in >> number >> first) || number == "running")
        return {-1, -1};
    return {std::stol(number), std::stol(first, nullptr, 16)};
}

pid_t threadNamed(const std::string& name)
{
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream in(entry.path() / "comm");
        std::string comm;
        if (std::getline(in, comm) && comm == name)
            return pid_t(std::stol(entry.path().filename().string()));
    }
    return -1;
}

} // namespace

HeldFileWrite::HeldFileWrite(const QString& path) : m_path(path)
{
    const QByteArray encoded = QFile::encodeName(path);
    if (::mkfifo(encoded.constData(), 0600) != 0)
        return;
    // Open for reading and writing: the code's own open finds a reader and
    // does not wait; not blocking, so that the filling stops when full.
    m_fd = ::open(encoded.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    const std::vector<char> fill(4096, 'x');
    while (m_fd >= 0) {
        const ssize_t n = ::write(m_fd, fill.data(), fill.size());
        if (n <= 0)
            break;
        m_prefilled += n;
    }
}

HeldFileWrite::~HeldFileWrite()
{
    m_stop = true;
    if (m_reader.joinable())
        m_reader.join();
    if (m_fd >= 0)
        ::close(m_fd);
}

bool HeldFileWrite::writerInside(const std::string& threadName) const
{
    const pid_t thread = threadNamed(threadName);
    const auto [call, fd] = systemCallOf(thread);
    if (thread < 0 || call != SYS_write)
        return false;
    std::error_code error;
    const auto target = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), error);
    return !error && target == std::filesystem::path(QFile::encodeName(m_path).toStdString());
}

void HeldFileWrite::letThroughOnce(std::function<bool()> go)
{
    m_reader = std::thread([this, go = std::move(go)] {
        bool going = false;
        while (!m_stop) {
            going = going || go();
            // Looks at `go`, then at the pipe, every millisecond.
            pollfd ready{m_fd, POLLIN, 0};
            if (!going) {
                ::poll(nullptr, 0, 1);
                continue;
            }
            if (::poll(&ready, 1, 1) <= 0)
                continue;
            std::lock_guard lock(m_mutex);
            char buffer[65536];
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            if (n > 0)
                m_read += n;
        }
    });
}

long long HeldFileWrite::written() const
{
    std::lock_guard lock(m_mutex);
    int waiting = 0;
    if (::ioctl(m_fd, FIONREAD, &waiting) != 0)
        waiting = 0;
    return m_read + waiting - m_prefilled;
}

pid_t HeldFileWrite::currentThread()
{
    return pid_t(::syscall(SYS_gettid));
}

bool HeldFileWrite::threadWaitsOnLock(pid_t thread)
{
    return systemCallOf(thread).first == SYS_futex;
}

} // namespace testing_support

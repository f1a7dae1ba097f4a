#include "Class/Controller/viewController/ConsoleCapture.h"

#include "platform/foundation/MainThread.h"

#include <cerrno>
#include <cstdio>
#include <unistd.h>

ConsoleCapture::~ConsoleCapture()
{
    stop();
}

bool ConsoleCapture::start(Sink sink)
{
    if (isCapturing())
        return false;
    int fds[2];
    if (::pipe(fds) != 0)
        return false;
    std::fflush(stdout);
    std::fflush(stderr);
    m_savedOut = ::dup(STDOUT_FILENO);
    m_savedErr = ::dup(STDERR_FILENO);
    if (m_savedOut < 0 || m_savedErr < 0 || ::dup2(fds[1], STDOUT_FILENO) < 0 || ::dup2(fds[1], STDERR_FILENO) < 0) {
        if (m_savedOut >= 0) { ::dup2(m_savedOut, STDOUT_FILENO); ::close(m_savedOut); }
        if (m_savedErr >= 0) { ::dup2(m_savedErr, STDERR_FILENO); ::close(m_savedErr); }
        m_savedOut = m_savedErr = -1;
        ::close(fds[0]);
        ::close(fds[1]);
        return false;
    }
    ::close(fds[1]);  // only the two standard descriptors write into the pipe
    m_readEnd = fds[0];
    m_sink = std::move(sink);
    m_reader = std::thread([this, fd = fds[0]] { readLoop(fd); });
    return true;
}

void ConsoleCapture::readLoop(int fd)
{
    const platform::GuardRef owner = m_guard.ref();
    Sink sink = m_sink;
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;  // every writing end closed: the capture has stopped
        QByteArray chunk(buffer, int(n));
        platform::mainthread::async(owner, [sink, chunk] {
            if (sink)
                sink(chunk);
        });
    }
}

void ConsoleCapture::stop()
{
    if (!isCapturing())
        return;
    std::fflush(stdout);
    std::fflush(stderr);
    // Putting the originals back closes the pipe's last writing ends, so the
    // reader sees the end once it has drained the rest.
    ::dup2(m_savedOut, STDOUT_FILENO);
    ::dup2(m_savedErr, STDERR_FILENO);
    ::close(m_savedOut);
    ::close(m_savedErr);
    m_savedOut = m_savedErr = -1;
    m_reader.join();
    ::close(m_readEnd);
    m_readEnd = -1;
}

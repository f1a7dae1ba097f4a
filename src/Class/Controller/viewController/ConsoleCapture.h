#pragma once
// Captures this process's standard output and standard error: while
// started, both descriptors lead into a pipe that a reader thread drains,
// handing each chunk to the main thread. Stopping puts the original
// descriptors back, lets the reader drain what is left and joins it, so
// later output goes where it went before and never blocks on a full pipe.
// Owned by the main thread; the reader is started, stopped and joined here.
#include "platform/foundation/Guard.h"

#include <QByteArray>

#include <functional>
#include <thread>

class ConsoleCapture {
public:
    using Sink = std::function<void(const QByteArray& chunk)>;

    ConsoleCapture() = default;
    ~ConsoleCapture();
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

    // False when already capturing or the pipe cannot be made.
    bool start(Sink sink);
    void stop();
    bool isCapturing() const { return m_reader.joinable(); }

private:
    void readLoop(int fd);

    Sink m_sink;
    int m_savedOut = -1;
    int m_savedErr = -1;
    int m_readEnd = -1;
    std::thread m_reader;
    platform::Guard m_guard;
};

#pragma once
// Which ThreadSanitizer reports the test executables leave out: the data
// races that FFmpeg's decoders report among their own threads, and nothing
// else (SanitizerReports.cpp hands each report to it under the sanitizer).
//
// libmpv decodes on a thread of its own with frame threads that libavcodec
// makes. They take, return and free pooled frame buffers (in libavutil)
// that another of them allocated, ordered by atomics of FFmpeg that the
// sanitizer cannot see, so it reports those frees and allocations as races.
// A suppression file cannot single them out: its entries match any frame of
// either access (this runtime does not look at the stacks that made the
// threads), and our own calls into libavutil (the thumbnails' av_frame_*
// calls, also on the uploads' background scan) show the same libavutil
// functions on top of frames of ours, or on top of no frame of ours at all
// when a thread of ours calls FFmpeg straight from its entry.
//
// So a report is left out only when both racing threads were made by
// libavcodec or by libmpv (the player's thread that drives the decoder),
// never by our code or Qt, and each access lies wholly in FFmpeg (and the
// sanitizer's interceptors), with no frame of ours. The thread that
// allocated the memory does not count: a race between two threads of ours
// over a frame a decoder thread made is reported. Our code runs on libmpv's
// threads only in callbacks, whose frames are ours.
#include <array>
#include <cstddef>
#include <string_view>

namespace testing_support::sanitizer {

enum class Module { Sanitizer, Libavutil, Libavcodec, Libmpv, Other };

// The module a frame lies in, from the path or file name of its library.
Module moduleNamed(std::string_view path);

// A list of at most N items, kept in place: the sanitizer's report hook
// must not allocate. What does not fit is dropped (a longer stack then has
// a frame of another library or none of FFmpeg's, and an unlisted thread
// counts as not made by libavcodec, so what is dropped is reported).
template <class T, std::size_t N>
class Bounded {
public:
    void push_back(const T& item)
    {
        if (m_size < N)
            m_items[m_size++] = item;
        else
            m_overflowed = true;
    }
    const T* begin() const { return m_items.data(); }
    const T* end() const { return m_items.data() + m_size; }
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    bool overflowed() const { return m_overflowed; }
    const T& operator[](std::size_t i) const { return m_items[i]; }

private:
    std::array<T, N> m_items{};
    std::size_t m_size = 0;
    bool m_overflowed = false;
};

using Stack = Bounded<Module, 64>; // innermost frame first

struct RaceAccess {
    int thread = -1; // the sanitizer's number of the thread
    Stack frames;
};

struct RaceThread {
    int thread = -1;
    Stack creation; // the stack that made it; empty for the main thread
};

struct RaceReport {
    bool dataRace = false;
    Bounded<RaceAccess, 4> accesses;
    Bounded<RaceThread, 16> threads; // the threads the report names
};

// True when the report is a race of FFmpeg's decoders among their own
// threads (see above), to be left out.
bool isFfmpegDecoderThreadsOwnRace(const RaceReport& report);

} // namespace testing_support::sanitizer

#pragma once
// Pictures drawn at a size other than their own or off whole device pixels,
// drawn once into a copy and kept: the copies are keyed by the picture, the
// size in device pixels, the device pixel ratio, the cap insets, the
// smoothing and the place within a device pixel. A copy is made the second
// time a key is drawn, and the least recently drawn copies go when the cache
// holds more than its byte limit.
// Used by Image::draw; any thread (one lock).
#include "platform/ui/Geometry.h"

#include <QImage>
#include <QPointF>
#include <QSize>
#include <QSizeF>

#include <cstddef>
#include <functional>
#include <list>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

namespace platform::ui {

class ScaledImageCache {
public:
    struct Key {
        qint64 picture = 0;
        QSize size;
        double devicePixelRatio = 1;
        EdgeInsets caps;
        bool smooth = true;
        // Where the picture starts within the first device pixel, and its
        // size in device pixels (the copy's size is that rounded up).
        QPointF phase;
        QSizeF drawnSize;
        friend bool operator==(const Key&, const Key&) = default;
    };

    static ScaledImageCache& shared();
    explicit ScaledImageCache(std::size_t byteLimit) : m_byteLimit(byteLimit) {}

    // The kept copy for the key, made by `make` when the key is asked for the
    // second time; null the first time (the caller scales in place then).
    QImage fetch(const Key& key, const std::function<QImage()>& make);
    void clear();
    int count() const;
    // How many copies were made (misses), for tests and benchmarks.
    int madeCount() const;

private:
    struct KeyHash {
        std::size_t operator()(const Key& k) const;
    };
    struct Entry {
        Key key;
        QImage pixels;
    };
    std::size_t m_byteLimit;
    mutable std::mutex m_mutex;
    std::list<Entry> m_entries;  // most recently used first
    std::unordered_map<Key, std::list<Entry>::iterator, KeyHash> m_index;
    static constexpr std::size_t kSeenLimit = 512;
    std::unordered_set<Key, KeyHash> m_seenOnce;
    std::size_t m_bytes = 0;
    int m_made = 0;
};

} // namespace platform::ui

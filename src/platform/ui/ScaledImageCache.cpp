#include "platform/ui/ScaledImageCache.h"

#include <QHashFunctions>

namespace platform::ui {

ScaledImageCache& ScaledImageCache::shared()
{
    // Room for a few screens of posters at their drawn sizes.
    static ScaledImageCache cache(48u << 20);
    return cache;
}

std::size_t ScaledImageCache::KeyHash::operator()(const Key& k) const
{
    return qHashMulti(0, k.picture, k.size.width(), k.size.height(), k.devicePixelRatio, k.caps.top, k.caps.left,
                      k.caps.bottom, k.caps.right, k.smooth, k.phase.x(), k.phase.y(), k.drawnSize.width(),
                      k.drawnSize.height());
}

QImage ScaledImageCache::fetch(const Key& key, const std::function<QImage()>& make)
{
    {
        std::lock_guard lock(m_mutex);
        if (auto it = m_index.find(key); it != m_index.end()) {
            m_entries.splice(m_entries.begin(), m_entries, it->second);
            return it->second->pixels;
        }
        // A size asked for once only (a frame of a zoom) is not worth keeping.
        if (m_seenOnce.insert(key).second) {
            if (m_seenOnce.size() > kSeenLimit) {
                m_seenOnce.clear();
                m_seenOnce.insert(key);
            }
            return QImage();
        }
        m_seenOnce.erase(key);
    }
    // Made outside the lock: another thread may make the same copy meanwhile,
    // and the later one is kept.
    QImage pixels = make();
    std::lock_guard lock(m_mutex);
    ++m_made;
    if (auto it = m_index.find(key); it != m_index.end()) {
        m_bytes -= std::size_t(it->second->pixels.sizeInBytes());
        m_entries.erase(it->second);
        m_index.erase(it);
    }
    m_entries.push_front(Entry{key, pixels});
    m_index.emplace(key, m_entries.begin());
    m_bytes += std::size_t(pixels.sizeInBytes());
    while (m_bytes > m_byteLimit && m_entries.size() > 1) {
        const Entry& last = m_entries.back();
        m_bytes -= std::size_t(last.pixels.sizeInBytes());
        m_index.erase(last.key);
        m_entries.pop_back();
    }
    return pixels;
}

void ScaledImageCache::clear()
{
    std::lock_guard lock(m_mutex);
    m_seenOnce.clear();
    m_entries.clear();
    m_index.clear();
    m_bytes = 0;
}

int ScaledImageCache::count() const
{
    std::lock_guard lock(m_mutex);
    return int(m_entries.size());
}

int ScaledImageCache::madeCount() const
{
    std::lock_guard lock(m_mutex);
    return m_made;
}

} // namespace platform::ui

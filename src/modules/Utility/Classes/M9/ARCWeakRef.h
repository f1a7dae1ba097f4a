#pragma once
// A box that refers to an object without keeping it alive. Blocks and queued
// work capture the box instead of the object; once the object is gone,
// object() answers null. Safe to use from any thread.
#include <memory>
#include <mutex>

namespace m9 {

template <class T>
class ARCWeakRef {
public:
    ARCWeakRef() = default;
    explicit ARCWeakRef(const std::shared_ptr<T>& object) { setObject(object); }

    static std::shared_ptr<ARCWeakRef> weakRefWithObject(const std::shared_ptr<T>& object)
    {
        return std::make_shared<ARCWeakRef>(object);
    }

    // The object, kept alive for the caller while the answer is held; null
    // once the object has been destroyed.
    std::shared_ptr<T> object() const
    {
        std::lock_guard lock(m_mutex);
        return m_object.lock();
    }

    void setObject(const std::shared_ptr<T>& object)
    {
        std::lock_guard lock(m_mutex);
        m_object = object;
    }

private:
    mutable std::mutex m_mutex;
    std::weak_ptr<T> m_object;
};

} // namespace m9

#pragma once
// Callers waiting for one load of an album's data. A load runs once however
// many callers ask while it runs; when it ends, every caller that waited is
// told, in the order they asked, and forgotten. A caller that asks while the
// waiting ones are being told waits for the next load.
#include <QList>
#include <QMap>

#include <utility>

template <class Callback>
class LoadWaiters {
public:
    void add(Callback cb)
    {
        if (cb)
            m_waiting.append(std::move(cb));
    }
    QList<Callback> takeAll() { return std::exchange(m_waiting, {}); }

private:
    QList<Callback> m_waiting;
};

// The same per key (a video id, a page index): each key's load is apart.
template <class Callback>
class KeyedLoadWaiters {
public:
    void add(int key, Callback cb)
    {
        if (cb)
            m_waiting[key].append(std::move(cb));
    }
    QList<Callback> take(int key) { return m_waiting.take(key); }

private:
    QMap<int, QList<Callback>> m_waiting;
};

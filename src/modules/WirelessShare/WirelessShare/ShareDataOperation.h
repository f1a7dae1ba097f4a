#pragma once
// Streams one whole file to one peer as data chunks, without waiting for
// the receiver's acknowledgements: each chunk is up to 80000 bytes of the
// file after the digest of the video key, and the stream ends when the
// announced size has been sent or a read gives nothing.
//
// The peer session is an object of the main thread (its sockets belong to
// it), so the operation runs there too, one chunk per pass of the main
// loop: the session writes out what it was given between two chunks, and
// the controller and the screens stay responsive while a large file goes.
// Reading 80000 bytes from a local file is short enough for one pass; a
// worker thread would have to hand every packet back to the main thread
// anyway. Main thread only.
#include "platform/foundation/Guard.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>

class QFile;

namespace platform::net {
class PeerSession;
}

class ShareDataOperation {
public:
    // `file` is open for reading at its start; `total` is the entry's
    // announced size. The session is not owned: the stream ends when it goes.
    ShareDataOperation(QVariantMap video, QString videoKey, qint64 total, std::unique_ptr<QFile> file,
                       QString peer, platform::net::PeerSession* session);
    ~ShareDataOperation();
    ShareDataOperation(const ShareDataOperation&) = delete;
    ShareDataOperation& operator=(const ShareDataOperation&) = delete;

    // Sends the first chunk on a later pass of the main loop and goes on
    // until done; `finished` is told once, at the end, and may destroy the
    // operation only on a later pass.
    void start(std::function<void(ShareDataOperation&)> finished);
    bool isStarted() const { return m_started; }
    bool isFinished() const { return m_finished; }

    const QVariantMap& video() const { return m_video; }
    const QString& videoKey() const { return m_key; }
    const QString& peer() const { return m_peer; }
    // The file's bytes handed to the session so far.
    qint64 sentBytes() const { return m_sent; }

private:
    void step();
    void finish();

    QVariantMap m_video;
    QString m_key;
    QByteArray m_digest;
    qint64 m_total = 0;
    std::unique_ptr<QFile> m_file;
    QString m_peer;
    QPointer<platform::net::PeerSession> m_session;
    std::function<void(ShareDataOperation&)> m_finishedHandler;
    qint64 m_sent = 0;
    bool m_started = false;
    bool m_finished = false;
    platform::Guard m_guard;
};

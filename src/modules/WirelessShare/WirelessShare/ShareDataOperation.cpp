/*
 * Sends a file chunk by chunk: start queues the first step, and each step reads, sends and queues
 * the next until finish closes the file and tells the handler. The file's own position measures
 * progress.
 */
#include "modules/WirelessShare/WirelessShare/ShareDataOperation.h"

#include "modules/WirelessShare/Logging.h"
#include "modules/WirelessShare/WirelessShare/WirelessShareMessage.h"
#include "platform/foundation/MainThread.h"
#include "platform/net/PeerSession.h"

#include <QFile>

#include <algorithm>

namespace msg = WirelessShareMessage;

ShareDataOperation::ShareDataOperation(QVariantMap video, QString videoKey, qint64 total, std::unique_ptr<QFile> file,
                                       QString peer, platform::net::PeerSession* session)
    : m_video(std::move(video))
    , m_key(std::move(videoKey))
    , m_digest(msg::digestOf(m_key).toLatin1())
    , m_total(std::max<qint64>(total, 0))
    , m_file(std::move(file))
    , m_peer(std::move(peer))
    , m_session(session)
{
}

ShareDataOperation::~ShareDataOperation() = default;

void ShareDataOperation::start(std::function<void(ShareDataOperation&)> finished)
{
    if (m_started)
        return;
    m_started = true;
    m_finishedHandler = std::move(finished);
    // Queued through the guard, so a step still waiting when the operation is destroyed is
    // dropped.
    platform::mainthread::async(m_guard.ref(), [this] { step(); });
}

void ShareDataOperation::step()
{
    if (m_finished)
        return;
    // Never past the announced size: the receiver ends a share whose chunk
    // goes beyond it. The file's bytes are read straight into the packet.
    const qint64 remaining = std::max<qint64>(m_total - m_file->pos(), 0);
    // With a limit of 80000, a total of 200000 goes out as 80000, 80000 and 40000 bytes.
    const qint64 wanted = std::min<qint64>(remaining, msg::kChunkDataLimit);
    QByteArray packet = msg::chunkPacket(m_digest, wanted);
    const qsizetype head = 4 + msg::kDigestLength;
    const qint64 read = m_file->read(packet.data() + head, wanted);
    if (read < 0) {
        qCWarning(lcShare) << "a streamed video could not be read; its stream ends";
        finish();
        return;
    }
    // A short read leaves unused room at the packet's end, which is cut off before sending.
    packet.resize(head + read);
    if (!m_session || !m_session->sendData(packet, {m_peer})) {
        qCWarning(lcShare) << "the peer of a streamed video is gone; its stream ends";
        finish();
        return;
    }
    m_sent += read;
    // Checked after sending, so an empty file still sends one packet without data.
    if (read == 0 || m_file->pos() >= m_total) {
        finish();
        return;
    }
    platform::mainthread::async(m_guard.ref(), [this] { step(); });
}

void ShareDataOperation::finish()
{
    m_finished = true;
    m_file->close();
    // The handler is moved out first, so it is called once and what it captured is released on
    // return.
    if (auto handler = std::move(m_finishedHandler))
        handler(*this);
}

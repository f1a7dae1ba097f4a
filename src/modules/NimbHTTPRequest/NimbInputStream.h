#pragma once
// The body stream of a request whose body is sent from disk (or from
// bytes): reads go through the shared bandwidth budget, in slices while
// throttling is on, and every byte read counts against it.
#include <QIODevice>
#include <QString>

#include <memory>
#include <mutex>

class NimbHTTPRequest;

class NimbInputStream {
public:
    static std::shared_ptr<NimbInputStream> inputStreamWithFileAtPath(const QString& path,
                                                                      std::weak_ptr<NimbHTTPRequest> request);
    static std::shared_ptr<NimbInputStream> inputStreamWithData(const QByteArray& data,
                                                                std::weak_ptr<NimbHTTPRequest> request);

    bool open();
    void close();
    // Reads at most `maxLength` bytes; under throttling at most the current
    // slice, but at least one byte. Answers the count, 0 at the end, -1 on
    // error.
    qint64 read(char* buffer, qint64 maxLength);
    qint64 size() const;
    QIODevice& stream() { return *m_stream; }

private:
    NimbInputStream(std::unique_ptr<QIODevice> stream, std::weak_ptr<NimbHTTPRequest> request);
    static std::mutex& readLock();

    std::unique_ptr<QIODevice> m_stream;
    std::weak_ptr<NimbHTTPRequest> m_request;
};

#pragma once
// The poster request of one video tile of the episode lists: a GET through
// the HTTP client that uses a stored answer while it is current (kept in the
// shared download cache for 30 days), so that paging back and forth fetches
// nothing again. A new load cancels the running one; an answer is handed on
// only while its address is still the one asked for. Main thread only.
#include <QImage>
#include <QString>

#include <functional>
#include <memory>

class NimbHTTPRequest;

class MidPagePosterLoader {
public:
    static constexpr double kSecondsToCache = 2592000;

    MidPagePosterLoader() = default;
    ~MidPagePosterLoader();
    MidPagePosterLoader(const MidPagePosterLoader&) = delete;
    MidPagePosterLoader& operator=(const MidPagePosterLoader&) = delete;

    // `done` gets the picture, or a null image when the load failed.
    void load(const QString& url, std::function<void(const QImage&)> done);
    // Cancels the running request with its callbacks cleared.
    void cancel();
    bool isLoading() const { return m_request != nullptr; }
    QString url() const { return m_url; }

private:
    std::shared_ptr<NimbHTTPRequest> m_request;
    QString m_url;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

/*
 * Fetches one picture at a time through NimbHTTPRequest. m_request is the load in progress, and
 * success and failure both end in one function, which clears it before handing the caller the
 * picture or a null one.
 */
#include "Class/PersonalCenter/UserInfo/UserInfoIconLoader.h"

#include "modules/NimbHTTPRequest/NimbHTTPRequest.h"

#include <QUrl>

UserInfoIconLoader::UserInfoIconLoader() = default;

UserInfoIconLoader::~UserInfoIconLoader()
{
    cancel();
}

void UserInfoIconLoader::load(const QString& address, std::function<void(const QImage&)> done)
{
    cancel();
    auto request = NimbHTTPRequest::requestWithURL(QUrl(address));
    std::weak_ptr<NimbHTTPRequest> weak = request;
    const platform::GuardRef alive = m_guard.ref();
    const auto finish = [this, alive, weak, address, done](bool succeeded) {
        const auto finished = weak.lock();
        if (!alive.alive() || !finished || finished != m_request)
            return;
        const QByteArray data = succeeded ? finished->responseData() : QByteArray();
        // The data is copied out and the slot emptied before `done` runs, so `done` may start the
        // next load without that one being cancelled here.
        cancel();
        // An answer for an older address changes nothing.
        QImage picture;
        if (succeeded && finished->url() == QUrl(address))
            picture.loadFromData(data);
        done(picture);
    };
    request->setCompletionBlock([finish] { finish(true); });
    request->setFailedBlock([finish] { finish(false); });
    m_request = request;
    request->startAsynchronous();
}

void UserInfoIconLoader::cancel()
{
    if (auto request = std::move(m_request))
        request->clearDelegatesAndCancel();
}

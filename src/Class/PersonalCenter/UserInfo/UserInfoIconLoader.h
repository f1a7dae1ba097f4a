#pragma once
// Loads one picture by address for a view of the account pages. A new load
// cancels the one before; the answer reaches `done` once, with the picture,
// or with a null picture when the load failed, the data is no picture or the
// request ended at another address. A cancelled load, or one whose loader
// has gone, tells nobody. Main thread only.
#include "platform/foundation/Guard.h"

#include <QImage>
#include <QString>

#include <functional>
#include <memory>

class NimbHTTPRequest;

class UserInfoIconLoader {
public:
    UserInfoIconLoader();
    ~UserInfoIconLoader();
    UserInfoIconLoader(const UserInfoIconLoader&) = delete;
    UserInfoIconLoader& operator=(const UserInfoIconLoader&) = delete;

    void load(const QString& address, std::function<void(const QImage&)> done);
    void cancel();
    bool isLoading() const { return m_request != nullptr; }

private:
    std::shared_ptr<NimbHTTPRequest> m_request;
    platform::Guard m_guard;
};

#pragma once
// The device's public address as seen from outside: a setting that is filled
// once, asynchronously, by asking a lookup address that answers the caller's
// address as plain text. Until the answer arrives (or when the lookup fails)
// the address is empty.
//
// Thread: main thread only.
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

namespace platform::net {

class PublicAddress {
public:
    static PublicAddress& shared();

    // Where the lookup asks; a setting of the launcher and of tests.
    void setLookupURL(const QUrl& url) { m_lookupURL = url; }
    QUrl lookupURL() const { return m_lookupURL; }

    // The address known now ("" until the lookup answered). The first call
    // starts the one lookup of the process.
    QString address();
    // Sets the address directly (also ends any wish to look it up).
    void setAddress(const QString& address);
    // Starts the lookup unless it ran already; `done` (optional) runs on the
    // main thread with the address once it is known, at once when it is.
    void lookUpOnce(std::function<void(const QString&)> done = {});
    bool hasLookedUp() const { return m_started; }

    // Forgets the address and the lookup (tests).
    void reset();

private:
    PublicAddress();
    struct Impl;
    std::shared_ptr<Impl> d;
    QUrl m_lookupURL;
    QString m_address;
    bool m_started = false;
    bool m_finished = false;
};

} // namespace platform::net

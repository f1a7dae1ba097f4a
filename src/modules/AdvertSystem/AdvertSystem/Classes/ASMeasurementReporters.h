#pragma once
// Our stand-ins for the reporters of the two outside advert-measurement
// services. Both send plain GET requests on the advert manager's tracking
// queue (through the sender they are given).
//
// Owned by the main thread.
#include <QStringList>
#include <QUrl>

#include <functional>

// How a reporter sends: one GET of the address; `failed` runs on the main
// thread when the request fails.
using ASMeasurementSender = std::function<void(const QUrl& address, std::function<void()> failed)>;

// The first service's reporter. It recognises its service's addresses by
// their host, from the hosts listed in the information file
// ("AdvertMeasurementHosts", a text of hosts separated by commas or spaces),
// and keeps the addresses whose sending failed (in the user defaults) until
// it is asked to send them again.
class ASMeasurementReporter {
public:
    explicit ASMeasurementReporter(ASMeasurementSender sender);

    // Whether the address is an http or https address of a listed host.
    bool recognises(const QUrl& address) const;
    // Sends the address; a failed send is kept.
    void track(const QUrl& address);
    // Sends every kept address again (each failure is kept again).
    void resendStored();

    QStringList hosts() const { return m_hosts; }
    void setHosts(const QStringList& hosts);
    // The addresses kept for the next resend.
    QStringList storedAddresses() const;

private:
    void keep(const QUrl& address);
    ASMeasurementSender m_sender;
    QStringList m_hosts;
};

// The second service's reporter: an exposure call and a click call.
class ASEventMeasurementReporter {
public:
    explicit ASEventMeasurementReporter(ASMeasurementSender sender) : m_sender(std::move(sender)) {}
    void exposure(const QUrl& address);
    void click(const QUrl& address);

private:
    ASMeasurementSender m_sender;
};

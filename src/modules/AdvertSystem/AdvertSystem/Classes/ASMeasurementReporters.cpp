/*
 * Sends measurement addresses through the sender it is given. The first reporter stores an address
 * whose sending fails as text in the user defaults, and a resend takes the stored ones back
 * through track(), so a repeated failure is stored again; the second reporter keeps nothing. The
 * failure callback holds a plain pointer to the reporter, so the reporter has to outlive its
 * sends.
 */
#include "modules/AdvertSystem/AdvertSystem/Classes/ASMeasurementReporters.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/WebAddress.h"

#include <QRegularExpression>

namespace {
// The addresses the first reporter could not send, kept for its next resend.
const QString kMeasurementStoredKey = QStringLiteral("ASMeasurementReporterStoredAddresses");
} // namespace

ASMeasurementReporter::ASMeasurementReporter(ASMeasurementSender sender) : m_sender(std::move(sender))
{
    const QString listed =
        platform::Bundle::main().objectForInfoDictionaryKey(QStringLiteral("AdvertMeasurementHosts")).toString();
    setHosts(listed.split(QRegularExpression(QStringLiteral("[,\\s]+")), Qt::SkipEmptyParts));
}

void ASMeasurementReporter::setHosts(const QStringList& hosts)
{
    m_hosts.clear();
    for (const QString& host : hosts)
        m_hosts.append(host.trimmed().toLower());
}

bool ASMeasurementReporter::recognises(const QUrl& address) const
{
    if (!platform::isWebAddress(address))
        return false;
    // Both sides are lower case and must match whole, so a listed host does not cover its
    // subdomains.
    return m_hosts.contains(address.host().toLower());
}

void ASMeasurementReporter::track(const QUrl& address)
{
    if (!address.isValid() || !m_sender)
        return;
    m_sender(address, [this, address] { keep(address); });
}

void ASMeasurementReporter::keep(const QUrl& address)
{
    QStringList stored = storedAddresses();
    stored.append(address.toString(QUrl::FullyEncoded));
    platform::UserDefaults::standard().setObject(stored, kMeasurementStoredKey);
}

QStringList ASMeasurementReporter::storedAddresses() const
{
    return platform::UserDefaults::standard().objectForKey(kMeasurementStoredKey).toStringList();
}

void ASMeasurementReporter::resendStored()
{
    const QStringList stored = storedAddresses();
    if (stored.isEmpty())
        return;
    // Emptied before sending: a failure reported during or after the loop appends to the new list,
    // and clearing later would lose it.
    platform::UserDefaults::standard().setObject(QStringList(), kMeasurementStoredKey);
    for (const QString& address : stored)
        track(QUrl(address, QUrl::StrictMode));
}

void ASEventMeasurementReporter::exposure(const QUrl& address)
{
    if (m_sender && address.isValid())
        m_sender(address, {});
}

void ASEventMeasurementReporter::click(const QUrl& address)
{
    if (m_sender && address.isValid())
        m_sender(address, {});
}

// Credentials: sending them before a challenge, answering 401 and 407
// challenges from the request's own values, the session stores, the
// keychain or the caller, and remembering what worked.
#include "modules/NimbHTTPRequest/NimbHTTPAuthentication.h"
#include "modules/NimbHTTPRequest/Logging.h"
#include "modules/NimbHTTPRequest/NimbHTTPRequest.h"
#include "modules/NimbHTTPRequest/NimbHTTPRequestShared.h"
#include "platform/foundation/Keychain.h"
#include "platform/foundation/MainThread.h"

namespace {

// One mutex guards both lists and the dialog presenter. Code that reads or changes any of them
// holds it only for the lookup or the change itself, not while a request is started or a person is
// asked.
struct CredentialStores {
    std::recursive_mutex lock;
    QList<NimbCredentialEntry> server;
    QList<NimbCredentialEntry> proxy;
    NimbHTTPRequest::AuthenticationDialogPresenter dialogPresenter;
};

CredentialStores& stores()
{
    // Built on first use, which the language makes safe between threads, and not deleted, so
    // requests still running while the process exits can go on using it.
    static auto* s = new CredentialStores;
    return *s;
}

// Makes the looking up, applying and asking of one request at a time, so
// that requests meeting the same challenge together ask once.
std::recursive_mutex& delegateAuthenticationLock()
{
    static auto* lock = new std::recursive_mutex;
    return *lock;
}

// Puts the newest entry last and drops those whose credentials have the same contents. URL, host
// and realm are not compared, so one user name and password has at most one entry in a list, the
// one stored last. Entries without credentials do not match anything here.
void storeEntry(QList<NimbCredentialEntry>& store, const NimbCredentialEntry& entry)
{
    std::lock_guard lock(stores().lock);
    store.removeIf([&](const NimbCredentialEntry& e) { return e.credentials && entry.credentials && *e.credentials == *entry.credentials; });
    store.append(entry);
}

void removeEntry(QList<NimbCredentialEntry>& store, const NimbCredentials& credentials)
{
    std::lock_guard lock(stores().lock);
    for (qsizetype i = 0; i < store.size(); ++i) {
        // Compares the shared pointers, not the maps behind them, unlike storeEntry. The caller
        // must pass the very object that was stored, as it does with entry->credentials or the
        // request's own reference; an equal copy removes nothing.
        if (store[i].credentials == credentials) {
            store.removeAt(i);
            return;
        }
    }
}

// Joins the parts of a server's login space into one keychain key, such as
// "server|files|0|https|Staff". Saving, finding and removing must build it from the same values; a
// port given as 0 in one place and 443 in another makes two different keys.
QString serverSpaceKey(const QString& host, int port, const QString& protocol, const QString& realm)
{
    return QStringList{QStringLiteral("server"), host, QString::number(port), protocol, realm}.join(QLatin1Char('|'));
}

// The leading "proxy" keeps these keys apart from those of servers, even for the same host, port
// and realm. There is no protocol part.
QString proxySpaceKey(const QString& host, int port, const QString& realm)
{
    return QStringList{QStringLiteral("proxy"), host, QString::number(port), realm}.join(QLatin1Char('|'));
}

std::optional<NimbURLCredential> savedCredential(const QString& key)
{
    const auto item = platform::Keychain::shared().item(key);
    if (!item)
        return std::nullopt;
    // A field missing from the item becomes an empty string. takeWhenMissing later refuses such a
    // half-filled credential, so it counts as not found.
    return NimbURLCredential{item->value(QStringLiteral("user")).toString(), item->value(QStringLiteral("password")).toString()};
}

void saveCredential(const QString& key, const NimbURLCredential& credential)
{
    // A failure is only logged: the credentials still serve the running request, and the message
    // carries neither the key nor the user name.
    if (!platform::Keychain::shared().setItem(
            key, {{QStringLiteral("user"), credential.user}, {QStringLiteral("password"), credential.password}}))
        qCWarning(lcHttp) << "a credential could not be kept in the keychain";
}

// Null credentials give an empty string, so callers can compare or test the result without a check
// of their own.
QString credentialUser(const NimbCredentials& c)
{
    return c ? c->value(kCFHTTPAuthenticationUsername).toString() : QString();
}

QString credentialPassword(const NimbCredentials& c)
{
    return c ? c->value(kCFHTTPAuthenticationPassword).toString() : QString();
}

// A credentials dictionary; the account domain is added for a scheme that
// needs one: the given domain, else the part before a backslash in the user
// name ("domain\user"), else `fallback`.
NimbCredentials makeCredentials(QString name, const QString& secret, bool needsDomain, const QString& domain,
                                const QString& fallback)
{
    // Null is the answer for "no usable credentials", and callers test for it. An account with an
    // empty password therefore counts as having none.
    if (name.isEmpty() || secret.isEmpty())
        return nullptr;
    QVariantMap map;
    if (needsDomain) {
        QString accountDomain = domain;
        if (accountDomain.isEmpty()) {
            // Only a name with exactly one backslash is split: "CORP\alice" gives domain "CORP"
            // and name "alice", while "alice" or "a\b\c" keeps its whole name and takes the
            // fallback. When a domain was given, the name is left as it is, backslash included.
            const QStringList parts = name.split(QLatin1Char('\\'));
            if (parts.size() == 2) {
                accountDomain = parts[0];
                name = parts[1];
            } else {
                accountDomain = fallback;
            }
        }
        map.insert(kCFHTTPAuthenticationAccountDomain, accountDomain);
    }
    map.insert(kCFHTTPAuthenticationUsername, name);
    map.insert(kCFHTTPAuthenticationPassword, secret);
    // The map is constant and shared: the request and the session store hold the same object, and
    // that identity is what removeEntry looks for.
    return std::make_shared<const QVariantMap>(map);
}

// Takes the candidate when what was found so far lacks a user name or a
// password and the candidate has both.
void takeWhenMissing(NimbURLCredential& found, const NimbURLCredential& candidate)
{
    // User name and password are replaced as a pair, so halves from two sources do not mix:
    // "alice" without a password followed by "bob" with one gives bob's pair. A complete pair is
    // kept, which makes the order of the calls the order of preference.
    if ((found.user.isEmpty() || found.password.isEmpty()) && !candidate.user.isEmpty() && !candidate.password.isEmpty())
        found = candidate;
}

} // namespace

// The values of one side of the credential flows: the server's or the proxy's.
struct NimbHTTPRequest::AuthenticationSide {
    // The members below are mostly references into the request, so writing through a side changes
    // the request itself. A side must not outlive the request it was made from.
    bool proxy;
    std::shared_ptr<NimbHTTPAuthentication>& authentication;
    NimbCredentials& credentials;
    QVariantMap& credentialsProperty;
    QString& scheme;
    QString& realm;
    int& retryCount;
    QString applyFailure;
};

// Picks the fields that the shared code works on, so that one flow serves both 401 and 407. The
// values are given by position and must follow the order of the members in AuthenticationSide.
NimbHTTPRequest::AuthenticationSide NimbHTTPRequest::authenticationSide(bool proxy)
{
    if (proxy)
        return {true, m_proxyAuthentication, m_proxyCredentialsRef, m_proxyCredentials, m_proxyAuthenticationScheme,
                m_proxyAuthenticationRealm, m_proxyAuthenticationRetryCount,
                QStringLiteral("Failed to apply proxy credentials to request")};
    // The server's scheme lives in the settings, where addBasicAuthenticationHeaderWithUsername
    // also writes it, while the proxy's has a field of its own.
    return {false, m_requestAuthentication, m_requestCredentialsRef, m_requestCredentials,
            m_settings.handling.authenticationScheme, m_authenticationRealm, m_authenticationRetryCount,
            QStringLiteral("Failed to apply credentials to request")};
}

// ---------------------------------------------------------------- stores

QList<NimbCredentialEntry> NimbHTTPRequest::sessionCredentialsStore()
{
    std::lock_guard lock(stores().lock);
    // The list is copied while the lock is held, so the caller can walk it freely. The copied
    // entries still share their credentials with the store.
    return stores().server;
}

QList<NimbCredentialEntry> NimbHTTPRequest::sessionProxyCredentialsStore()
{
    std::lock_guard lock(stores().lock);
    return stores().proxy;
}

void NimbHTTPRequest::storeAuthenticationCredentialsInSessionStore(const NimbCredentialEntry& entry)
{
    storeEntry(stores().server, entry);
}

void NimbHTTPRequest::storeProxyAuthenticationCredentialsInSessionStore(const NimbCredentialEntry& entry)
{
    storeEntry(stores().proxy, entry);
}

void NimbHTTPRequest::removeAuthenticationCredentialsFromSessionStore(const NimbCredentials& credentials)
{
    removeEntry(stores().server, credentials);
}

void NimbHTTPRequest::removeProxyAuthenticationCredentialsFromSessionStore(const NimbCredentials& credentials)
{
    removeEntry(stores().proxy, credentials);
}

void nimbClearSessionCredentials()
{
    std::lock_guard lock(stores().lock);
    // Empties the server list only; the entries for proxies stay.
    stores().server.clear();
}

void NimbHTTPRequest::saveCredentials(const NimbURLCredential& credential, const QString& host, int port,
                                      const QString& protocol, const QString& realm)
{
    saveCredential(serverSpaceKey(host, port, protocol, realm), credential);
}

void NimbHTTPRequest::saveCredentialsForProxy(const NimbURLCredential& credential, const QString& host, int port,
                                              const QString& realm)
{
    saveCredential(proxySpaceKey(host, port, realm), credential);
}

std::optional<NimbURLCredential> NimbHTTPRequest::savedCredentialsForHost(const QString& host, int port,
                                                                          const QString& protocol, const QString& realm)
{
    return savedCredential(serverSpaceKey(host, port, protocol, realm));
}

// The protocol is accepted but not used, because the keys for proxies have no such part.
std::optional<NimbURLCredential> NimbHTTPRequest::savedCredentialsForProxy(const QString& host, int port,
                                                                           const QString&, const QString& realm)
{
    return savedCredential(proxySpaceKey(host, port, realm));
}

void NimbHTTPRequest::removeCredentialsForHost(const QString& host, int port, const QString& protocol,
                                               const QString& realm)
{
    if (!platform::Keychain::shared().removeItem(serverSpaceKey(host, port, protocol, realm)))
        qCWarning(lcHttp) << "a credential could not be removed from the keychain";
}

void NimbHTTPRequest::removeCredentialsForProxy(const QString& host, int port, const QString& realm)
{
    if (!platform::Keychain::shared().removeItem(proxySpaceKey(host, port, realm)))
        qCWarning(lcHttp) << "a credential could not be removed from the keychain";
}

QString NimbHTTPRequest::base64forData(const QByteArray& data)
{
    return QString::fromLatin1(data.toBase64());
}

void NimbHTTPRequest::setAuthenticationDialogPresenter(AuthenticationDialogPresenter presenter)
{
    std::lock_guard lock(stores().lock);
    stores().dialogPresenter = std::move(presenter);
}

// ---------------------------------------------------------------- before a challenge

void NimbHTTPRequest::addBasicAuthenticationHeaderWithUsername(const QString& username, const QString& password)
{
    // The scheme sends the Base64 form of "user:password" in UTF-8, so user "a" with password "b"
    // becomes "Basic YTpi". This is an encoding, not encryption: whoever can read the header can
    // read the password.
    const QString value = QStringLiteral("Basic ") + base64forData((username + QLatin1Char(':') + password).toUtf8());
    addRequestHeader(QStringLiteral("Authorization"), value);
    // Set directly in the message as well, since that is where applyAuthorizationHeader looks for
    // an existing header and what the authentication objects write to.
    m_requestMessage.headers.set(QStringLiteral("Authorization"), value);
    m_settings.handling.authenticationScheme = kCFHTTPAuthenticationSchemeBasic;
}

// Adds credentials before the server has asked for them. For the server, an Authorization header
// already in the message wins, then the request's own name and password, then the session store.
// The proxy part is separate and runs whatever happened to the server's header.
void NimbHTTPRequest::applyAuthorizationHeader()
{
    if (!m_settings.exchange.shouldPresentCredentialsBeforeChallenge)
        return;
    if (!m_requestMessage.headers.contains(QStringLiteral("Authorization"))) {
        // The request's own values are sent unasked only when the scheme is already Basic. With
        // another scheme they are not sent here, and a session entry is looked for instead.
        if (!m_settings.exchange.username.isEmpty() && !m_settings.exchange.password.isEmpty()
            && m_settings.handling.authenticationScheme == kCFHTTPAuthenticationSchemeBasic) {
            addBasicAuthenticationHeaderWithUsername(m_settings.exchange.username, m_settings.exchange.password);
        } else if (m_settings.exchange.useSessionPersistence) {
            if (const auto entry = findSessionAuthenticationCredentials()) {
                // An entry from an answered challenge carries its authentication object, which
                // writes the header and fixes the scheme. One stored by
                // credentialsAcceptedWithoutChallenge has none, and its name and password are sent
                // as Basic.
                if (entry->authentication) {
                    if (entry->authentication->apply(*entry->credentials, m_requestMessage.method, m_url,
                                                     m_requestMessage.headers))
                        m_settings.handling.authenticationScheme = entry->authenticationScheme;
                    else
                        removeAuthenticationCredentialsFromSessionStore(entry->credentials);
                } else {
                    addBasicAuthenticationHeaderWithUsername(credentialUser(entry->credentials), credentialPassword(entry->credentials));
                }
            }
        }
    }
    if (m_settings.exchange.useSessionPersistence) {
        if (const auto entry = findSessionProxyAuthenticationCredentials()) {
            // For a proxy there is no fallback to Basic: an entry without an authentication
            // object, or one that cannot be applied, is dropped so that later requests do not try
            // it again.
            if (!entry->authentication
                || !entry->authentication->apply(*entry->credentials, m_requestMessage.method, m_url,
                                                 m_requestMessage.headers))
                removeProxyAuthenticationCredentialsFromSessionStore(entry->credentials);
        }
    }
}

void NimbHTTPRequest::credentialsAcceptedWithoutChallenge()
{
    // Applies only to Basic credentials taken from the request's own values. If
    // m_requestCredentialsRef is set, a challenge was answered and applyCredentialsOnSide has
    // already handled the storing.
    if (m_settings.handling.authenticationScheme != kCFHTTPAuthenticationSchemeBasic
        || m_settings.exchange.username.isEmpty() || m_settings.exchange.password.isEmpty()
        || !m_settings.exchange.useSessionPersistence || m_requestCredentialsRef)
        return;
    NimbCredentialEntry entry;
    // No authentication object is set in this entry, as there was no challenge to make one from.
    // That absence is what leads applyAuthorizationHeader to its Basic branch.
    entry.credentials = makeCredentials(m_settings.exchange.username, m_settings.exchange.password, false, {}, {});
    entry.url = m_url;
    entry.authenticationScheme = kCFHTTPAuthenticationSchemeBasic;
    storeAuthenticationCredentialsInSessionStore(entry);
}

// ---------------------------------------------------------------- finding

std::optional<NimbCredentialEntry> NimbHTTPRequest::findSessionAuthenticationCredentials()
{
    // Looks for an entry with exactly this URL and, failing that, takes the first one with the
    // same scheme, host and port. Once such a candidate is held, only exact matches are still
    // considered, and the loop runs on to find one.
    std::lock_guard lock(stores().lock);
    std::optional<NimbCredentialEntry> candidate;
    for (const NimbCredentialEntry& entry : stores().server) {
        bool exact = entry.url == m_url;
        if (!exact) {
            if (candidate)
                continue;
            // A URL without a port reports -1. Two URLs without a port match, and so do two with
            // the same number, but 443 written out does not match an https URL that leaves the
            // port away.
            const bool samePort = (entry.url.port() < 0 && m_url.port() < 0) || (m_url.port() >= 0 && entry.url.port() == m_url.port());
            if (entry.url.host() != m_url.host() || !samePort || entry.url.scheme() != m_url.scheme())
                continue;
        }
        // Realms are compared only when both are known. Before a challenge the request may have
        // none yet, and an entry must not be passed over for that.
        if (!m_authenticationRealm.isEmpty() && !entry.authenticationRealm.isEmpty()
            && entry.authenticationRealm != m_authenticationRealm)
            continue;
        // When the request names its own user and password, entries of other accounts are not used
        // for it, even for the same URL.
        if (!m_settings.exchange.username.isEmpty() && !m_settings.exchange.password.isEmpty()
            && (credentialUser(entry.credentials) != m_settings.exchange.username
                || credentialPassword(entry.credentials) != m_settings.exchange.password))
            continue;
        // Reached only after the realm and account tests, so an exact URL alone is not enough.
        if (exact)
            return entry;
        candidate = entry;
    }
    return candidate;
}

std::optional<NimbCredentialEntry> NimbHTTPRequest::findSessionProxyAuthenticationCredentials()
{
    // Proxy entries are matched by host and port alone, and the first match wins.
    std::lock_guard lock(stores().lock);
    for (const NimbCredentialEntry& entry : stores().proxy)
        if (entry.host == m_settings.exchange.proxyHost && entry.port == m_settings.exchange.proxyPort)
            return entry;
    return std::nullopt;
}

NimbCredentials NimbHTTPRequest::findCredentials()
{
    // The order of the sources is the URL, the main request, this request's settings, then the
    // keychain. A URL with a user name but no password counts as incomplete and gives way to the
    // next full pair.
    NimbURLCredential found{m_url.userName(), m_url.password()};
    auto main = m_mainRequest.lock();
    takeWhenMissing(found, main ? NimbURLCredential{main->username(), main->password()} : NimbURLCredential{});
    takeWhenMissing(found, {m_settings.exchange.username, m_settings.exchange.password});
    // The keychain is asked only when nothing complete was found. Here port(0) turns a missing
    // port into 0, as saveCredentialsToKeychain does, so both build the same key.
    if (m_settings.exchange.useKeychainPersistence && (found.user.isEmpty() || found.password.isEmpty()))
        takeWhenMissing(found, savedCredentialsForHost(m_url.host(), m_url.port(0), m_url.scheme(), m_authenticationRealm)
                                   .value_or(NimbURLCredential{}));
    const bool needsDomain = m_requestAuthentication && m_requestAuthentication->requiresAccountDomain();
    return makeCredentials(found.user, found.password, needsDomain, m_settings.exchange.domain, QString());
}

NimbCredentials NimbHTTPRequest::findProxyCredentials()
{
    NimbURLCredential found;
    auto main = m_mainRequest.lock();
    takeWhenMissing(found, main ? NimbURLCredential{main->proxyUsername(), main->proxyPassword()} : NimbURLCredential{});
    takeWhenMissing(found, {m_settings.exchange.proxyUsername, m_settings.exchange.proxyPassword});
    // For an NTLM proxy the name and password meant for the server are tried too, after the
    // proxy's own values and before the keychain.
    if (m_proxyAuthenticationScheme == kCFHTTPAuthenticationSchemeNTLM)
        takeWhenMissing(found, {m_settings.exchange.username, m_settings.exchange.password});
    if (found.user.isEmpty() || found.password.isEmpty())
        takeWhenMissing(found,
                        savedCredentialsForProxy(m_settings.exchange.proxyHost, m_settings.exchange.proxyPort,
                                                 QString(), m_proxyAuthenticationRealm)
                            .value_or(NimbURLCredential{}));
    const bool needsDomain = m_proxyAuthentication && m_proxyAuthentication->requiresAccountDomain();
    // The proxy's domain setting comes first, then a domain within the user name, and last the
    // domain set for the server.
    return makeCredentials(found.user, found.password, needsDomain, m_settings.exchange.proxyDomain,
                           m_settings.exchange.domain);
}

// ---------------------------------------------------------------- applying

bool NimbHTTPRequest::applyCredentials(const NimbCredentials& credentials)
{
    return applyCredentialsOnSide(false, credentials);
}

bool NimbHTTPRequest::applyProxyCredentials(const NimbCredentials& credentials)
{
    return applyCredentialsOnSide(true, credentials);
}

// Writes the credentials into the request message and remembers them. It returns false when there
// is nothing to apply, no authentication object or no message, or when the object refuses them;
// the caller then must not start the request again on their account.
bool NimbHTTPRequest::applyCredentialsOnSide(bool proxy, const NimbCredentials& credentials)
{
    AuthenticationSide side = authenticationSide(proxy);
    // Counted before any check, so failed attempts count too. answerChallenge reads this number to
    // limit NTLM.
    ++side.retryCount;
    if (!credentials || !side.authentication || !m_haveRequestMessage)
        return false;
    if (!side.authentication->apply(*credentials, m_requestMessage.method, m_url, m_requestMessage.headers)) {
        if (proxy)
            removeProxyAuthenticationCredentialsFromSessionStore(credentials);
        else
            removeAuthenticationCredentialsFromSessionStore(credentials);
        return false;
    }
    // Both stores are filled as soon as the credentials could be applied, before the other end has
    // accepted them. If they are refused later, answerChallenge takes them out of the session
    // store.
    if (m_settings.exchange.useKeychainPersistence) {
        if (proxy)
            saveProxyCredentialsToKeychain(credentials);
        else
            saveCredentialsToKeychain(credentials);
    }
    if (m_settings.exchange.useSessionPersistence) {
        NimbCredentialEntry entry;
        entry.authentication = side.authentication;
        entry.credentials = credentials;
        entry.authenticationScheme = side.scheme;
        if (proxy) {
            entry.host = m_settings.exchange.proxyHost;
            entry.port = m_settings.exchange.proxyPort;
            storeProxyAuthenticationCredentialsInSessionStore(entry);
        } else {
            entry.url = m_url;
            entry.authenticationRealm = side.realm;
            storeAuthenticationCredentialsInSessionStore(entry);
        }
    }
    // From now on a further challenge on this side takes the branch in answerChallenge that sends
    // the same credentials again, instead of searching for others.
    side.credentials = credentials;
    side.credentialsProperty = *credentials;
    return true;
}

void NimbHTTPRequest::saveCredentialsToKeychain(const NimbCredentials& credentials)
{
    saveCredentials({credentialUser(credentials), credentialPassword(credentials)}, m_url.host(), m_url.port(0), m_url.scheme(),
                    m_authenticationRealm);
}

void NimbHTTPRequest::saveProxyCredentialsToKeychain(const NimbCredentials& credentials)
{
    saveCredentialsForProxy({credentialUser(credentials), credentialPassword(credentials)},
                            m_settings.exchange.proxyHost, m_settings.exchange.proxyPort, m_proxyAuthenticationRealm);
}

// ---------------------------------------------------------------- challenges

void NimbHTTPRequest::attemptToApplyCredentialsAndResume()
{
    // Lock order: the request's own lock, then the class-wide lock of
    // authentication (taken inside).
    std::lock_guard lock(m_cancelledLock);
    if (error() || isCancelled())
        return;
    // retryUsingSuppliedCredentials comes through here for both sides, so the state decides which
    // one is answered: 2 means the proxy, anything else the server.
    answerChallenge(m_authenticationNeeded == 2);
}

void NimbHTTPRequest::attemptToApplyProxyCredentialsAndResume()
{
    // Lock order: the request's own lock, then the class-wide lock of
    // authentication (taken inside).
    std::lock_guard lock(m_cancelledLock);
    if (error() || isCancelled())
        return;
    answerChallenge(true);
}

// Answers one challenge and leaves by one of these ways: the request is started again with
// credentials, it fails, or it waits for a delegate, a block or a dialog. The caller holds
// m_cancelledLock.
void NimbHTTPRequest::answerChallenge(bool proxy)
{
    AuthenticationSide side = authenticationSide(proxy);
    // The object is made once per side and kept over further rounds, because a scheme may carry
    // state from one challenge to the next.
    if (!side.authentication) {
        side.authentication = NimbHTTPAuthentication::createFromResponse(responseHeaders(), proxy);
        if (!side.authentication) {
            cancelLoad();
            failWithError(NimbError::make(NimbInternalErrorWhileApplyingCredentialsType,
                                          QStringLiteral("Failed to get authentication object from response headers")));
            return;
        }
        side.scheme = side.authentication->method();
    }
    // Cleared first, so that no realm of an earlier challenge remains when the scheme uses an
    // account domain and the realm is not read.
    side.realm.clear();
    if (!side.authentication->requiresAccountDomain())
        side.realm = side.authentication->realm();

    if (side.authentication->isValid()) {
        cancelLoad();
        if (side.credentials) {
            // A challenge after credentials were sent: send them again (a
            // stale Digest nonce), within the limit of the scheme.
            const bool ntlm = side.scheme == kCFHTTPAuthenticationSchemeNTLM;
            // Read before applying, which raises the counter. With NTLM the first apply makes it
            // 1; the next challenge sees 1, applies again and makes it 2; the one after sees 2 and
            // fails with the authentication error without applying. Other schemes have no limit on
            // the count here.
            const int count = side.retryCount;
            if ((ntlm && count > 1) || !applyCredentialsOnSide(proxy, side.credentials)) {
                failWithError(ntlm && count == 2 ? nimbSharedError(NimbAuthenticationErrorType)
                                                 : NimbError::make(NimbInternalErrorWhileApplyingCredentialsType,
                                                                   side.applyFailure));
                return;
            }
            startRequest();
            return;
        }
        if (!side.authentication->requiresUserNameAndPassword())
            return;
        std::lock_guard lock(delegateAuthenticationLock());
        // Waiting for the class-wide lock can take a while, so the state of the request is looked
        // at again before anything is sent or asked.
        if (error() || isCancelled())
            return;
        // Looked up under the class-wide lock, so credentials that another request has just stored
        // are found here before anybody is asked. An entry that cannot be applied is dropped, and
        // the search goes on with the other sources.
        if (m_settings.exchange.useSessionPersistence) {
            const auto entry = proxy ? findSessionProxyAuthenticationCredentials() : findSessionAuthenticationCredentials();
            if (entry && applyCredentialsOnSide(proxy, entry->credentials)) {
                startRequest();
                return;
            }
        }
        // Credentials that were found but cannot be applied end the request; nobody is asked for
        // better ones.
        if (const NimbCredentials found = proxy ? findProxyCredentials() : findCredentials()) {
            if (applyCredentialsOnSide(proxy, found))
                startRequest();
            else
                failWithError(NimbError::make(NimbInternalErrorWhileApplyingCredentialsType, side.applyFailure));
            return;
        }
        // The delegate, queue or block comes before the dialog. Both calls only pass the question
        // on, and returning releases the locks, so the answer can arrive later.
        if (willAskDelegate(proxy) || showDialog(proxy))
            return; // waits for retryUsingSuppliedCredentials or cancelAuthentication
        failWithError(nimbSharedError(NimbAuthenticationErrorType));
        return;
    }

    // The challenge no longer holds.
    const int reason = side.authentication->error();
    // With the object gone, the next call of answerChallenge, after an answer has been supplied,
    // makes a new one from the response headers.
    side.authentication.reset();
    cancelLoad();
    // Only a wrong user name or password can be mended by asking again. Any other reason ends the
    // request.
    if (reason != NimbHTTPAuthentication::BadUserName && reason != NimbHTTPAuthentication::BadPassword) {
        failWithError(nimbSharedError(NimbAuthenticationErrorType));
        return;
    }
    std::lock_guard lock(delegateAuthenticationLock());
    // The refused credentials are forgotten.
    if (side.credentials) {
        if (proxy)
            removeProxyAuthenticationCredentialsFromSessionStore(side.credentials);
        else
            removeAuthenticationCredentialsFromSessionStore(side.credentials);
        side.credentials.reset();
        side.credentialsProperty.clear();
    }
    if (error() || isCancelled())
        return;
    if (m_settings.exchange.useSessionPersistence) {
        const auto entry = proxy ? findSessionProxyAuthenticationCredentials() : findSessionAuthenticationCredentials();
        if (entry && applyCredentialsOnSide(proxy, entry->credentials)) {
            startRequest();
            return;
        }
    }
    m_lastActivityTime = 0;
    if (willAskDelegate(proxy) || showDialog(proxy))
        return;
    failWithError(nimbSharedError(NimbAuthenticationErrorType));
}

// ---------------------------------------------------------------- asking

bool NimbHTTPRequest::willAskDelegateForCredentials()
{
    return willAskDelegate(false);
}

bool NimbHTTPRequest::willAskDelegateForProxyCredentials()
{
    return willAskDelegate(true);
}

// Tells whether somebody will be asked and, if so, posts the question to the main thread. True
// means that the question is on its way, not that there is an answer; the caller must leave the
// request waiting.
bool NimbHTTPRequest::willAskDelegate(bool proxy)
{
    // A synchronous request is not left waiting for an answer from outside; showDialog refuses it
    // in the same way.
    if (m_isSynchronous)
        return false;
    const auto op = proxy ? NimbDelegateOperation::ProxyAuthenticationNeeded : NimbDelegateOperation::AuthenticationNeeded;
    auto* d = m_delegate.get();
    // The queue is considered only when there is no delegate at all. A delegate that does not
    // answer this operation still keeps the queue out, but not the block.
    auto* q = d ? nullptr : m_queue.get();
    const bool answered = (d && d->answers(op))
                          || (q && (proxy ? q->answersProxyAuthenticationNeeded() : q->answersAuthenticationNeeded()));
    const bool hasBlock = proxy ? bool(block(&Blocks::proxyAuthenticationNeeded)) : bool(block(&Blocks::authenticationNeeded));
    if (!answered && !hasBlock)
        return false;
    // The shared pointer keeps the request alive until the main thread gets to it, so the request
    // must be owned by one.
    platform::mainthread::async([self = shared_from_this(), proxy] { self->askDelegate(proxy); });
    return true;
}

void NimbHTTPRequest::askDelegateForCredentials()
{
    askDelegate(false);
}

void NimbHTTPRequest::askDelegateForProxyCredentials()
{
    askDelegate(true);
}

// Runs on the main thread and asks exactly one party: the delegate, else the queue, else the
// block. The choice is made anew, since the delegate may have changed after the question was
// posted.
void NimbHTTPRequest::askDelegate(bool proxy)
{
    const auto op = proxy ? NimbDelegateOperation::ProxyAuthenticationNeeded : NimbDelegateOperation::AuthenticationNeeded;
    auto* d = delegate();
    if (d && d->answers(op)) {
        if (proxy)
            d->proxyAuthenticationNeededForRequest(*this);
        else
            d->authenticationNeededForRequest(*this);
        return;
    }
    auto* q = d ? nullptr : queue();
    if (q && (proxy ? q->answersProxyAuthenticationNeeded() : q->answersAuthenticationNeeded())) {
        if (proxy)
            q->proxyAuthenticationNeededForRequest(*this);
        else
            q->authenticationNeededForRequest(*this);
        return;
    }
    if (auto b = proxy ? block(&Blocks::proxyAuthenticationNeeded) : block(&Blocks::authenticationNeeded))
        b();
}

bool NimbHTTPRequest::showAuthenticationDialog()
{
    return showDialog(false);
}

bool NimbHTTPRequest::showProxyAuthenticationDialog()
{
    return showDialog(true);
}

bool NimbHTTPRequest::showDialog(bool proxy)
{
    if (m_isSynchronous
        || !(proxy ? m_settings.exchange.shouldPresentProxyAuthenticationDialog
                   : m_settings.exchange.shouldPresentAuthenticationDialog))
        return false;
    // Copied under the lock and called without it, so a presenter that takes its time or calls
    // back into this class does not hold up the stores.
    AuthenticationDialogPresenter presenter;
    {
        std::lock_guard lock(stores().lock);
        presenter = stores().dialogPresenter;
    }
    if (!presenter)
        return false;
    auto self = shared_from_this();
    // On the main thread the presenter runs before this method returns; from elsewhere it is
    // posted with the request kept alive. The result is true in both cases, so the caller waits
    // for the person's answer.
    if (platform::mainthread::isMain())
        presenter(self, proxy);
    else
        platform::mainthread::async([self, presenter, proxy] { presenter(self, proxy); });
    return true;
}

void NimbHTTPRequest::retryUsingSuppliedCredentials()
{
    performOnRequestThread([](NimbHTTPRequest& r) {
        // attemptToApplyCredentialsAndResume locks the same mutex again on this thread, so it has
        // to stay a recursive one.
        std::unique_lock lock(r.m_cancelledLock);
        // With a message already built, only the challenge is answered and the request started
        // again. Without one there is nothing to put the credentials in, so the request begins
        // from main().
        if (r.m_haveRequestMessage)
            r.attemptToApplyCredentialsAndResume();
        else
            r.main();
    });
}

void NimbHTTPRequest::cancelAuthentication()
{
    // Handed to the request's thread, so that the failure is reported from there and not from the
    // thread of the dialog or delegate.
    performOnRequestThread([](NimbHTTPRequest& r) { r.failAuthentication(); });
}

void NimbHTTPRequest::failAuthentication()
{
    std::unique_lock lock(m_cancelledLock);
    failWithError(nimbSharedError(NimbAuthenticationErrorType));
}

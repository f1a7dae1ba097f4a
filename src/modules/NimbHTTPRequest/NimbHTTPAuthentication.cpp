/*
 * Turns a server's or proxy's challenge into one chosen scheme with its parameters, and computes
 * the header that answers it. createFromResponse() makes the object, apply() writes the header and
 * marks the credentials as sent, and updateFromResponse() judges the next challenge by that mark:
 * it takes over a stale nonce's replacement or records a refusal, after which apply() declines.
 * Parameters, mark, error and nonce count are guarded by the mutex; the scheme and proxy flag are
 * fixed before the object is handed out.
 */
#include "modules/NimbHTTPRequest/NimbHTTPAuthentication.h"
#include "modules/Utility/Classes/Additions/DataAdditions.h"

#include <QRandomGenerator>
#include <QUrl>

namespace {

struct Challenge {
    QString scheme;
    QMap<QString, QString> params;
};

// Splits a header value at the commas outside quotation marks.
QStringList splitOutsideQuotes(const QString& text)
{
    QStringList parts;
    QString current;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // An escaped character is copied together with its backslash, so \" does not end the
        // quoted text; addParam() removes the escapes later.
        if (c == QLatin1Char('\\') && quoted && i + 1 < text.size()) {
            current += c;
            current += text[++i];
            continue;
        }
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        if (c == QLatin1Char(',') && !quoted) {
            parts << current.trimmed();
            current.clear();
        } else {
            current += c;
        }
    }
    // Text after the last comma. An unclosed quotation mark makes all the rest one item.
    if (!current.trimmed().isEmpty())
        parts << current.trimmed();
    return parts;
}

void addParam(Challenge& challenge, const QString& item)
{
    const qsizetype eq = item.indexOf(QLatin1Char('='));
    // Drops items without "=" or without a name. Splitting at the first "=" keeps later ones in
    // the value, as in nonce="abc==".
    if (eq <= 0)
        return;
    QString value = item.mid(eq + 1).trimmed();
    // The length test keeps a lone quotation mark from counting as both the opening and the
    // closing one.
    if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"'))) {
        value = value.mid(1, value.size() - 2);
        value.replace(QLatin1String("\\\""), QLatin1String("\""));
        value.replace(QLatin1String("\\\\"), QLatin1String("\\"));
    }
    // Lower-case names let lookups ignore the server's spelling; a repeated name keeps its last
    // value.
    challenge.params.insert(item.left(eq).trimmed().toLower(), value);
}

// Every challenge of a header value (several may share one value).
QList<Challenge> parseChallenges(const QString& header)
{
    QList<Challenge> challenges;
    for (const QString& item : splitOutsideQuotes(header)) {
        if (item.isEmpty())
            continue;
        const qsizetype space = item.indexOf(QLatin1Char(' '));
        const qsizetype eq = item.indexOf(QLatin1Char('='));
        // A comma separates both parameters and challenges, so the first "=" decides: none, or a
        // space before it, means a new scheme. In Digest realm="a, b", nonce="n", Basic realm="c"
        // the items starting with Digest and Basic open challenges, and nonce joins Digest.
        const bool startsChallenge = eq < 0 || (space > 0 && space < eq);
        if (startsChallenge) {
            Challenge c;
            c.scheme = space > 0 ? item.left(space) : item;
            challenges << c;
            // The first parameter shares its item with the scheme name.
            if (space > 0)
                addParam(challenges.last(), item.mid(space + 1).trimmed());
        } else if (!challenges.isEmpty()) {
            addParam(challenges.last(), item);
        }
    }
    return challenges;
}

QByteArray md5Hex(const QByteArray& data)
{
    return NSDataAdditions::md5Hash(data).toLatin1();
}

QString quoted(const QString& text)
{
    QString escaped = text;
    // Backslashes go first; otherwise those added for the quotation marks would be doubled.
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    escaped.replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

} // namespace

std::shared_ptr<NimbHTTPAuthentication> NimbHTTPAuthentication::createFromResponse(const NimbHeaders& headers, bool proxy)
{
    const QString header = headers.value(proxy ? QStringLiteral("Proxy-Authenticate") : QStringLiteral("WWW-Authenticate"));
    const QList<Challenge> challenges = parseChallenges(header);
    if (challenges.isEmpty())
        return nullptr;
    // The first challenge stands when neither Digest nor Basic is offered. The pointer stays valid
    // because the list is const and outlives its use.
    const Challenge* chosen = &challenges.first();
    for (const QString& preferred : {kCFHTTPAuthenticationSchemeDigest, kCFHTTPAuthenticationSchemeBasic}) {
        const auto it = std::find_if(challenges.begin(), challenges.end(), [&](const Challenge& c) {
            return c.scheme.compare(preferred, Qt::CaseInsensitive) == 0;
        });
        if (it != challenges.end()) {
            chosen = &*it;
            break;
        }
    }
    // The constructor is private, so std::make_shared cannot be used.
    std::shared_ptr<NimbHTTPAuthentication> auth(new NimbHTTPAuthentication);
    auth->m_proxy = proxy;
    auth->m_scheme = chosen->scheme;
    // Stores the constant's spelling, because later tests compare with case: "digest" becomes
    // "Digest". An unknown scheme keeps the spelling it came with.
    for (const QString& known : {kCFHTTPAuthenticationSchemeDigest, kCFHTTPAuthenticationSchemeBasic,
                                 kCFHTTPAuthenticationSchemeNTLM})
        if (chosen->scheme.compare(known, Qt::CaseInsensitive) == 0)
            auth->m_scheme = known;
    auth->m_params = chosen->params;
    return auth;
}

QString NimbHTTPAuthentication::realm() const
{
    std::lock_guard lock(m_mutex);
    return m_params.value(QStringLiteral("realm"));
}

bool NimbHTTPAuthentication::requiresAccountDomain() const
{
    // Needs no lock, as the scheme does not change after creation.
    return m_scheme == kCFHTTPAuthenticationSchemeNTLM;
}

bool NimbHTTPAuthentication::isValid() const
{
    std::lock_guard lock(m_mutex);
    return m_error == NoError;
}

int NimbHTTPAuthentication::error() const
{
    std::lock_guard lock(m_mutex);
    return m_error;
}

void NimbHTTPAuthentication::updateFromResponse(const NimbHeaders& headers)
{
    std::lock_guard lock(m_mutex);
    // Nothing was sent since the last challenge, so a repeated one refuses nothing.
    if (!m_applied)
        return;
    const QString header = headers.value(m_proxy ? QStringLiteral("Proxy-Authenticate") : QStringLiteral("WWW-Authenticate"));
    for (const Challenge& c : parseChallenges(header)) {
        if (m_scheme == kCFHTTPAuthenticationSchemeDigest && c.scheme.compare(m_scheme, Qt::CaseInsensitive) == 0
            && c.params.value(QStringLiteral("stale")).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
            m_params = c.params;
            // The count belongs to a nonce: the first answer to the new one carries nc=00000001
            // again.
            m_nonceCount = 0;
            // Until apply() runs again, a further challenge is not taken for a refusal.
            m_applied = false;
            return;
        }
    }
    // Also reached when Basic is challenged again. Nothing here clears the error, so new
    // credentials need a new object.
    m_error = BadPassword;
}

bool NimbHTTPAuthentication::apply(const QVariantMap& credentials, const QString& method, const QUrl& url,
                                   NimbHeaders& headers)
{
    const QString user = credentials.value(kCFHTTPAuthenticationUsername).toString();
    const QString password = credentials.value(kCFHTTPAuthenticationPassword).toString();
    // One of the two is enough: a user name with an empty password is still sent.
    if (user.isEmpty() && password.isEmpty())
        return false;
    const QString headerName = m_proxy ? QStringLiteral("Proxy-Authorization") : QStringLiteral("Authorization");
    std::lock_guard lock(m_mutex);
    if (m_error != NoError)
        return false;
    if (m_scheme == kCFHTTPAuthenticationSchemeBasic) {
        // User "a" with password "b" gives "Basic YTpi".
        headers.set(headerName, QStringLiteral("Basic ") + QString::fromLatin1((user + QLatin1Char(':') + password).toUtf8().toBase64()));
        m_applied = true;
        return true;
    }
    if (m_scheme != kCFHTTPAuthenticationSchemeDigest)
        return false;

    const QString realm = m_params.value(QStringLiteral("realm"));
    const QString nonce = m_params.value(QStringLiteral("nonce"));
    // A challenge that names no algorithm means MD5.
    const QString algorithm = m_params.value(QStringLiteral("algorithm"), QStringLiteral("MD5"));
    const bool sessionAlgorithm = algorithm.compare(QLatin1String("MD5-sess"), Qt::CaseInsensitive) == 0;
    if (nonce.isEmpty() || (!sessionAlgorithm && algorithm.compare(QLatin1String("MD5"), Qt::CaseInsensitive) != 0))
        return false;
    QStringList qops;
    for (const QString& q : m_params.value(QStringLiteral("qop")).split(QLatin1Char(',')))
        qops << q.trimmed().toLower();
    // Compares whole entries: "auth, auth-int" qualifies, "auth-int" alone does not.
    const bool useQop = qops.contains(QStringLiteral("auth"));
    if (!m_params.value(QStringLiteral("qop")).isEmpty() && !useQop)
        return false; // only "auth" is offered here

    const QString uri = url.toString(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment | QUrl::FullyEncoded);
    const QString target = uri.isEmpty() ? QStringLiteral("/") : uri;
    const QString cnonce = QString::number(QRandomGenerator::system()->generate64(), 16);
    // Eight hexadecimal digits, counted up before use: the 16th answer to a nonce carries
    // 00000010. The lock keeps two requests from using the same count.
    const QString nc = QStringLiteral("%1").arg(++m_nonceCount, 8, 16, QLatin1Char('0'));
    QByteArray ha1 = md5Hex((user + QLatin1Char(':') + realm + QLatin1Char(':') + password).toUtf8());
    if (sessionAlgorithm)
        ha1 = md5Hex(ha1 + ':' + nonce.toUtf8() + ':' + cnonce.toUtf8());
    const QByteArray ha2 = md5Hex((method + QLatin1Char(':') + target).toUtf8());
    // Without qop in the challenge the older form applies, which leaves out the count and the
    // client nonce.
    const QByteArray response = useQop ? md5Hex(ha1 + ':' + nonce.toUtf8() + ':' + nc.toUtf8() + ':' + cnonce.toUtf8() + ":auth:" + ha2)
                                       : md5Hex(ha1 + ':' + nonce.toUtf8() + ':' + ha2);
    // A single arg() call, so percent signs in the user name or the escaped address are not taken
    // for place markers.
    QString value = QStringLiteral("Digest username=%1, realm=%2, nonce=%3, uri=%4, response=\"%5\", algorithm=%6")
                        .arg(quoted(user), quoted(realm), quoted(nonce), quoted(target), QString::fromLatin1(response), algorithm);
    if (m_params.contains(QStringLiteral("opaque")))
        value += QStringLiteral(", opaque=%1").arg(quoted(m_params.value(QStringLiteral("opaque"))));
    if (useQop)
        value += QStringLiteral(", qop=auth, nc=%1, cnonce=\"%2\"").arg(nc, cnonce);
    headers.set(headerName, value);
    // From here on, a new challenge counts as a refusal unless it reports a stale nonce.
    m_applied = true;
    return true;
}

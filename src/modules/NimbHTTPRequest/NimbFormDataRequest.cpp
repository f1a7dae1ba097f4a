// Form posts: the fields and parts, and the two body formats.
#include "modules/NimbHTTPRequest/NimbFormDataRequest.h"

#include <QFileInfo>
#include <QStringEncoder>
#include <QUuid>

#include <algorithm>

NimbFormDataRequest::NimbFormDataRequest(const QUrl& url) : NimbHTTPRequest(url) {}

NimbFormDataRequest::Ptr NimbFormDataRequest::requestWithURL(const QUrl& url)
{
    // Shared ownership is required: performOnRequestThread() in the base class calls
    // shared_from_this().
    return std::make_shared<NimbFormDataRequest>(url);
}

// ---------------------------------------------------------------- fields

void NimbFormDataRequest::addPostValue(const QVariant& value, const QString& key)
{
    if (key.isEmpty())
        return;
    m_haveFields = true;
    // A variant with no text form becomes an empty string, so the field still goes out, as "key=".
    m_postData.append({key, value.toString()});
}

void NimbFormDataRequest::setPostValue(const QVariant& value, const QString& key)
{
    // With a=1, b=2, a=3, setting a to 4 leaves b=2, a=4.
    m_postData.removeIf([&](const Field& f) { return f.key == key; });
    addPostValue(value, key);
}

void NimbFormDataRequest::addFile(const QString& path, const QString& key)
{
    addFile(path, QString(), QString(), key);
}

void NimbFormDataRequest::addFile(const QString& path, const QString& fileName, const QString& contentType,
                                  const QString& key)
{
    const QFileInfo info(path);
    // Checked when the part is added, not when the body is built. The part is left out, and once
    // the error is recorded main() ends the request before building anything.
    if (!info.exists() || info.isDir()) {
        failWithError(NimbError::make(NimbInternalErrorWhileBuildingRequestType,
                                      QStringLiteral("No file exists at %1").arg(path)));
        return;
    }
    FilePart part;
    part.key = key;
    part.fileName = fileName.isEmpty() ? info.fileName() : fileName;
    part.contentType = contentType.isEmpty() ? mimeTypeForFileAtPath(path) : contentType;
    part.filePath = path;
    m_haveFields = true;
    m_fileData.append(part);
}

void NimbFormDataRequest::setFile(const QString& path, const QString& key)
{
    setFile(path, QString(), QString(), key);
}

void NimbFormDataRequest::setFile(const QString& path, const QString& fileName, const QString& contentType,
                                  const QString& key)
{
    // Drops in-memory parts of the key as well, since both kinds share this list; text fields of
    // the same key stay. It happens before the path is checked, so a missing file leaves the key
    // with no part.
    m_fileData.removeIf([&](const FilePart& p) { return p.key == key; });
    addFile(path, fileName, contentType, key);
}

void NimbFormDataRequest::addData(const QByteArray& data, const QString& key)
{
    addData(data, QStringLiteral("file"), QString(), key);
}

void NimbFormDataRequest::addData(const QByteArray& data, const QString& fileName, const QString& contentType,
                                  const QString& key)
{
    FilePart part;
    part.key = key;
    part.fileName = fileName;
    part.contentType = contentType.isEmpty() ? QStringLiteral("application/octet-stream") : contentType;
    // The path stays empty, which is how the body builder knows to take the bytes from here.
    part.data = data;
    m_haveFields = true;
    m_fileData.append(part);
}

void NimbFormDataRequest::setData(const QByteArray& data, const QString& key)
{
    setData(data, QStringLiteral("file"), QString(), key);
}

void NimbFormDataRequest::setData(const QByteArray& data, const QString& fileName, const QString& contentType,
                                  const QString& key)
{
    m_fileData.removeIf([&](const FilePart& p) { return p.key == key; });
    addData(data, fileName, contentType, key);
}

// ---------------------------------------------------------------- body

void NimbFormDataRequest::buildPostBody()
{
    // The builders append, so a second pass would repeat every part in the body.
    if (haveBuiltPostBody())
        return;
    // With nothing added, no Content-Type is set here and the base class deals with the body
    // alone.
    if (!m_haveFields) {
        NimbHTTPRequest::buildPostBody();
        return;
    }
    // A body with a part read from a file (which may be large) goes out from
    // a file of its own; parts already in memory keep the body in memory
    // rather than writing it out and reading it back.
    if (std::any_of(m_fileData.cbegin(), m_fileData.cend(), [](const FilePart& p) { return !p.filePath.isEmpty(); }))
        setShouldStreamPostDataFromDisk(true);
    // The format is a plain int: a value other than NimbURLEncodedPostFormat selects multipart.
    if (m_postFormat == NimbURLEncodedPostFormat)
        buildURLEncodedPostBody();
    else
        buildMultipartFormDataPostBody();
    NimbHTTPRequest::buildPostBody();
}

void NimbFormDataRequest::setStringEncodingName(const QByteArray& name)
{
    // Building a throwaway encoder tests whether the name is known before it replaces the current
    // one.
    if (QStringEncoder(name.constData()).isValid())
        m_stringEncodingName = name;
}

QString NimbFormDataRequest::charsetName() const
{
    // Same precedence as encoder(), so the charset announced in the header is the one the text is
    // written in. "GB18030" is announced as "gb18030".
    if (!m_stringEncodingName.isEmpty())
        return QString::fromLatin1(m_stringEncodingName).toLower();
    return QString::fromLatin1(QStringConverter::nameForEncoding(m_stringEncoding)).toLower();
}

QStringEncoder NimbFormDataRequest::encoder() const
{
    // A new encoder for each text, because an encoder carries state and errors over from one call
    // to the next.
    return m_stringEncodingName.isEmpty() ? QStringEncoder(m_stringEncoding)
                                          : QStringEncoder(m_stringEncodingName.constData());
}

QByteArray NimbFormDataRequest::encoded(const QString& text) const
{
    QStringEncoder e = encoder();
    return e.encode(text);
}

void NimbFormDataRequest::appendPostString(const QString& text)
{
    appendPostData(encoded(text));
}

QString NimbFormDataRequest::encodeURL(const QString& text) const
{
    QStringEncoder e = encoder();
    const QByteArray bytes = e.encode(text);
    // Must follow the conversion to QByteArray, which is when the encoding really runs. A
    // character the encoding lacks makes the whole text null, so that key or value goes out empty.
    if (e.hasError())
        return QString();
    // Letters, digits, "-", "." and "_" stand as they are; "~" and every
    // other byte is escaped.
    return QString::fromLatin1(bytes.toPercentEncoding(QByteArray(), QByteArrayLiteral("~")));
}

void NimbFormDataRequest::buildURLEncodedPostBody()
{
    // File parts cannot be URL-encoded, so the request turns to multipart; the stored format
    // changes too, and postFormat() reports it from then on.
    if (!m_fileData.isEmpty()) {
        m_postFormat = NimbMultipartFormDataPostFormat;
        buildMultipartFormDataPostBody();
        return;
    }
    addRequestHeader(QStringLiteral("Content-Type"),
                     QStringLiteral("application/x-www-form-urlencoded; charset=%1").arg(charsetName()));
    const qsizetype count = m_postData.size();
    for (qsizetype i = 0; i < count; ++i) {
        const Field& f = m_postData[i];
        // One arg() call fills all places in a single pass. Escaped text holds percent signs:
        // "a+b" becomes "a%2Bb", and chained calls would take its "%2" for a place marker. The
        // last pair gets no "&".
        appendPostString(QStringLiteral("%1=%2%3")
                             .arg(encodeURL(f.key), encodeURL(f.value), i < count - 1 ? QStringLiteral("&") : QString()));
    }
}

// A name inside a quoted part header: quotation marks and line breaks are
// escaped so that a name can never end the header or start another one.
static QString quotedPartName(const QString& name)
{
    QString out = name;
    // A key of a"b is written as "a%22b", with the outer quotation marks added below.
    out.replace(QLatin1Char('"'), QLatin1String("%22"));
    out.replace(QLatin1Char('\r'), QLatin1String("%0D"));
    out.replace(QLatin1Char('\n'), QLatin1String("%0A"));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

void NimbFormDataRequest::buildMultipartFormDataPostBody()
{
    // The body is not searched for the boundary; a fresh UUID for each build makes a clash with
    // the content very unlikely.
    const QString boundary = QStringLiteral("0xKhTmLbOuNdArY-%1").arg(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    addRequestHeader(QStringLiteral("Content-Type"),
                     QStringLiteral("multipart/form-data; charset=%1; boundary=%2").arg(charsetName(), boundary));
    // The leading line break belongs to the boundary, not to the part before it, so content keeps
    // its exact bytes. The first boundary has nothing before it and goes without one.
    const QString separator = QStringLiteral("\r\n--%1\r\n").arg(boundary);
    appendPostString(QStringLiteral("--%1\r\n").arg(boundary));

    const qsizetype fields = m_postData.size();
    for (qsizetype i = 0; i < fields; ++i) {
        const Field& f = m_postData[i];
        // The empty line ends the part's headers; the value follows in a call of its own,
        // unescaped.
        appendPostString(QStringLiteral("Content-Disposition: form-data; name=%1\r\n\r\n").arg(quotedPartName(f.key)));
        appendPostString(f.value);
        // Two fields and one file give a separator after both fields; two fields alone give one
        // after the first, as the closing boundary follows the second.
        if (i != fields - 1 || !m_fileData.isEmpty())
            appendPostString(separator);
    }
    const qsizetype files = m_fileData.size();
    for (qsizetype i = 0; i < files; ++i) {
        const FilePart& p = m_fileData[i];
        // Both names go in with one arg() call, so a "%2" inside the key is not taken for the file
        // name's place.
        appendPostString(QStringLiteral("Content-Disposition: form-data; name=%1; filename=%2\r\n")
                             .arg(quotedPartName(p.key), quotedPartName(p.fileName)));
        appendPostString(QStringLiteral("Content-Type: %1\r\n\r\n").arg(p.contentType));
        // The path decides: a part with one is appended from disk, otherwise its bytes are, even
        // when there are none.
        if (!p.filePath.isEmpty())
            appendPostDataFromFile(p.filePath);
        else
            appendPostData(p.data);
        if (i != files - 1)
            appendPostString(separator);
    }
    // Brings its own leading line break, which is why the last part is not followed by a
    // separator.
    appendPostString(QStringLiteral("\r\n--%1--\r\n").arg(boundary));
}

// ---------------------------------------------------------------- copies

NimbHTTPRequest::Ptr NimbFormDataRequest::copy() const
{
    auto other = std::make_shared<NimbFormDataRequest>(url());
    copyInto(*other);
    // Qt's lists share their storage until one side changes, so this is cheap even with large
    // in-memory parts, and later additions to either request do not reach the other.
    other->m_postData = m_postData;
    other->m_fileData = m_fileData;
    other->m_haveFields = m_haveFields;
    other->m_postFormat = m_postFormat;
    other->m_stringEncoding = m_stringEncoding;
    other->m_stringEncodingName = m_stringEncodingName;
    // When the method differs from the one already in the copy, the setter also turns persistent
    // connections off for POST and PUT.
    other->setRequestMethod(requestMethod());
    return other;
}

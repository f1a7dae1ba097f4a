#pragma once
// A POST request filled with named text fields and file parts, which builds
// its own body: URL-encoded ("a=1&b=x%20y") or "multipart/form-data". File
// parts given by path are streamed from disk, never read into memory whole.
#include "modules/NimbHTTPRequest/NimbHTTPRequest.h"

#include <QStringEncoder>

enum NimbPostFormat {
    NimbMultipartFormDataPostFormat = 0,
    NimbURLEncodedPostFormat = 1,
};

class NimbFormDataRequest : public NimbHTTPRequest {
public:
    using Ptr = std::shared_ptr<NimbFormDataRequest>;

    struct Field {
        QString key;
        QString value;
    };
    struct FilePart {
        QString key;
        QString fileName;
        QString contentType;
        QByteArray data;  // the bytes, when no path is given
        QString filePath; // a file streamed from disk
    };

    explicit NimbFormDataRequest(const QUrl& url);
    static Ptr requestWithURL(const QUrl& url);

    // A text field; several fields may share a key; an empty key adds nothing.
    void addPostValue(const QVariant& value, const QString& key);
    // Replaces every field of that key by this one, at the end of the list.
    void setPostValue(const QVariant& value, const QString& key);

    // A file sent from disk; the name defaults to the file's own name and the
    // type to the one its extension gives. A path that is no file fails the
    // request at once (code 6, "No file exists at %1").
    void addFile(const QString& path, const QString& key);
    void addFile(const QString& path, const QString& fileName, const QString& contentType, const QString& key);
    void setFile(const QString& path, const QString& key);
    void setFile(const QString& path, const QString& fileName, const QString& contentType, const QString& key);
    // Bytes sent as a file (named "file" unless given; type
    // "application/octet-stream" unless given).
    void addData(const QByteArray& data, const QString& key);
    void addData(const QByteArray& data, const QString& fileName, const QString& contentType, const QString& key);
    void setData(const QByteArray& data, const QString& key);
    void setData(const QByteArray& data, const QString& fileName, const QString& contentType, const QString& key);

    const QList<Field>& postData() const { return m_postData; }
    const QList<FilePart>& fileData() const { return m_fileData; }
    int postFormat() const { return m_postFormat; }
    void setPostFormat(int format) { m_postFormat = format; }
    QStringConverter::Encoding stringEncoding() const { return m_stringEncoding; }
    void setStringEncoding(QStringConverter::Encoding encoding)
    {
        m_stringEncoding = encoding;
        m_stringEncodingName.clear();
    }
    // An encoding by its name ("GB18030"), for those the enumeration lacks;
    // an unknown name leaves the encoding as it was.
    void setStringEncodingName(const QByteArray& name);

    void buildPostBody() override;
    NimbHTTPRequest::Ptr copy() const override;

    // The text percent-escaped in the request's encoding: only letters,
    // digits, "-", "." and "_" stay as they are.
    QString encodeURL(const QString& text) const;

protected:
    void buildMultipartFormDataPostBody();
    void buildURLEncodedPostBody();
    void appendPostString(const QString& text);

private:
    QString charsetName() const;
    QByteArray encoded(const QString& text) const;
    QStringEncoder encoder() const;

    int m_postFormat = NimbURLEncodedPostFormat;
    QStringConverter::Encoding m_stringEncoding = QStringConverter::Utf8;
    QByteArray m_stringEncodingName; // when set, used instead of m_stringEncoding
    bool m_haveFields = false; // a field or part was ever added
    QList<Field> m_postData;
    QList<FilePart> m_fileData;
};

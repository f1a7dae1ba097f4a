/*
 * Moves upload records between the service's key names and the record's fields. A record made for
 * a passport is signed once; entries from the service are then laid over it, and the local path
 * and part address kept under its vid are looked up through PostFileManager. The conversion back
 * writes the same keys, so that a listed video can be cached and read again, but leaves out the
 * signature, the local addresses and lastModified. Clearing empties a record after its upload and
 * keeps its passport and signature.
 */
#include "modules/AutomaticalUpload/AutomaticalUpload/UploadVideo/PostMediaItem.h"

#include "modules/AutomaticalUpload/AutomaticalUpload/UploadVideo/PostFileManager.h"
#include "modules/AutomaticalUpload/AutomaticalUpload/UploadVideo/UploadServiceSupport.h"

#include <QUrl>

namespace {

// The text form of a value that may come as a number or a text.
QString postMediaItemText(const QVariantMap& entry, const char* key)
{
    const QVariant value = entry.value(QString::fromLatin1(key));
    if (!value.isValid() || value.isNull())
        return {};
    return value.toString();
}

// A JSON null counts as absent, so it never overwrites a field.
bool postMediaItemHas(const QVariantMap& entry, const char* key)
{
    const QVariant value = entry.value(QString::fromLatin1(key));
    return value.isValid() && !value.isNull();
}

} // namespace

PostMediaItem::PostMediaItem(const QString& passport)
{
    loadPostMediaItemWithPassport(passport);
}

void PostMediaItem::loadPostMediaItemWithPassport(const QString& newPassport)
{
    typeID = QStringLiteral("8");
    passport = newPassport;
    time = UploadServiceSupport::timeZoneOffsetText();
    // The signature covers the time text, so time has to be set first and the two must change
    // together.
    sigMD5 = UploadServiceSupport::signature(passport, time);
    agreePostProtocol = true;
}

// Overlays the entry on the record: a key that is absent or null leaves its field as it was.
void PostMediaItem::updateWithDictionary(const QVariantMap& entry)
{
    if (postMediaItemHas(entry, "cutCoverURL"))
        imageUrlString = postMediaItemText(entry, "cutCoverURL");
    if (postMediaItemHas(entry, "plevel"))
        privacyLevel = entry.value(QStringLiteral("plevel")).toInt();
    if (postMediaItemHas(entry, "categoriesId"))
        categoryID = postMediaItemText(entry, "categoriesId");
    // Escaped here and unescaped in convertToDictionary: "A B" is held as "A%20B" and written out
    // as "A B".
    if (postMediaItemHas(entry, "authorName"))
        userName = QString::fromLatin1(QUrl::toPercentEncoding(postMediaItemText(entry, "authorName")));
    if (postMediaItemHas(entry, "videoSize"))
        videoSize = entry.value(QStringLiteral("videoSize")).toULongLong();
    if (postMediaItemHas(entry, "introduction"))
        description = postMediaItemText(entry, "introduction");
    if (postMediaItemHas(entry, "userId"))
        userid = postMediaItemText(entry, "userId");
    if (postMediaItemHas(entry, "title"))
        name = postMediaItemText(entry, "title");
    if (postMediaItemHas(entry, "videoType"))
        videoType = entry.value(QStringLiteral("videoType")).toInt();
    if (postMediaItemHas(entry, "videoLength"))
        videoLength = entry.value(QStringLiteral("videoLength")).toUInt();
    if (postMediaItemHas(entry, "id"))
        vid = postMediaItemText(entry, "id");
    if (postMediaItemHas(entry, "coverIndex"))
        coverIndex = postMediaItemText(entry, "coverIndex");
    if (postMediaItemHas(entry, "status"))
        videoStatus = postMediaItemText(entry, "status");
    if (postMediaItemHas(entry, "lastModified"))
        lastModified = postMediaItemText(entry, "lastModified");
    if (postMediaItemHas(entry, "tag"))
        tag = postMediaItemText(entry, "tag");
    // Runs after "id" is read, since both lookups go by vid; their results replace whatever the
    // record held.
    if (!vid.isEmpty()) {
        mediaPath = PostFileManager::getMediaPathWithVid(vid);
        mediaPostUrlString = PostFileManager::getPostMediaUrlStringWithVid(vid);
    }
    playUrlString = UploadServiceSupport::serviceBase() + QStringLiteral("/ipad/%1.m3u8").arg(vid);
}

QVariantMap PostMediaItem::convertToDictionary() const
{
    QVariantMap out;
    // Null texts are left out, while empty but non-null ones are written.
    const auto putText = [&](const char* key, const QString& value) {
        if (!value.isNull())
            out.insert(QString::fromLatin1(key), value);
    };
    putText("cutCoverURL", imageUrlString);
    out.insert(QStringLiteral("plevel"), privacyLevel);
    putText("categoriesId", categoryID);
    // Without unescaping, a cached "A%20B" would be escaped again on reading and become "A%2520B".
    if (!userName.isNull())
        out.insert(QStringLiteral("authorName"), QUrl::fromPercentEncoding(userName.toLatin1()));
    out.insert(QStringLiteral("videoSize"), qulonglong(videoSize));
    putText("introduction", description);
    putText("userId", userid);
    putText("title", name);
    out.insert(QStringLiteral("videoType"), videoType);
    out.insert(QStringLiteral("videoLength"), videoLength);
    putText("id", vid);
    putText("coverIndex", coverIndex);
    putText("status", videoStatus);
    putText("tag", tag);
    return out;
}

void PostMediaItem::clearPostMediaItem()
{
    videoType = 0;
    password.clear();
    mediaPath = QString();
    autoUrlString = QString();
    rep.reset();
    // With no vid, postMediaEnd sends no end request for this record.
    vid = QString();
    // These texts become empty rather than null, so convertToDictionary still writes them, unlike
    // the null vid.
    tag = QStringLiteral("");
    userName = QStringLiteral("");
    name = QStringLiteral("");
    description = QStringLiteral("");
    categoryID = QStringLiteral("");
    userid = QStringLiteral("");
    agreePostProtocol = true;
}

#pragma once
// The records the search results write when a result is chosen: the search
// record of a chosen result (type 1002) or of a page played on the web
// (type 1003), and the user-action record of a result with its ids.
#include "modules/DataCenter/DataCenter/VideoAlbum/VideoAlbum.h"

#include <QString>
#include <QVariantMap>

namespace SearchResultLogging {

struct ChosenResult {
    QString order{};
    QString key{};
    // Null keeps the record's default page.
    QString page{};
    QString domain{};
    QString rID{};
    QString urlID{};
};

void logChosenResult(const ChosenResult& chosen);
// The address is sent percent-encoded (UTF-8).
void logPlayedOnWeb(const QString& address);
// A user action on the album: the current passport, the memo, and the
// album's aid, video id and category code. The video id is the album's
// unless given; a memo text (a site id) goes with the record in place of
// a memo dictionary.
void logAlbumAction(int actionID, const QVariantMap& memo, const VideoAlbumPtr& album, const QString& vid = QString(),
                    const QString& memoText = QString());
// The album's ids as decimal texts (0 for none).
QString aidText(const VideoAlbumPtr& album);
QString vidText(const VideoAlbumPtr& album);

} // namespace SearchResultLogging

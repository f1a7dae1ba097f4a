#pragma once
// Complete GET addresses of the statistics that are not records: the watch
// statistic of a playback, the play-error report, the buffer statistic, the
// upgrade statistic and the random web page. Every inserted value is
// percent-encoded, so free text (titles) can neither break the address nor
// add fields.
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace LogUrlGenerator {

// Reads "cateid", "cateCode", "vid", "playlistid", "code", "logItem_onTime",
// "wt", "ct" and "st"; with a "cateCode" the address ends with it and the
// open-API key.
QString getUserWatchVideoUrl(const QVariantMap& dictionary);
QString getUserWatchVideoUrl(int type, int code, int videoPlayID, int videoAID, float onTime, int wt, int ct, int st);
// Error types by reason: 0 -> 3, 1 -> 4, 2 -> 5, 3 -> 6, 4 -> 2, else 0.
QString getVideoPlayErrFeedBackUrlWithErrorReason(int reason, const QString& videoTitle, int playID, int aid);
// Host by the parity of "vid": odd the first buffer host, else the second.
QString getVideoPlayBufferUrlWithDictionary(const QVariantMap& dictionary, bool videoBuffer);
QString getUpdatingStatisticUrl(const QString& currentVersion, const QString& currentPartner,
                                const QString& previousVersion, const QString& previousPartner);
QString getRandomWebUrl();
// The value's text when its integer value is above 0, else the empty text.
QString getBlankStringWhenValueIsZero(const QVariant& value);

// The buffer-statistics addresses ("…/dov.do?method=stat&") for odd and even
// video ids, and the mobile web host sent as "ref"; from the information file.
QString bufferStatisticsHost(bool oddVideoID);
QString mobileSiteHost();

} // namespace LogUrlGenerator

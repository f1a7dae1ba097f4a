/*
 * Turns each choice made in the search results into a fresh log item and hands it to the log
 * centre, keeping nothing between calls. Chosen results and web plays go out as search events,
 * album actions as user actions. The two id helpers take a null album, so an action can be logged
 * without one.
 */
#include "Class/Search/SearchResultLogging.h"

#include "modules/DataCenter/DataCenter/VideoAlbum/VideoInfo.h"
#include "modules/LogCenter/LogCenter+Browsing.h"
#include "modules/LogCenter/LogItem/DMLogItem.h"
#include "modules/LogCenter/LogItem/SearchLogItem.h"

#include <QUrl>

namespace SearchResultLogging {

QString aidText(const VideoAlbumPtr& album)
{
    return QString::number(album ? album->aid : 0);
}

QString vidText(const VideoAlbumPtr& album)
{
    // An album may come without its albumInfo; that gives "0" just as a null album does.
    return QString::number(album && album->albumInfo ? album->albumInfo->vid : 0);
}

void logChosenResult(const ChosenResult& chosen)
{
    auto item = std::make_shared<SearchLogItem>(int(SearchLogItem::TypeChooseResult));
    item->order = chosen.order;
    item->key = chosen.key;
    // The test is for null, not empty: an empty but non-null page still overwrites the default.
    if (!chosen.page.isNull())
        item->page = chosen.page;
    item->domain = chosen.domain;
    item->rID = chosen.rID;
    item->urlID = chosen.urlID;
    LogCenterSearchExtend::loggingSearchEventWithLogItem(item);
}

void logPlayedOnWeb(const QString& address)
{
    auto item = std::make_shared<SearchLogItem>(int(SearchLogItem::TypePlayOnWeb));
    item->url = QString::fromLatin1(QUrl::toPercentEncoding(address));
    LogCenterSearchExtend::loggingSearchEventWithLogItem(item);
}

void logAlbumAction(int actionID, const QVariantMap& memo, const VideoAlbumPtr& album, const QString& vid,
                    const QString& memoText)
{
    auto item = std::make_shared<DMUserActionLogItem>();
    item->actionID = QString::number(actionID);
    item->memoDictionary = memo;
    if (!memoText.isNull())
        item->memo = memoText;
    item->aid = aidText(album);
    // An empty but non-null vid is logged as given.
    item->vid = vid.isNull() ? vidText(album) : vid;
    item->catecode = album ? album->cateCode() : QString();
    LogCenterSearch::loggingSearchActionWithLogItem(item);
}

} // namespace SearchResultLogging

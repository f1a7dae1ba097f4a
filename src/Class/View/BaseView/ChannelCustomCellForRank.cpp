/*
 * Fills a table cell with one rank row and passes album data on to it. The constructor builds the
 * row and keeps it in a vector; updateRankVideoViews pairs row i with album i, and
 * clearVideoPosterView empties the rows without hiding them.
 */
#include "Class/View/BaseView/ChannelCustomCellForRank.h"

using namespace platform::ui;

ChannelCustomCellForRank::ChannelCustomCellForRank(TableViewCellStyle style, const QString& reuseIdentifier,
                                                   VideoPosterViewDelegate* parentViewCtrl)
    : TableViewCell(style, reuseIdentifier), m_parentViewController(parentViewCtrl)
{
    auto* row = new RankVideoView(Rect(0, -20, 1024, 200));
    row->setDelegate(parentViewCtrl);
    m_videoPosterViews.push_back(row);
    contentView()->addSubview(row);
}

void ChannelCustomCellForRank::updateRankVideoViews(const VideoAlbumList& albums, int indexNumber, int viewType)
{
    for (size_t i = 0; i < m_videoPosterViews.size(); ++i) {
        RankVideoView* row = m_videoPosterViews[i];
        // With the single row built above, albums[0] is what shows; an empty list blanks the row
        // and hides it.
        if (i < size_t(albums.size())) {
            row->setHidden(false);
            row->updateRankVideoViewInfo(albums[qsizetype(i)], indexNumber, viewType);
        } else {
            row->updateRankVideoViewInfo(nullptr, 0, 0);
            row->setHidden(true);
        }
    }
}

void ChannelCustomCellForRank::clearVideoPosterView()
{
    for (RankVideoView* row : m_videoPosterViews)
        row->updateRankVideoViewInfo(nullptr, 0, 0);
}

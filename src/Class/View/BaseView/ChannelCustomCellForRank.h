/*
 * Declares the cell together with read access to its rows and to the page that receives their
 * events.
 */
#pragma once
// The rank page's table row: one RankVideoView whose delegate is the page.
#include "Class/View/VideoViews/RankVideoView.h"
#include "platform/ui/TableViewCell.h"

#include <vector>

class ChannelCustomCellForRank : public platform::ui::TableViewCell {
    Q_OBJECT
public:
    ChannelCustomCellForRank(platform::ui::TableViewCellStyle style, const QString& reuseIdentifier,
                             VideoPosterViewDelegate* parentViewCtrl = nullptr);

    void updateRankVideoViews(const VideoAlbumList& albums, int indexNumber, int viewType);
    void clearVideoPosterView();

    VideoPosterViewDelegate* parentViewController() const { return m_parentViewController.get(); }
    const std::vector<RankVideoView*>& videoPosterViews() const { return m_videoPosterViews; }

private:
    // Guarded, so the getter yields null once the page is gone.
    platform::GuardedPtr<VideoPosterViewDelegate> m_parentViewController;
    // Plain pointers to views placed in the cell's content view; the vector does not delete them.
    std::vector<RankVideoView*> m_videoPosterViews;
};

#pragma once
// A contestant of the singing contest as the player uses it: the album and
// video of the song and whether the user has voted for the contestant. The
// contest page fills it; its detail board shows it below the video.
#include "platform/ui/View.h"

#include <memory>

class CVSingerItem {
public:
    int sid = 0;
    int vid = 0;
    int cid = 0;
    bool beenHaveWanted = false; // the user has voted for this contestant
};

using CVSingerItemPtr = std::shared_ptr<CVSingerItem>;

// The contestant's board below the video. The contest page's board
// subclasses it; this one is a plain dark strip.
class CVSingerDetailBoard : public platform::ui::View {
    Q_OBJECT
public:
    explicit CVSingerDetailBoard(const CVSingerItemPtr& item);
    virtual void resetContentWithSingerItem(const CVSingerItemPtr& item) { m_singerItem = item; }
    const CVSingerItemPtr& singerItem() const { return m_singerItem; }

private:
    CVSingerItemPtr m_singerItem;
};

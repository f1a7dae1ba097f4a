#pragma once
// What the root tab bar needs of a tab page: the channel it shows and its
// video type. Every tab page of the client is a base page that answers this;
// the home and download pages come from the client (the home page registers
// itself, the download page comes through the bar's neighbours), and where
// they do not (the tab bar's own tests) placeholder base pages stand for
// them, so that every channel has a page.
#include "modules/DataCenter/DataCenter/SupportItems/ChannelItem.h"
#include "platform/ui/ViewController.h"

class VideoPlayBasePage {
public:
    virtual ~VideoPlayBasePage() = default;
    virtual ChannelItemPtr channelItem() const = 0;
    virtual void setChannelItem(const ChannelItemPtr& item) = 0;
    virtual int videoType() const = 0;
    virtual void setVideoType(int type) = 0;
    // The page's tab was chosen again while the page shows: a page whose
    // load failed tries again, as its retry would.
    virtual void tabSelectedAgain() {}
};

// The tab page role of a controller, or null.
inline VideoPlayBasePage* asBasePage(platform::ui::ViewController* vc)
{
    return dynamic_cast<VideoPlayBasePage*>(vc);
}

// A plain base page: a dark page with the channel's name, used for the page
// classes the registry does not know yet.
class PlaceholderBasePage : public platform::ui::ViewController, public VideoPlayBasePage {
    Q_OBJECT
public:
    explicit PlaceholderBasePage(const QString& className);
    QString className() const { return m_className; }
    ChannelItemPtr channelItem() const override { return m_channelItem; }
    void setChannelItem(const ChannelItemPtr& item) override;
    int videoType() const override { return m_videoType; }
    void setVideoType(int type) override { m_videoType = type; }
    void viewDidLoad() override;

private:
    QString m_className;
    ChannelItemPtr m_channelItem;
    int m_videoType = 0;
};

// Registers placeholder pages under the tab page class names that have no
// factory yet.
void registerPlaceholderTabPages();

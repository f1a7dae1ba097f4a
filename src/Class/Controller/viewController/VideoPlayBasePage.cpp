#include "Class/Controller/viewController/VideoPlayBasePage.h"

#include "Class/Controller/viewController/BaseControl.h"

#include "platform/ui/Fonts.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewControllerRegistry.h"

using namespace platform::ui;

PlaceholderBasePage::PlaceholderBasePage(const QString& className) : m_className(className)
{
    setTitle(className);
}

void PlaceholderBasePage::setChannelItem(const ChannelItemPtr& item)
{
    m_channelItem = item;
    if (item)
        setTitle(item->channelName);
}

void PlaceholderBasePage::viewDidLoad()
{
    view()->setBackgroundColor(QColor(24, 26, 30));
    auto* label = new Label(Rect(0, 300, view()->bounds().width(), 40));
    label->setAutoresizingMask(AutoresizingFlexibleWidth);
    label->setTextAlignment(TextAlignment::Center);
    label->setFont(fonts::boldSystemFont(24));
    label->setTextColor(QColor(120, 124, 130));
    label->setBackgroundColor(Qt::transparent);
    label->setText(title());
    view()->addSubview(label);
}

void registerPlaceholderTabPages()
{
    // The channel pages of both layouts are plain lists of their channel
    // until the browsing pages register their own classes.
    registerBaseControlTabPages();
    for (const char* name : {"HomeViewController", "LiveTVViewController", "RankVideoViewController",
                             "HLayoutVideoViewController", "VLayoutVideoViewController", "DownloadViewController"}) {
        const QString className = QString::fromLatin1(name);
        registry::registerClassIfAbsent(className, [className] { return new PlaceholderBasePage(className); });
    }
}

#include "Class/Controller/viewController/VideoPlayBasePage.h"

#include "Class/Controller/viewController/BaseControl.h"
#include "Class/Controller/viewController/HLayoutVideoViewController.h"
#include "Class/Controller/viewController/LiveTVViewController.h"
#include "Class/Controller/viewController/RankVideoViewController.h"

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
    // A null item clears the held channel but leaves the last title standing.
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
    // The text is taken once, so the channel has to be set before the view loads for its name to
    // show here.
    label->setText(title());
    view()->addSubview(label);
}

void registerPlaceholderTabPages()
{
    // The channel pages of both layouts, the rank page and live TV are
    // built here; the home and download pages register themselves.
    registerBaseControlTabPages();
    registerChannelLayoutTabPages();
    RankVideoViewController::registerTabPage();
    LiveTVViewController::registerTabPage();
    for (const char* name : {"HomeViewController", "DownloadViewController"}) {
        const QString className = QString::fromLatin1(name);
        // The name is captured by value because the factory runs after the loop's string is gone.
        registry::registerClassIfAbsent(className, [className] { return new PlaceholderBasePage(className); });
    }
}

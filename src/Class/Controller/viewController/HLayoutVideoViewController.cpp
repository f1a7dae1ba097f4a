/*
 * Clears the list's background when the page loads, passes category reloads on to the filter
 * refresh, and puts both layouts in the view controller registry under the names of their classes.
 */
#include "Class/Controller/viewController/HLayoutVideoViewController.h"

#include "platform/ui/TableView.h"
#include "platform/ui/ViewControllerRegistry.h"

using namespace platform::ui;

void ChannelLayoutVideoViewController::viewDidLoad()
{
    BaseControl::viewDidLoad();
    // tableView() may return null; the styling is then skipped.
    if (TableView* table = tableView()) {
        table->setBackgroundColor(Qt::transparent);
        table->setBackgroundView(nullptr);
        table->setOpaque(true);
    }
}

void ChannelLayoutVideoViewController::reLoadCategoriesData()
{
    refreshChannelFiltersWhenMissing();
}

void registerChannelLayoutTabPages()
{
    registry::registerClass(QStringLiteral("HLayoutVideoViewController"), [] { return new HLayoutVideoViewController(); });
    registry::registerClass(QStringLiteral("VLayoutVideoViewController"), [] { return new VLayoutVideoViewController(); });
}

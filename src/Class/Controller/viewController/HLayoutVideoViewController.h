#pragma once
// The tab pages of ordinary channels, one for each layout of the channel
// list: horizontal posters five to a row, or vertical posters six to a row.
// The list base does the work; the pages answer its hooks, ask the channel
// manager for filters the channel does not have yet, and pull to refresh.
// Main thread only.
#include "Class/Controller/viewController/BaseControl.h"

// Common answers of both layouts.
class ChannelLayoutVideoViewController : public BaseControl {
    Q_OBJECT
public:
    bool needsHeaderRefreshView() const override { return true; }
    void viewDidLoad() override;
    // While the channel has no filters and none were applied yet, asks the
    // channel manager to refresh the channel; the filters' arrival rebuilds
    // the panels and reloads the list.
    void reLoadCategoriesData() override;
};

class HLayoutVideoViewController : public ChannelLayoutVideoViewController {
    Q_OBJECT
public:
    int getColumnCountPerRow() const override { return 5; }
    bool isVerticalPosterViewMode() const override { return false; }
};

class VLayoutVideoViewController : public ChannelLayoutVideoViewController {
    Q_OBJECT
public:
    bool isVerticalPosterViewMode() const override { return true; }
};

// Registers both layouts under their class names for the tab bar.
void registerChannelLayoutTabPages();

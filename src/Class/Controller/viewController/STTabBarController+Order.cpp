// The saved arrangement of the bar and the box: defaults, repairs against
// the channel list, the conversion of an older bar layout, and the items the
// icons are built from.
#include "Class/Controller/viewController/STTabBarController.h"

#include "modules/DataCenter/DataManager/ChannelDataManager.h"

namespace {
bool isReserved(int code)
{
    return code == STTabBarController::kMoreCode || code == STTabBarController::kRankCode
           || code == STTabBarController::kDownloadCode;
}

// Drops from `saved` every code that neither the channels nor `keep` know;
// answers whether anything was dropped.
bool dropUnknown(TabBarOrder& saved, const TabBarOrder& codes, bool keepReserved)
{
    TabBarOrder dropped;
    for (int code : saved)
        if (!codes.contains(code) && !(keepReserved && isReserved(code)) && !dropped.contains(code))
            dropped.append(code);
    for (int code : dropped)
        saved.removeAll(code);
    return !dropped.isEmpty();
}
} // namespace

TabBarItem STTabBarController::makeItem(int tag, int code) const
{
    TabBarItem item;
    item.tag = tag;
    item.cateCode = code;
    // Built icons take all four normal and big images from the white normal file.
    const platform::ui::Image normal = _getImageFromPath(_getWhiteNormalImageFile(code));
    item.gray_normal = item.white_normal = item.white_big = item.gray_big = normal;
    item.highlight = _getImageFromPath(_getHighlightImageFile(code));
    return item;
}

// Whether an icon of this code would have a page. A channel without one gets
// no icon, so that the tags of the icons after it still match their pages.
static bool codeHasPage(const STTabBarController& bar, int code)
{
    switch (code) {
    case STTabBarController::kHomeCode:
    case STTabBarController::kLiveCode:
    case STTabBarController::kRankCode:
    case STTabBarController::kDownloadCode:
    case STTabBarController::kMoreCode:  // no page, but it takes no tag of its own
        return true;
    default: {
        const ChannelItemPtr c = bar.getChannelItem(code);
        const int layout = c ? c->channelLayout.toInt() : 0;
        return layout == 1 || layout == 2;
    }
    }
}

std::vector<TabBarItem> STTabBarController::_getInitInViewItems()
{
    m_inViewSavedOrder = customItemDef::getOnTabBarItems().value_or(TabBarOrder());
    const ChannelList channels = channelList();
    if (!m_inViewSavedOrder.isEmpty()) {
        updateOnTabBarItemsFromChannelList();
    } else {
        TabBarOrder order;
        ChannelList rest = channels;
        for (int i = 0; i < rest.size(); ++i)
            if (rest[i] && rest[i]->channelID.toInt() == kHomeCode) {
                order.append(kHomeCode);
                rest.removeAt(i);
                break;
            }
        for (int i = 0; i < rest.size() && i < 4; ++i)
            order.append(rest[i]->channelID.toInt());
        if (channels.size() >= 6)
            order.append(kMoreCode);
        order.append(kRankCode);
        order.append(kDownloadCode);
        customItemDef::saveOnTabBarItems(order);
    }
    m_inViewSavedOrder = customItemDef::getOnTabBarItems().value_or(TabBarOrder());
    TabBarOrder built;
    std::vector<TabBarItem> items;
    int tag = kBaseTag;
    for (int code : std::as_const(m_inViewSavedOrder)) {
        if (!codeHasPage(*this, code))
            continue;
        built.append(code);
        items.push_back(makeItem(tag, code));
        if (code != kMoreCode)
            ++tag;
    }
    m_inViewSavedOrder = built;
    return items;
}

int STTabBarController::getInViewItemsMaxTag() const
{
    for (_customImgView* v : m_inViewArray)
        if (v->cateCode() == kDownloadCode)
            return v->tag();
    return 0;
}

std::vector<TabBarItem> STTabBarController::_getInitOutViewItems()
{
    m_outViewSavedOrder = customItemDef::getOutsideTabBarItems().value_or(TabBarOrder());
    const ChannelList channels = channelList();
    if (channels.size() <= 5)
        return {};
    if (!m_outViewSavedOrder.isEmpty()) {
        updateOutsideTabBarItemsFromChannelList();
    } else {
        TabBarOrder order;
        for (int code : getAllChannelCateCode(channels))
            if (!m_inViewSavedOrder.contains(code))
                order.append(code);
        customItemDef::saveOutsideTabBarItems(order);
    }
    m_outViewSavedOrder = customItemDef::getOutsideTabBarItems().value_or(TabBarOrder());
    TabBarOrder built;
    std::vector<TabBarItem> items;
    const int maxTag = getInViewItemsMaxTag();
    for (int code : std::as_const(m_outViewSavedOrder)) {
        if (!codeHasPage(*this, code) || code == kMoreCode)
            continue;
        items.push_back(makeItem(maxTag + 1 + built.size(), code));
        built.append(code);
    }
    m_outViewSavedOrder = built;
    return items;
}

TabBarOrder STTabBarController::getAllChannelCateCode(const ChannelList& channels)
{
    TabBarOrder codes;
    for (const ChannelItemPtr& c : channels)
        if (c)
            codes.append(c->channelID.toInt());
    return codes;
}

namespace {
// Drops the saved codes no channel has (keeping the reserved codes on the
// bar); the file is written only when something was dropped. An empty list
// repairs nothing: it would drop every code.
void repairSaved(std::optional<TabBarOrder> (*load)(), void (*save)(const std::optional<TabBarOrder>&),
                 const ChannelList& channels, bool keepReserved)
{
    if (channels.isEmpty())
        return;
    TabBarOrder saved = load().value_or(TabBarOrder());
    if (dropUnknown(saved, STTabBarController::getAllChannelCateCode(channels), keepReserved))
        save(saved);
}
} // namespace

// The bar shows the More icon exactly when box icons are built, that is with
// more than five channels. A list that shrinks to five or fewer would leave a
// More icon that opens nothing and channels that no icon reaches: those
// channels come onto the bar, in front of rank, and More goes. A list that
// grows past five gives the bar its More icon back, so the new channels that
// go to the box can be reached.
static void matchMoreToTheBox(const ChannelList& channels)
{
    if (channels.isEmpty())
        return;
    TabBarOrder bar = customItemDef::getOnTabBarItems().value_or(TabBarOrder());
    if (bar.isEmpty())
        return;
    const auto insertAt = [&bar] {
        const qsizetype rank = bar.indexOf(STTabBarController::kRankCode);
        if (rank >= 0)
            return rank;
        const qsizetype downloads = bar.indexOf(STTabBarController::kDownloadCode);
        return downloads >= 0 ? downloads : bar.size();
    };
    if (channels.size() > 5) {
        if (bar.contains(STTabBarController::kMoreCode))
            return;
        bar.insert(insertAt(), STTabBarController::kMoreCode);
        customItemDef::saveOnTabBarItems(bar);
        return;
    }
    TabBarOrder box = customItemDef::getOutsideTabBarItems().value_or(TabBarOrder());
    bool changed = bar.removeAll(STTabBarController::kMoreCode) > 0;
    for (int code : STTabBarController::getAllChannelCateCode(channels)) {
        if (bar.contains(code))
            continue;
        bar.insert(insertAt(), code);
        box.removeAll(code);
        changed = true;
    }
    if (!changed)
        return;
    customItemDef::saveOnTabBarItems(bar);
    customItemDef::saveOutsideTabBarItems(box);
}

void STTabBarController::updateOnTabBarItems(const ChannelList& channels)
{
    repairSaved(customItemDef::getOnTabBarItems, customItemDef::saveOnTabBarItems, channels, true);
    matchMoreToTheBox(channels);
}

void STTabBarController::removeNonExistOutsideTabBarItems(const ChannelList& channels)
{
    repairSaved(customItemDef::getOutsideTabBarItems, customItemDef::saveOutsideTabBarItems, channels, false);
}

void STTabBarController::addNewOutsideTabBarItems(const ChannelList& channels)
{
    if (channels.isEmpty())
        return;
    TabBarOrder codes = getAllChannelCateCode(channels);
    const TabBarOrder bar = customItemDef::getOnTabBarItems().value_or(TabBarOrder());
    for (int code : bar)
        codes.removeAll(code);
    TabBarOrder box = customItemDef::getOutsideTabBarItems().value_or(TabBarOrder());
    for (int code : std::as_const(codes))
        if (!box.contains(code))
            box.append(code);
    customItemDef::saveOutsideTabBarItems(box);
}

void STTabBarController::updateOnTabBarItemsFromChannelList()
{
    updateOnTabBarItems(channelList());
}

void STTabBarController::updateOutsideTabBarItemsFromChannelList()
{
    const ChannelList channels = channelList();
    removeNonExistOutsideTabBarItems(channels);
    addNewOutsideTabBarItems(channels);
}

void STTabBarController::updateTabBarItemsForUpgrading()
{
    TabBarOrder bar = customItemDef::getOnTabBarItems().value_or(TabBarOrder());
    if (bar.isEmpty() || bar.last() == kDownloadCode)
        return;
    int found = -1;
    for (int i = 0; i < bar.size(); ++i)
        if (bar[i] == kRankCode || bar[i] == kMoreCode) {
            found = i;
            break;
        }
    if (found < 0)
        return;
    if (bar[found] == kRankCode)
        bar[found] = kMoreCode;
    if (bar.size() >= 9 && found >= 2) {
        TabBarOrder box = customItemDef::getOutsideTabBarItems().value_or(TabBarOrder());
        box.append(bar[found - 1]);
        customItemDef::saveOutsideTabBarItems(box);
        bar.removeAt(found - 1);
        --found;
    }
    // The converted bar keeps its More entry in front of rank and downloads.
    bar = bar.mid(0, found + 1);
    bar.append(kRankCode);
    bar.append(kDownloadCode);
    customItemDef::saveOnTabBarItems(bar);
}

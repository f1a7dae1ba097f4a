#include "Class/Controller/viewController/ChannelSuggestionView.h"

namespace {
ChannelSuggestionView::Maker g_maker;
ActivityZoneAction* g_action = nullptr;
} // namespace

ChannelSuggestionView* ChannelSuggestionView::make(const platform::ui::Rect& frame)
{
    return g_maker ? g_maker(frame) : nullptr;
}

void ChannelSuggestionView::setMaker(Maker maker)
{
    g_maker = std::move(maker);
}

ActivityZoneAction* ActivityZoneAction::shared() { return g_action; }
void ActivityZoneAction::setShared(ActivityZoneAction* action) { g_action = action; }

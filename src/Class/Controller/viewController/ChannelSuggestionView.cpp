#include "Class/Controller/viewController/ChannelSuggestionView.h"

ChannelSuggestionView* ChannelSuggestionView::make(const platform::ui::Rect& frame)
{
    return platform::service<ChannelSuggestionViewMaker>()->make(frame);
}

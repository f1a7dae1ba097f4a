#pragma once
// What the paged list asks of neighbours built with the browsing pages: the
// strip of suggested videos shown above a channel's list, and the action
// runner for albums that carry an action address (ActivityZoneAction,
// Class/Utility/ActivityZoneAction.h). Each has a process-wide
// maker or instance that the owning subsystem installs; with none installed
// the list shows no strip and runs no action. Main thread only.
#include "Class/Utility/ActivityZoneAction.h"
#include "modules/DataCenter/DataCenter/VideoAlbum/VideoAlbum.h"
#include "platform/foundation/Services.h"
#include "platform/foundation/Guard.h"
#include "platform/ui/View.h"

#include <functional>

// Receives taps on the strip.
class ChannelSuggestionViewDelegate : public virtual platform::Guarded {
public:
    virtual ~ChannelSuggestionViewDelegate() = default;
    // A suggested video was tapped (enter source "1000020001").
    virtual void didClickCateVideoItem(const VideoAlbumPtr& album, const QString& enterSource) = 0;
    virtual void didClickSuggestionRetryBt() = 0;
};

// The paged strip of suggested videos, 1024 x 232.
class ChannelSuggestionView : public platform::ui::View {
    Q_OBJECT
public:
    using View::View;
    // The delegate is not owned.
    virtual void setDelegate(ChannelSuggestionViewDelegate* delegate) = 0;
    // Stores the videos and the failed flag and redraws: no videos and not
    // failed is the loading state, no videos and failed the retry state.
    virtual void reloadWithSuggestionsVideos(const VideoAlbumList& videos, bool isLoadingFailed) = 0;
    virtual VideoAlbumList suggestionsVideos() const = 0;

    // Makes a strip through the services root's maker; null while none is installed.
    static ChannelSuggestionView* make(const platform::ui::Rect& frame);
};

// Makes the strip (a slot of the services root); the default makes none.
class ChannelSuggestionViewMaker {
public:
    virtual ~ChannelSuggestionViewMaker() = default;
    virtual ChannelSuggestionView* make(const platform::ui::Rect& frame)
    {
        Q_UNUSED(frame);
        return nullptr;
    }
};

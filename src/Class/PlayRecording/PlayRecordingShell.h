#pragma once
// What the play-history screens ask of the application beyond the personal
// centre's shell (passport, login overlay, the root tab bar's view): the page
// the root tab bar shows, from which a record opens its detail page or the
// player. A slot of the services root; the default has no page, so a record
// opens nothing. Main thread only.
#include "platform/foundation/Services.h"

class VideoPlayBaseController;

class PlayRecordingShell {
public:
    virtual ~PlayRecordingShell() = default;
    // The root tab bar controller's selected page, or none.
    virtual VideoPlayBaseController* selectedPage() { return nullptr; }
};

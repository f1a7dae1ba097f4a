#pragma once
// What the tablet control panel asks of the tablet player controller beyond
// the shared controller's operations: arranging the overlay's boards for a
// layout style, and the pause advert board. The tablet controller adopts it;
// with a controller that does not, the panel skips these calls.
//
// Main thread only.
class QMPlayerControlPanelHost {
public:
    virtual ~QMPlayerControlPanelHost() = default;
    // 0 the normal layout (closes the settings board), 1 with the settings board.
    virtual void layoutWidgetsForStyle(int style) = 0;
    virtual void showPauseAdvertBoard(bool show) = 0;
};

#pragma once
// Lists what a person could tap on the main screen now, in the UI kit's log,
// for a program driven from outside (the display journeys tap each one on
// a real display). Each line names a control, where its tap lands and what
// it shows; the pages shown and the panels over them come first:
//
//     debug nimb.ui: shown page HomeViewController
//     debug nimb.ui: shown panel platform::ui::AlertView
//     debug nimb.ui: control button QVHeaderButton at 970,45 in 940,25 60x40 "空间"
//     debug nimb.ui: controls listed 37
//
// Controls: the kit's controls that are enabled (buttons, fields, switches,
// sliders, page controls), table cells, views with a tap recognizer, and the
// application's own views hit where they show (those that take touches
// themselves: posters, tiles). Each only where a tap reaches it: shown, on
// the screen, not covered at the point given. Quiet, and costing nothing,
// while the category's debug lines are off.
namespace platform::ui {

class Screen;

namespace controlsreport {

// Writes the list now for the main screen (or `screen`).
void report(Screen* screen = nullptr);
// From now on SIGUSR1 asks for report(), which runs on the main thread at
// its next pass. Called by the main thread once the application exists.
void listenForSignal();

} // namespace controlsreport
} // namespace platform::ui

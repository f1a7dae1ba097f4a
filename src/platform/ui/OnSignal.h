#pragma once
// Work a program driving the client from outside asks for by a signal (the
// display journeys, a benchmark): the work runs on the main thread at its
// next pass after the signal lands. Main thread only; once the application
// exists.
#include <functional>

namespace platform::ui {

// From now on the signal `signo` runs `work`; a later call for the same
// signal replaces it.
void runOnSignal(int signo, std::function<void()> work);

// Paints every screen whole when SIGUSR2 lands: a program that drives the
// client compares the screen before with the screen after, and finds what a
// paint of only the changed areas left behind. Once the main screen has
// painted, the kit's log says "painted whole <n>" (n counting the asks).
void paintWholeOnSignal();

} // namespace platform::ui

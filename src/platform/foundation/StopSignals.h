#pragma once
// SIGTERM and SIGINT ask the program to quit. The handler does nothing but
// what is safe in a signal handler: it counts the signal and makes a wake
// descriptor readable. The main thread watches that descriptor and quits
// the application's event loops from its own loop, so the program ends
// through its normal shutdown order. A second signal while that shutdown
// runs ends the process at once, with the signal's own status.
//
// A program that inherits SIGINT ignored (started in the background by a
// shell) keeps ignoring it, as shells expect; SIGTERM is always caught.
//
// Thread: install and quitApplicationOnStop are called by the main thread;
// the signal may land on any thread.
namespace platform::stopsignals {

// Catches the signals. Called first thing in main, before other threads
// start and before the application exists: a signal that comes before the
// application is made is not lost.
void install();
// Whether a stop signal came (also one the main thread has not seen yet).
bool requested();
// Once the application exists: the first signal ends its event loops, from
// the main thread. A signal that came before is acted on at the next pass
// of the event loop.
void quitApplicationOnStop();

} // namespace platform::stopsignals

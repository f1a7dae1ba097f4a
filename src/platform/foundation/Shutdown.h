#pragma once
// The fixed order in which the program's loops and services stop: at
// application exit and, in tests, after each test.
//
// A service that owns a worker thread registers a step once; the steps run
// in ascending stage, and within a stage in reverse order of registration.
// A step stops and joins its thread (and may drop what it holds); the
// service starts again on its next use, so running the steps is not final.
#include <functional>

namespace platform::shutdown {

// Stages, earliest first. Engines post to queues, queues run requests, and
// requests run on the network loop, so they stop in that order.
enum Stage {
    Engines = 100,    // players, proxies, statistics and other engines
    Queues = 200,     // operation queues and the queues of requests
    Network = 300,    // the HTTP client's request thread
    Services = 400,   // singletons and shared services reset
};

using StepId = int;

// Registers a step; callable from any thread.
StepId addStep(int stage, const char* name, std::function<void()> step);
void removeStep(StepId id);
// Runs every step in order; main thread only. The program's main runs it
// before it returns (while the application and every static object still
// exist), and the tests' main after each test and at the end.
// `lastStage` ends the run early (after that stage).
void runAll(int lastStage = Services);

// A step that stops waiting for work it cannot end (a library call that may
// take minutes) leaves that work behind on its thread and says so here,
// naming it. Callable from any thread.
void leaveBehind(const char* what);
bool workLeftBehind();
// The end of a program's main, after runAll: when work was left behind, the
// process ends here at once with `code` (standard output and error flushed),
// without destroying its static objects, which that work may still reach.
// Otherwise it returns and main returns `code`.
void endProcessIfWorkLeftBehind(int code);
// What a static object does as it goes that must not be lost when the
// process ends without destroying them (the settings written to disk):
// endProcessIfWorkLeftBehind and endProcess run these first, latest
// registered first, on the main thread. Callable from any thread.
void addStepBeforeEndingEarly(std::function<void()> step);
// Ends the process at once with `code` after those steps, standard output
// and error flushed, without destroying the application object, the static
// objects or the libraries: for a main that has run every step already.
[[noreturn]] void endProcess(int code);

} // namespace platform::shutdown

/*
 * Holds the registered shutdown steps and runs them by stage, and also ends the process early.
 * Steps and early-end steps share one registry under one mutex; both runs copy their list under
 * that lock and call the copies outside it, so a step may use the registry itself. A step that
 * leaves work behind sets a flag that nothing here clears, and endProcessIfWorkLeftBehind later
 * reads it to choose between returning and endProcess.
 */
#include "platform/foundation/Shutdown.h"

#include "platform/foundation/Logging.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

namespace platform::shutdown {

namespace {

struct Step {
    StepId id;
    int stage;
    std::string name;
    std::function<void()> fn;
};

struct Registry {
    std::mutex mutex;
    std::vector<Step> steps;
    StepId nextId = 1;
    std::vector<std::function<void()>> beforeEndingEarly;
};

// Whether a step left work behind (see leaveBehind).
std::atomic<bool> g_workLeftBehind{false};

// Lives for the whole process: steps may still be run from the exit handler.
Registry& registry()
{
    static auto* r = new Registry;
    return *r;
}

} // namespace

StepId addStep(int stage, const char* name, std::function<void()> step)
{
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    const StepId id = r.nextId++;
    r.steps.push_back({id, stage, name ? name : "", std::move(step)});
    return id;
}

void removeStep(StepId id)
{
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    std::erase_if(r.steps, [id](const Step& s) { return s.id == id; });
}

void runAll(int lastStage)
{
    // This is a copy, so a step added during the run waits for the next one, and a step removed
    // during it still runs. The registry keeps its steps, so a later call runs them again.
    std::vector<Step> steps;
    {
        auto& r = registry();
        std::lock_guard lock(r.mutex);
        steps = r.steps;
    }
    // Ascending stage; later registrations first within a stage.
    std::stable_sort(steps.begin(), steps.end(), [](const Step& a, const Step& b) {
        // Ids grow with registration, so the higher id is the later step. Ids 1 (stage 400), 2 and
        // 3 (both stage 100) run as 3, 2, 1; with lastStage 200 only 3 and 2 run.
        return a.stage != b.stage ? a.stage < b.stage : a.id > b.id;
    });
    for (const Step& s : steps)
        if (s.stage <= lastStage)
            s.fn();
}

void leaveBehind(const char* what)
{
    g_workLeftBehind = true;
    qCWarning(lcFoundation).noquote() << "left behind at shutdown:" << (what ? what : "work");
}

bool workLeftBehind()
{
    return g_workLeftBehind;
}

void addStepBeforeEndingEarly(std::function<void()> step)
{
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.beforeEndingEarly.push_back(std::move(step));
}

void endProcessIfWorkLeftBehind(int code)
{
    if (g_workLeftBehind)
        endProcess(code);
}

void endProcess(int code)
{
    std::vector<std::function<void()>> steps;
    {
        auto& r = registry();
        std::lock_guard lock(r.mutex);
        steps = r.beforeEndingEarly;
    }
    for (auto step = steps.rbegin(); step != steps.rend(); ++step)
        (*step)();
    // _Exit runs no exit handlers and need not flush stdio, so buffered output is written out
    // first.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(code);
}

} // namespace platform::shutdown

#pragma once
// Every program a test process starts, and every process those start in
// turn, ends with the test process, however the test process ends: on a
// Ctrl-C, a crash, a time-out or a SIGKILL, where no destructor of the test
// runs and where a program in a process group of its own, or a daemon that
// left its parent (a service a session bus started on request, a helper
// that forked and made a session of its own), is reached by no signal.
//
// Each program is started with this process's mark in its environment, and
// passes it on to what it starts. The first mark asked for starts the
// reaper (the process-reaper program, in a session of its own so that a
// kill of this process's group or a terminal's signals miss it), which
// waits on a pipe that only this process holds open. Once this process has
// ended, the pipe closes and the reaper kills every process that carries
// the mark (read from /proc/<pid>/environ), until none is left.
//
// Free of Qt and of the test framework. The tests' starters of programs use
// it: ChildProcess (runProgram, startProgram), the stop tests' client runs
// and the journeys' driver. The benchmarks use it only through ChildProcess,
// where they make clips (MediaClips); the programs they start themselves
// with QProcess carry no mark.
#include <string>

namespace testing_support {

// The "NAME=value" entry that marks a program as one of this process's, to
// be put into the environment of every program it starts. The reaper is
// started by the first call (from any thread).
const std::string& ownProgramsMark();

} // namespace testing_support

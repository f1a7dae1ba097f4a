#pragma once
// Each journey's process apart: the journeys' main runs its own program
// again, with the same arguments, in a JourneyEnvironment of its own (a
// home with its desktop folders, a runtime folder, a session bus, a sound
// server and a discovery port), and answers with its exit status. The
// client runs inside the test program, so the program as a whole is what
// must not reach the caller's desktop or another journey's: what it plays,
// asks on a bus, writes under its home or broadcasts stays the journey's.
// A second client (Peer) is this program started again: it runs apart in an
// environment of its own in turn.
namespace journeys {

// Names the folder of the environment a process runs apart in.
inline constexpr const char* kJourneyApartVariable = "NIMB_JOURNEY_APART";

// Whether this process is the one run apart.
bool runsApart();
// Runs this program again apart; its exit status (1 when its environment
// could not be made, 128 + the signal when a signal ended it).
int runApart(int argc, char** argv);

} // namespace journeys

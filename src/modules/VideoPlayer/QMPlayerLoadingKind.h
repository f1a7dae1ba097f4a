#pragma once
// What the waiting view over the picture shows: nothing but the logo, the
// wait for the video, buffering, a tip, or the wait for a replay.
enum class QMPlayerLoadingKind { Idle = 0, WaitingForVideo = 1, Buffering = 2, Tip = 3, WaitingForReplay = 4 };

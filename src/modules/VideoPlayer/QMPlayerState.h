#pragma once
// Where the movie player stands: stopped (or exited), busy with a video
// (loading, playing or paused), or made and not yet given one.
enum class QMPlayerState { Stopped = 0, Active = 1, NotStarted = 2 };

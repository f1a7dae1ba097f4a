#pragma once
// Where the records made while logged out (play history, favourites) stand
// after a login: their upload to the account runs, they wait for one (or the
// last upload left some), or none wait.
enum class UserCenterSyncStatus { Uploading = 0, Waiting = 1, Done = 2 };

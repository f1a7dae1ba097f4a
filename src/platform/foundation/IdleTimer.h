#pragma once
// The device's idle timer: while it is disabled the screen does not dim or
// lock. On Linux this is a flag the shell can act on; tests read it.
namespace platform::idletimer {

void setDisabled(bool disabled);
bool isDisabled();

} // namespace platform::idletimer

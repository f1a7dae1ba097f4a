#include "platform/foundation/ThreadCheck.h"

#include <QtGlobal>

namespace platform {

void ThreadOwner::fail(const char* what)
{
    qFatal("%s was called off the thread that owns the object", what);
}

} // namespace platform

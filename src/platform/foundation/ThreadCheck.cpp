/*
 * Backs the thread checks: a failed check from ThreadOwner or checkMainThread ends in fail, where
 * qFatal logs the name of the call and aborts.
 */
#include "platform/foundation/ThreadCheck.h"

#include "platform/foundation/MainThread.h"

#include <QCoreApplication>
#include <QtGlobal>

namespace platform {

void ThreadOwner::fail(const char* what)
{
    qFatal("%s was called off the thread that owns the object", what);
}

void checkMainThread(const char* what)
{
#ifndef NIMB_NO_THREAD_CHECKS
    if (QCoreApplication::instance() && !mainthread::isMain())
        ThreadOwner::fail(what);
#else
    (void)what;
#endif
}

} // namespace platform

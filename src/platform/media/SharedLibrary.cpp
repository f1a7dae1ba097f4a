/*
 * Opens a library as the object is built and looks up functions by name, ending the process
 * through qFatal on either failure, so callers get neither a null handle nor a null address.
 */
#include "platform/media/SharedLibrary.h"

#include <QtGlobal>

#include <dlfcn.h>

#include <utility>

namespace platform::media {

SharedLibrary::SharedLibrary(std::string soname)
    : m_soname(std::move(soname)), m_handle(dlopen(m_soname.c_str(), RTLD_NOW | RTLD_LOCAL))
{
    if (!m_handle)
        qFatal("cannot load %s: %s", m_soname.c_str(), dlerror());
}

void* SharedLibrary::function(const char* name) const
{
    void* address = dlsym(m_handle, name);
    if (!address)
        qFatal("%s has no function %s", m_soname.c_str(), name);
    return address;
}

} // namespace platform::media

#pragma once
// A shared library opened on first use rather than at the start of the
// process. The player and FFmpeg libraries bring in some two hundred more
// libraries; a process that never plays or reads a video (most test
// processes, the sample service) no longer maps and relocates them all.
// The library stays open until the process ends.

#include <string>

namespace platform::media {

class SharedLibrary {
public:
    // Opens the library by its name with version (say "libmpv.so.2"). A
    // library that cannot be opened, like a missing function below, ends the
    // process with a message naming it: it is a dependency the client cannot
    // run without, as the dynamic linker would have said at the start.
    explicit SharedLibrary(std::string soname);
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    void* function(const char* name) const;

    // Typed lookup: `library.resolve<decltype(mpv_create)>("mpv_create")`.
    // The type is named in an unevaluated context, so the program holds no
    // reference to the library's symbol and links without the library
    // (whatever the compiler inlines).
    template <typename Function>
    Function* resolve(const char* name) const
    {
        return reinterpret_cast<Function*>(function(name));
    }

private:
    std::string m_soname;
    void* m_handle;
};

} // namespace platform::media

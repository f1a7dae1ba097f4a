// First header of both precompiled headers.
//
// libstdc++ 12's temporary buffer (behind std::stable_sort and friends)
// calls std::get_temporary_buffer, deprecated since C++17, and clang 19
// reports that call, which lies inside the library's own header, at every
// instantiation. Reading the library's algorithm and memory headers here
// with the warning off silences it at that one place: the diagnostic state
// belongs to the header's lines, so a deprecated call in our own code still
// warns.
#pragma once

#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wdeprecated-declarations"
#endif
#include <algorithm>
#include <memory>
#if defined(__clang__)
#pragma clang diagnostic pop
#endif

#pragma once
// libmpv's functions as the player calls them, taken from the library when
// the first player is made (see SharedLibrary.h). Private to this layer.
#include <mpv/client.h>
#include <mpv/render.h>

namespace platform::media {

#define NIMB_MPV_FUNCTIONS(X)                                                                                          \
    X(mpv_command_async)                                                                                               \
    X(mpv_command_ret)                                                                                                 \
    X(mpv_command_string)                                                                                              \
    X(mpv_create)                                                                                                      \
    X(mpv_error_string)                                                                                                \
    X(mpv_free)                                                                                                        \
    X(mpv_free_node_contents)                                                                                          \
    X(mpv_get_property)                                                                                                \
    X(mpv_initialize)                                                                                                  \
    X(mpv_observe_property)                                                                                            \
    X(mpv_render_context_create)                                                                                       \
    X(mpv_render_context_free)                                                                                         \
    X(mpv_render_context_render)                                                                                       \
    X(mpv_render_context_set_update_callback)                                                                          \
    X(mpv_render_context_update)                                                                                       \
    X(mpv_set_option_string)                                                                                           \
    X(mpv_set_property)                                                                                                \
    X(mpv_set_property_string)                                                                                         \
    X(mpv_set_wakeup_callback)                                                                                         \
    X(mpv_terminate_destroy)                                                                                           \
    X(mpv_wait_event)

struct MpvFunctions {
#define NIMB_MPV_MEMBER(name) decltype(&::name) name;
    NIMB_MPV_FUNCTIONS(NIMB_MPV_MEMBER)
#undef NIMB_MPV_MEMBER
};

// Loaded on the first call; thread-safe.
const MpvFunctions& libmpv();
// The same table, for a test that puts a function of its own in place of one
// of the library's (a handle's destroying made slow) before any player is
// made.
MpvFunctions& libmpvForReplacing();

} // namespace platform::media

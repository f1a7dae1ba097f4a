"""Which function draws which committed picture.

`MANIFEST` maps each file, by its path from the top of the repository, to
an `Entry`: the entry module that owns the picture and the call that draws
it (a function of no arguments giving a `paint.Picture`). Each entry module
lists its pictures in its `pictures()` function (files in resources/) and,
where it has any, `other_pictures()` (files elsewhere)."""
import functools
from collections import namedtuple

import account_page
import adverts
import browsing
import channel_icons
import contest
import detail_page
import detail_tools
import download_page
import downloads
import episode_lists
import guidance
import header_bar
import home
import info_comments
import login
import personal_centre
import play_history
import player_board
import player_controls
import player_side
import posters
import sample_posters
import search_results
import shell
import tab_bar
import uploads
import user_centre
import utility
import views
import web
import wireless_share

ENTRIES = (account_page, adverts, browsing, channel_icons, contest, detail_page, detail_tools, download_page, downloads, episode_lists, guidance, header_bar, home, info_comments, login, personal_centre, play_history, player_board,
           player_controls, player_side, posters, sample_posters, search_results, shell, tab_bar, uploads, user_centre, utility, views, web,
           wireless_share)
RESOURCES = "resources/"

Entry = namedtuple("Entry", "module draw")


def describe(draw):
    """The drawing function's name and its fixed arguments, for listings."""
    if isinstance(draw, functools.partial):
        args = [repr(a) if not callable(a) else getattr(a, "__name__", "function") for a in draw.args]
        args += ["%s=%r" % kv for kv in draw.keywords.items()]
        if draw.func.__module__ == "paint" and draw.func.__name__ == "draw" and len(draw.args) == 3:
            args[2] = "%d shapes" % len(draw.args[2])  # the shapes are tests, not readable values
        return "%s.%s(%s)" % (draw.func.__module__, draw.func.__name__, ", ".join(args))
    return "%s.%s()" % (draw.__module__, draw.__name__)


def _build():
    manifest = {}
    for module in ENTRIES:
        files = {RESOURCES + name: draw for name, draw in module.pictures().items()}
        if hasattr(module, "other_pictures"):
            files.update(module.other_pictures())
        for path, draw in files.items():
            if path in manifest:
                raise SystemExit("%s is drawn by both %s and %s" % (path, manifest[path].module.__name__,
                                                                    module.__name__))
            manifest[path] = Entry(module, draw)
    return manifest


MANIFEST = _build()

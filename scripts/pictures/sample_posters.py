"""The sample service's posters: for every album of its catalogue
(tools/sample-service/data/catalogue/albums.tsv) a wide and an upright
poster with the album's title, and the wide pictures of the home page's
focus items (the page writes their titles) and the logos of the sites
the search names as sources. Each album gets its own colours and scene from its number, so
no two neighbours look alike:

  data/pictures/album/<aid>-h.png     172 x 129
  data/pictures/album/<aid>-v.png     120 x 165
  data/pictures/focus/<n>.png         798 x 330  (the focus list's items, in order)
  data/pictures/site/<id>.png          70 x 22   (the search's source sites, with their names)
"""
import math
import os
from functools import partial

import text
from paint import circle, draw, rounded, shade

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
SERVICE_DATA = "tools/sample-service/data/"
CATALOGUE = SERVICE_DATA + "catalogue/albums.tsv"

# The home page's focus list (routes/homepage.cpp) has seven items.
FOCUS_COUNT = 7

# The sites the search names as sources (kSearchSites of routes/search.cpp).
SITES = [(1, "本站"), (11, "河流网"), (12, "桥梁视频"), (13, "灯塔"), (14, "云影"), (15, "松林"), (16, "石桥"),
         (17, "帆影"), (18, "月台")]

PALETTE = [(32, 88, 160), (168, 58, 44), (38, 126, 74), (118, 68, 158), (196, 136, 34), (22, 118, 128),
           (92, 96, 104), (150, 40, 90), (60, 120, 40), (180, 90, 30), (40, 70, 130), (130, 40, 40)]
WHITE = (255, 255, 255, 255)


def catalogue():
    """(aid, title) of every album, in the file's order."""
    albums = []
    with open(os.path.join(ROOT, CATALOGUE), encoding="utf-8") as f:
        for line in f:
            fields = line.rstrip("\n").split("\t")
            if line.startswith("#") or len(fields) != 14:
                continue
            albums.append((int(fields[0]), fields[6]))
    return albums


def scene(number, w, h):
    """A colour function: a sky in the album's colour, a disc (sun or moon),
    two rows of hills or of roofs and a darker band at the bottom for the title."""
    base = PALETTE[number % len(PALETTE)]
    hill = PALETTE[(number * 5 + 3) % len(PALETTE)]
    sun_x = w * (0.2 + 0.6 * ((number * 37) % 100) / 100.0)
    sun_y, sun_r = h * 0.28, min(w, h) * (0.1 + 0.05 * (number % 3))
    phase, wave = number * 0.7, 2 + number % 4
    band = h * 0.64
    skyline = (number // len(PALETTE)) % 2 == 1

    def colour(x, y):
        if y >= band:
            return tuple(int(c * 0.32) for c in base) + (255,)
        if skyline:
            # Roofs of a town: blocks of a few heights, a lower row in front.
            block = int(x / (w / 9.0))
            far = h * (0.30 + 0.12 * ((block * 7 + number) % 5) / 4.0)
            near = h * (0.46 + 0.08 * ((block * 3 + number) % 3) / 2.0)
        else:
            far = h * 0.42 + h * 0.06 * math.sin(wave * x / w * math.pi + phase)
            near = h * 0.52 + h * 0.05 * math.sin((wave + 1.5) * x / w * math.pi - phase)
        if y >= near:
            return tuple(int(c * 0.55) for c in hill) + (255,)
        if y >= far:
            return tuple(int(c * 0.8) for c in hill) + (255,)
        if (x - sun_x) ** 2 + (y - sun_y) ** 2 <= sun_r * sun_r:
            return (250, 236, 196, 255)
        lift = 1.25 - 0.35 * y / far
        return tuple(min(255, int(c * lift)) for c in base) + (255,)

    return colour


def titled(picture, title, top, size, margin, max_lines):
    """The title in white, wrapped into the lines from `top` down, shrunk
    until it fits."""
    width = picture.width - 2 * margin
    while True:
        lines = text.wrap(title, size, width, True)
        if len(lines) <= max_lines and all(text.measure(l, size, True) <= width for l in lines):
            break
        size -= 1
    items = []
    y = top + size
    for line in lines:
        items.append(text.Text(line, margin, y, size, WHITE, True))
        y += size + 3
    return text.write(picture, items)


def poster(aid, title, horizontal):
    w, h = (172, 129) if horizontal else (120, 165)
    picture = shade(w, h, scene(aid, w, h))
    return titled(picture, title, int(h * 0.64) + 4, 15 if horizontal else 14, 7, 1 if horizontal else 2)


def focus_picture(number):
    """A focus item's wide picture: its scene only, as the page writes the
    item's title and description beside and over it."""
    return shade(798, 330, scene(number * 11 + 5, 798, 330))


def site_logo(number, name):
    """A site's logo on its source button: a mark in the site's colour and its name."""
    colour = PALETTE[number % len(PALETTE)] + (255,)
    plate = draw(70, 22, [(rounded(2, 4, 16, 18, 3), colour), (circle(9, 11, 3), WHITE)])
    return text.write(plate, [text.Text(name, 20, 16, 12, (70, 72, 76, 255))])


def other_pictures():
    t = {}
    albums = catalogue()
    for aid, title in albums:
        for side, horizontal in (("h", True), ("v", False)):
            t["%spictures/album/%d-%s.png" % (SERVICE_DATA, aid, side)] = partial(poster, aid, title, horizontal)
    for n in range(FOCUS_COUNT):
        t["%spictures/focus/%d.png" % (SERVICE_DATA, n)] = partial(focus_picture, n)
    for number, name in SITES:
        t["%spictures/site/%d.png" % (SERVICE_DATA, number)] = partial(site_logo, number, name)
    return t


def pictures():
    return {}

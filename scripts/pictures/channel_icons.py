"""The built-in channel icons: small flat pictures, one colour per channel,
the highlighted form in a brighter shade with a frame.

A bar icon's picture fills its 43 x 43 point image view; the title line
covers the view's lower part, so the icon's square sits in the upper part
of a transparent picture of that size ("@2x" files at twice the pixels).
The sample service answers one of these icons for every channel."""
from functools import partial

from paint import pixels

SIZE = 48

# name stem -> (normal colour, highlighted colour)
ICONS = {
    "recommend": ((200, 70, 60), (255, 120, 100)),
    "Movie": ((60, 110, 200), (110, 160, 255)),
    "Tv": ((70, 160, 90), (120, 220, 140)),
    "TV": ((70, 160, 90), (120, 220, 140)),
    "Amusement": ((210, 150, 40), (255, 200, 90)),
    "VarietyChina": ((160, 70, 180), (210, 120, 230)),
    "Newsreel": ((90, 90, 90), (150, 150, 150)),
    "Commic": ((230, 110, 160), (255, 160, 200)),
    "News": ((40, 140, 160), (90, 200, 220)),
    "Live": ((200, 40, 40), (255, 90, 90)),
    "VIP": ((180, 150, 60), (240, 210, 110)),
    "Vip": ((180, 150, 60), (240, 210, 110)),
    "More": ((120, 120, 140), (180, 180, 200)),
}

# Icon picture in points, and the square drawn in it: left, top, side.
ICON_POINTS = 43
SQUARE = (8, 4, 27)

# Where the sample service keeps its icon, from the top of the repository.
SERVICE_ICON = "tools/sample-service/data/static/channelicon@2x.png"


def square_pixel(x, y, size, colour, framed, scale=1):
    """The pixel (x, y) of a `size`-pixel square at `scale` pixels a point."""
    edge = min(x, y, size - 1 - x, size - 1 - y) < 3 * scale
    # A plain square; the highlighted form has a white frame.
    c = (255, 255, 255) if framed and edge else colour
    inner = 10 * size // SIZE
    if inner <= x < size - inner and inner <= y < size - inner:
        c = tuple(min(255, v + 40) for v in c)
    return bytes(c) + b"\xff"


def square(colour, framed, size=SIZE):
    """A square filling its picture (the lifted look hides the title)."""
    return pixels(size, size, lambda x, y: square_pixel(x, y, size, colour, framed))


def icon(colour, framed, scale):
    """A bar icon: the square in the upper part of a transparent picture."""
    left, top, side = (v * scale for v in SQUARE)
    clear = b"\x00\x00\x00\x00"

    def pixel(x, y):
        if left <= x < left + side and top <= y < top + side:
            return square_pixel(x - left, y - top, side, colour, framed, scale)
        return clear

    return pixels(ICON_POINTS * scale, ICON_POINTS * scale, pixel)


def bar_icon(colour, framed, name):
    return partial(icon, colour, framed, 2 if "@2x" in name else 1)


def pictures():
    t = {}
    for stem, (normal, high) in ICONS.items():
        spelling = "Nomal" if stem in ("recommend", "Movie", "Tv") else "Normal"
        names = [f"Channel-Icon-{stem}-{spelling}@2x.png"]
        if stem == "Movie":
            names.append("Channel-Icon-Movie-Normal@2x.png")
        for name in names:
            t[name] = bar_icon(normal, False, name)
        name = f"Channel-Icon-{stem}-Highlighted@2x.png"
        t[name] = bar_icon(high, True, name)
    t["Default-Channel-Icon-Normal@2x.png"] = bar_icon((100, 100, 100), False, "@2x")
    t["Default-Channel-Icon-Highlighted@2x.png"] = bar_icon((170, 170, 170), True, "@2x")
    for name, colour, framed in [
        ("blog_normal1.png", (230, 120, 40), False),
        ("blog_normal2.png", (200, 100, 30), False),
        ("blog_highlight.png", (255, 170, 80), True),
        ("personalCenter_normal1.png", (50, 130, 180), False),
        ("personalCenter_highlight.png", (100, 180, 230), True),
    ]:
        t[name] = bar_icon(colour, framed, name)
    for name, colour in [("blog_Graybig.png", (128, 128, 128)), ("blog_Whitebig.png", (250, 250, 250))]:
        t[name] = partial(square, colour, False)
    return t


def other_pictures():
    """Pictures outside resources/, by their path from the top of the repository."""
    return {SERVICE_ICON: partial(icon, (200, 70, 60), False, 2)}

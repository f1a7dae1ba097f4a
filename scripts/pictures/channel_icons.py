"""The built-in channel icons: small flat pictures, one colour per channel
with a white sign of what the channel holds (a clapperboard for films, a
television for series, a microphone for variety and so on), the
highlighted form in a brighter shade with a frame.

A bar icon's picture fills its 43 x 43 point image view; the title line
covers the view's lower part, so the icon's square sits in the upper part
of a transparent picture of that size ("@2x" files at twice the pixels).
The sample service answers these icons for its channels."""
from functools import partial

import math

from paint import Picture, circle, draw, pixels, polygon, rect, ring, rounded, segment, star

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

# name stem -> the sign on the icon
SIGNS = {"recommend": "star", "Movie": "clapperboard", "Tv": "television", "TV": "television",
         "Amusement": "smile", "VarietyChina": "microphone", "Newsreel": "reel", "Commic": "cartoon",
         "News": "newspaper", "Live": "broadcast", "VIP": "crown", "Vip": "crown", "More": "dots"}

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


def glyph_shapes(sign, x0, y0, side, ink):
    """The sign's shapes over the square at (x0, y0) of that side; a shape
    whose colour is clear cuts the sign open again."""
    clear = (0, 0, 0, 0)

    def at(u, v):
        return x0 + u * side, y0 + v * side

    def box(u0, v0, u1, v1):
        return rect(*at(u0, v0), *at(u1, v1))

    def seg(u0, v0, u1, v1, width):
        return segment(*at(u0, v0), *at(u1, v1), width * side)

    def disc(u, v, r):
        return circle(*at(u, v), r * side)

    def arc(u, v, r, width, start, end):
        """A ring between the angles (degrees, clockwise from the right)."""
        cx, cy = at(u, v)
        band = ring(cx, cy, (r + width / 2) * side, (r - width / 2) * side)

        def inside(x, y):
            a = math.degrees(math.atan2(y - cy, x - cx)) % 360
            return band(x, y) and (start <= a <= end if start <= end else a >= start or a <= end)
        return inside

    w = 0.07  # the stroke width of line signs
    if sign == "star":
        return [(star(*at(0.5, 0.53), 0.34 * side, 0.15 * side), ink)]
    if sign == "clapperboard":
        return [(box(0.22, 0.45, 0.78, 0.78), ink),
                (polygon([at(0.2, 0.4), at(0.74, 0.24), at(0.77, 0.33), at(0.23, 0.49)]), ink),
                (polygon([at(0.34, 0.36), at(0.42, 0.34), at(0.37, 0.45), at(0.29, 0.47)]), clear),
                (polygon([at(0.52, 0.31), at(0.6, 0.29), at(0.55, 0.4), at(0.47, 0.42)]), clear)]
    if sign == "television":
        return [(rounded(*at(0.2, 0.34), *at(0.8, 0.76), 0.08 * side), ink),
                (rounded(*at(0.27, 0.41), *at(0.73, 0.69), 0.04 * side), clear),
                (seg(0.5, 0.34, 0.36, 0.2, w), ink), (seg(0.5, 0.34, 0.64, 0.2, w), ink),
                (box(0.38, 0.78, 0.62, 0.83), ink)]
    if sign == "smile":
        return [(arc(0.5, 0.52, 0.28, w, 0, 360), ink), (disc(0.4, 0.45, 0.05), ink), (disc(0.6, 0.45, 0.05), ink),
                (arc(0.5, 0.52, 0.16, w, 25, 155), ink)]
    if sign == "microphone":
        return [(rounded(*at(0.4, 0.2), *at(0.6, 0.58), 0.1 * side), ink), (arc(0.5, 0.44, 0.19, w, 0, 180), ink),
                (seg(0.5, 0.63, 0.5, 0.78, w), ink), (seg(0.38, 0.8, 0.62, 0.8, w), ink)]
    if sign == "reel":
        holes = [(disc(0.5 + 0.15 * math.cos(math.radians(a)), 0.52 + 0.15 * math.sin(math.radians(a)), 0.065), clear)
                 for a in (0, 90, 180, 270)]
        return [(disc(0.5, 0.52, 0.3), ink)] + holes + [(disc(0.5, 0.52, 0.035), clear)]
    if sign == "cartoon":
        return [(disc(0.29, 0.32, 0.12), ink), (disc(0.71, 0.32, 0.12), ink), (disc(0.5, 0.56, 0.25), ink),
                (disc(0.41, 0.52, 0.045), clear), (disc(0.59, 0.52, 0.045), clear),
                (arc(0.5, 0.6, 0.1, 0.05, 30, 150), clear)]
    if sign == "newspaper":
        lines = [(box(0.3, v, 0.7 if v < 0.6 else 0.58, v + 0.05), clear) for v in (0.36, 0.47, 0.58, 0.67)]
        return [(rounded(*at(0.22, 0.24), *at(0.78, 0.8), 0.05 * side), ink)] + lines
    if sign == "broadcast":
        return [(disc(0.5, 0.53, 0.08), ink),
                (arc(0.5, 0.53, 0.18, w, 315, 45), ink), (arc(0.5, 0.53, 0.18, w, 135, 225), ink),
                (arc(0.5, 0.53, 0.3, w, 315, 45), ink), (arc(0.5, 0.53, 0.3, w, 135, 225), ink)]
    if sign == "crown":
        return [(polygon([at(0.2, 0.72), at(0.2, 0.34), at(0.36, 0.52), at(0.5, 0.28), at(0.64, 0.52), at(0.8, 0.34),
                          at(0.8, 0.72)]), ink), (box(0.2, 0.76, 0.8, 0.81), ink)]
    if sign == "dots":
        return [(disc(u, 0.53, 0.075), ink) for u in (0.27, 0.5, 0.73)]
    if sign == "play":
        return [(polygon([at(0.36, 0.28), at(0.36, 0.78), at(0.76, 0.53)]), ink)]
    if sign == "bubble":
        return [(rounded(*at(0.2, 0.26), *at(0.8, 0.68), 0.12 * side), ink),
                (polygon([at(0.32, 0.6), at(0.5, 0.66), at(0.3, 0.82)]), ink),
                (disc(0.36, 0.47, 0.05), clear), (disc(0.5, 0.47, 0.05), clear), (disc(0.64, 0.47, 0.05), clear)]
    if sign == "person":
        return [(disc(0.5, 0.36, 0.13), ink),
                (lambda x, y: y <= y0 + 0.8 * side and ((x - x0 - 0.5 * side) / (0.3 * side)) ** 2
                 + ((y - y0 - 0.8 * side) / (0.3 * side)) ** 2 <= 1, ink)]
    raise ValueError(sign)


def over(base, top):
    """`top` laid over `base` (same size), source over."""
    out = bytearray(base.pixels)
    for i in range(0, len(out), 4):
        a = top.pixels[i + 3]
        if a == 0:
            continue
        da = out[i + 3]
        oa = a * 255 + da * (255 - a)  # times 255
        for k in range(3):
            out[i + k] = (top.pixels[i + k] * a * 255 + out[i + k] * da * (255 - a) + oa // 2) // oa
        out[i + 3] = (oa + 127) // 255
    return Picture(base.width, base.height, out)


def icon(colour, framed, scale, sign=None):
    """A bar icon: the square in the upper part of a transparent picture,
    with the channel's sign in white."""
    left, top, side = (v * scale for v in SQUARE)
    clear = b"\x00\x00\x00\x00"

    def pixel(x, y):
        if left <= x < left + side and top <= y < top + side:
            return square_pixel(x - left, y - top, side, colour, framed, scale)
        return clear

    size = ICON_POINTS * scale
    picture = pixels(size, size, pixel)
    if sign is None:
        return picture
    ink = (255, 255, 255, 255) if framed else (255, 255, 255, 230)
    return over(picture, draw(size, size, glyph_shapes(sign, left, top, side, ink)))


def bar_icon(colour, framed, name, sign=None):
    return partial(icon, colour, framed, 2 if "@2x" in name else 1, sign)


def pictures():
    t = {}
    for stem, (normal, high) in ICONS.items():
        spelling = "Nomal" if stem in ("recommend", "Movie", "Tv") else "Normal"
        names = [f"Channel-Icon-{stem}-{spelling}@2x.png"]
        if stem == "Movie":
            names.append("Channel-Icon-Movie-Normal@2x.png")
        for name in names:
            t[name] = bar_icon(normal, False, name, SIGNS[stem])
        name = f"Channel-Icon-{stem}-Highlighted@2x.png"
        t[name] = bar_icon(high, True, name, SIGNS[stem])
    t["Default-Channel-Icon-Normal@2x.png"] = bar_icon((100, 100, 100), False, "@2x", "play")
    t["Default-Channel-Icon-Highlighted@2x.png"] = bar_icon((170, 170, 170), True, "@2x", "play")
    for name, colour, framed, sign in [
        ("blog_normal1.png", (230, 120, 40), False, "bubble"),
        ("blog_normal2.png", (200, 100, 30), False, "bubble"),
        ("blog_highlight.png", (255, 170, 80), True, "bubble"),
        ("personalCenter_normal1.png", (50, 130, 180), False, "person"),
        ("personalCenter_highlight.png", (100, 180, 230), True, "person"),
    ]:
        t[name] = bar_icon(colour, framed, name, sign)
    for name, colour in [("blog_Graybig.png", (128, 128, 128)), ("blog_Whitebig.png", (250, 250, 250))]:
        t[name] = partial(square, colour, False)
    return t


# The sample service's icons of its channels, by channel code, from the
# top of the repository; the service answers SERVICE_ICON for other codes.
SERVICE_CHANNEL_ICONS = {"0": "recommend", "100": "Movie", "101": "TV", "106": "VarietyChina", "115": "Commic",
                         "122": "News", "9002": "Live"}


def other_pictures():
    """Pictures outside resources/, by their path from the top of the repository."""
    t = {SERVICE_ICON: partial(icon, (100, 100, 100), False, 2, "play")}
    for code, stem in SERVICE_CHANNEL_ICONS.items():
        # "_11" is the normal form, "_12" the highlighted one.
        for form, framed in (("11", False), ("12", True)):
            t["tools/sample-service/data/static/channelicon/c%s_%s.png" % (code, form)] = partial(
                icon, ICONS[stem][1 if framed else 0], framed, 2, SIGNS[stem])
    return t

"""The home page's pictures: the focus carousel's frame, panel, play button,
frame line and default picture, the theme strip's poster frame, default
poster, highlight and bottom shadow, and the continue-watching banner's
background pieces, play icon and close button. Flat shapes at 1x; the pixel
sizes are the sizes the views lay themselves out by (stretched pictures are
their caps plus one pixel):

  HomeFoucs-Bg.png                     33 x 347 (caps 16, 173)
  HomepageFoucs-Bg-Masking.png        310 x 330 (the dark text panel)
  Homepage-Focus-Play-Normal.png      105 x 105, -Highlighted the same
  HomePageFocus-Line.png               55 x 331 (caps 27, 165)
  Default-Focus.png                   798 x 330
  Theme-Bg-PostShadow.png             109 x 95  (caps 54, 47)
  Theme-Default-Post.png              300 x 176
  Theme-Default-PostShadow.png        318 x 191 (a frame around the picture)
  Theme-Default-Post-Highlighted.png  311 x 187
  PlayReminding-Bg-*-Left/Right.png    16 x 55, -Middle 11 x 55
  PlayReminding-Play.png               20 x 20
  PlayReminding-Close-*.png            20 x 20
"""
import math
from functools import partial

from paint import circle, draw, full, polygon, rect, ring, rounded, segment, shade

WHITE = (255, 255, 255, 255)
RED = (241, 72, 72, 255)


def smooth(d):
    """Coverage of a pixel whose centre lies d points inside an edge."""
    return max(0.0, min(1.0, d + 0.5))


def rounded_distance(x, y, w, h, r):
    """How far (x, y) lies inside a w x h rectangle with corner radius r."""
    cx = min(max(x, r), w - r)
    cy = min(max(y, r), h - r)
    return r - math.hypot(x - cx, y - cy)


def focus_background(x, y):
    w, h = 33, 347
    inside = smooth(rounded_distance(x, y, w, h, 8))
    shade_v = 236 - 18 * y / h
    border = 1.0 if rounded_distance(x, y, w, h, 8) < 1 else 0.0
    c = 200 if border else shade_v
    return (c, c, c + 2, 255 * inside)


def focus_panel(x, y):
    # Dark, a little transparent, lighter to the left where it meets the picture.
    t = min(1.0, x / 60.0)
    return (24, 26, 30, 140 + 90 * t)


def play_button(highlighted):
    def colour(x, y):
        cx = cy = 52.5
        d = math.hypot(x - cx, y - cy)
        disc = smooth(44 - d)
        rim = smooth(2.5 - abs(d - 44))
        tri = polygon([(41, 32), (41, 73), (75, 52.5)])(x, y)
        fill = (241, 72, 72) if highlighted else (20, 20, 20)
        alpha = (200 if highlighted else 140) * disc
        if tri and disc:
            return (255, 255, 255, 255)
        if rim:
            return (255, 255, 255, 230 * rim)
        return (*fill, alpha)
    return colour


def focus_line(x, y):
    w, h = 55, 331
    d = rounded_distance(x, y, w, h, 6)
    line = smooth(1.0 - abs(d - 0.5))
    return (180, 182, 186, 255 * line if d > -0.5 else 0)


def default_focus(x, y):
    w, h = 798, 330
    t = (x + y) / (w + h)
    c = 70 + 40 * (1 - t)
    # A film-strip mark in the middle.
    mark = rounded(349, 125, 449, 205, 10)(x, y) and not rounded(359, 135, 439, 195, 6)(x, y)
    dot = circle(399, 165, 14)(x, y)
    if mark or dot:
        return (150, 152, 158, 255)
    return (c, c + 2, c + 6, 255)


def theme_bottom_shadow(x, y):
    w, h = 109, 95
    # Darkest along the lower middle, fading to the sides and the top.
    side = min(x, w - x) / 54.0
    fall = max(0.0, min(1.0, (y - 30) / 50.0)) * max(0.0, min(1.0, (h - y) / 12.0))
    return (0, 0, 0, 90 * min(1.0, side * 1.5) * fall)


def theme_default_post(x, y):
    w, h = 300, 176
    t = y / h
    c = 205 - 25 * t
    mark = circle(150, 80, 26)(x, y) and not circle(150, 80, 20)(x, y)
    tri = polygon([(143, 68), (143, 92), (162, 80)])(x, y)
    if mark or tri:
        return (245, 245, 245, 255)
    return (c, c, c + 3, 255)


def theme_frame(x, y):
    w, h = 318, 191
    inner = 9 <= x < 309 and 8 <= y < 184
    if inner:
        return (0, 0, 0, 0)
    d = rounded_distance(x, y, w, h, 5)
    if d < 0:
        return (0, 0, 0, 0)
    if d < 3:
        return (0, 0, 0, 30 * smooth(d))
    return (250, 250, 250, 255)


def theme_highlight(x, y):
    w, h = 311, 187
    d = rounded_distance(x, y, w, h, 6)
    band = smooth(4 - abs(d - 3))
    return (241, 150, 40, 230 * band if d > -0.5 else 0)


def banner_piece(width, left, selected, middle=False):
    """One of the banner's three background pieces: a dark rounded bar 49
    points high under a 6-point strip; the middle piece carries the pointer
    that marks the top edge."""
    base = (70, 72, 76) if selected else (36, 37, 40)

    def colour(x, y):
        h = 55
        body_top = 6
        if middle:
            pointer = polygon([(0, body_top + 0.5), (5.5, 0), (11, body_top + 0.5)])(x, y)
            if pointer or y >= body_top:
                return (*base, 235)
            return (0, 0, 0, 0)
        if y < body_top:
            return (0, 0, 0, 0)
        r = 8
        yy = y - body_top
        bh = h - body_top
        if left:
            cx = max(x, r)
        else:
            cx = min(x, width - r)
        cy = min(max(yy, r), bh - r)
        d = r - math.hypot(x - cx, yy - cy)
        return (*base, 235 * smooth(d))
    return colour


def banner_play(x, y):
    d = math.hypot(x - 10, y - 10)
    disc = smooth(9.5 - d)
    tri = polygon([(7.5, 5.5), (7.5, 14.5), (14.5, 10)])(x, y)
    if tri and disc:
        return (255, 255, 255, 255)
    return (*RED[:3], 255 * disc)


def banner_close(selected):
    colour_rgb = (255, 255, 255) if selected else (170, 170, 172)

    def colour(x, y):
        def dist(ax, ay, bx, by):
            vx, vy = bx - ax, by - ay
            t = max(0.0, min(1.0, ((x - ax) * vx + (y - ay) * vy) / (vx * vx + vy * vy)))
            return math.hypot(x - ax - t * vx, y - ay - t * vy)
        d = min(dist(5, 5, 15, 15), dist(15, 5, 5, 15))
        return (*colour_rgb, 255 * smooth(1.1 - d))
    return colour


def pictures():
    t = {}
    t["HomeFoucs-Bg.png"] = partial(shade, 33, 347, focus_background, rounded_values=True)
    t["HomepageFoucs-Bg-Masking.png"] = partial(shade, 310, 330, focus_panel, rounded_values=True)
    t["Homepage-Focus-Play-Normal.png"] = partial(shade, 105, 105, play_button(False), rounded_values=True)
    t["Homepage-Focus-Play-Highlighted.png"] = partial(shade, 105, 105, play_button(True), rounded_values=True)
    t["HomePageFocus-Line.png"] = partial(shade, 55, 331, focus_line, rounded_values=True)
    t["Default-Focus.png"] = partial(shade, 798, 330, default_focus, rounded_values=True)
    t["Theme-Bg-PostShadow.png"] = partial(shade, 109, 95, theme_bottom_shadow, rounded_values=True)
    t["Theme-Default-Post.png"] = partial(shade, 300, 176, theme_default_post, rounded_values=True)
    t["Theme-Default-PostShadow.png"] = partial(shade, 318, 191, theme_frame, rounded_values=True)
    t["Theme-Default-Post-Highlighted.png"] = partial(shade, 311, 187, theme_highlight, rounded_values=True)
    for state, selected in (("Normal", False), ("Selected", True)):
        t["PlayReminding-Bg-%s-Left.png" % state] = partial(shade, 16, 55, banner_piece(16, True, selected),
                                                             rounded_values=True)
        t["PlayReminding-Bg-%s-Middle.png" % state] = partial(shade, 11, 55, banner_piece(11, False, selected, True),
                                                               rounded_values=True)
        t["PlayReminding-Bg-%s-Right.png" % state] = partial(shade, 16, 55, banner_piece(16, False, selected),
                                                              rounded_values=True)
    t["PlayReminding-Play.png"] = partial(shade, 20, 20, banner_play, rounded_values=True)
    t["PlayReminding-Close-Normal.png"] = partial(shade, 20, 20, banner_close(False), rounded_values=True)
    t["PlayReminding-Close-Selected.png"] = partial(shade, 20, 20, banner_close(True), rounded_values=True)
    return t

"""The personal centre's pictures: the nine menu icons in their normal and
selected colours, the menu's background, separator line and selection plate,
the "new" mark, the rating button, the settings arrow, the logos of the about
and web pages, the login button and the three log-in-first pictures. Flat
shapes at 1x; sizes in pixels are the sizes in points the views use:

  Myspace-Icon-<row>-Normal/Selected.png  30 x 30  (grey, and red when selected)
  MyspaceTab-Bg.png                        4 x 4   (stretched over the menu)
  Myspace-Line.png                       182 x 2
  MyspaceTab-Bg-Selected.png              40 x 75  (caps 12, 33, 12, 0)
  Myspace-Info-Subscribe.png              30 x 16
  Myspace-Grade.png                      100 x 40
  MyspaceSetting-Arrow.png                10 x 16
  MyspaceAbout-Logo.png                  254 x 63
  Myspace-Logo.png                       237 x 59
  Myspace-BtnLogin.png                   127 x 48
  Collection/Upload/Subscribe-Nodecision.png  650 x 466
"""
import math
from functools import partial

from header_bar import logo
from paint import circle, draw, full, polygon, rect, ring, rounded, segment, shade, star, vertical

GREY = (120, 121, 123, 255)
RED = (196, 44, 38, 255)
WHITE = (255, 255, 255, 255)
CLEAR = (0, 0, 0, 0)


def user_icon(c):
    return [(circle(15, 10, 5.5), c), (lambda x, y: y > 17 and (x - 15) ** 2 / 100 + (y - 28) ** 2 / 110 <= 1, c)]


def history_icon(c):
    return [(ring(15, 15, 12, 9.5), c), (segment(15, 15, 15, 8, 2.4), c), (segment(15, 15, 20, 17.5, 2.4), c)]


def collection_icon(c):
    return [(star(15, 15.5, 13, 5.6), c)]


def upload_icon(c):
    return [(polygon([(15, 3), (25, 14), (19, 14), (19, 22), (11, 22), (11, 14), (5, 14)]), c),
            (rect(4, 25, 26, 28), c)]


def subscribe_icon(c):
    return [(circle(6.5, 24, 3.2), c), (ring(5, 25, 13.5, 10.5), c), (ring(5, 25, 21.5, 18.5), c),
            (lambda x, y: x < 4 or y > 27, CLEAR)]


def setting_icon(c):
    def teeth(x, y):
        a = math.atan2(y - 15, x - 15)
        r = math.hypot(x - 15, y - 15)
        return r <= (12.5 if math.cos(8 * a) > 0.2 else 10)
    return [(teeth, c), (circle(15, 15, 4.2), CLEAR)]


def feedback_icon(c):
    return [(rounded(3, 4, 27, 21, 5), c), (polygon([(8, 19), (8, 27), (15, 20)]), c),
            (rect(8, 10, 22, 12), CLEAR), (rect(8, 14.5, 18, 16.5), CLEAR)]


def help_icon(c):
    return [(circle(15, 15, 12.5), c), (circle(15, 9, 2), WHITE), (rounded(13.3, 12.5, 16.7, 22.5, 1.2), WHITE)]


def app_icon(c):
    shapes = []
    for i in range(2):
        for j in range(2):
            x, y = 4 + i * 12, 4 + j * 12
            shapes.append((rounded(x, y, x + 10, y + 10, 2.5), c))
    return shapes


ICONS = (("User", "selected", user_icon), ("History", "Selected", history_icon),
         ("User-Collection", "Selected", collection_icon), ("Upload", "selected", upload_icon),
         ("Subscribe", "Selected", subscribe_icon), ("Setting", "Selected", setting_icon),
         ("Feedback", "selected", feedback_icon), ("Help", "Selected", help_icon), ("App", "Selected", app_icon))


def icons(t):
    for row, selected, shapes in ICONS:
        t["Myspace-Icon-%s-Normal.png" % row] = partial(draw, 30, 30, shapes(GREY))
        t["Myspace-Icon-%s-%s.png" % (row, selected)] = partial(draw, 30, 30, shapes(RED))


def menu(t):
    t["MyspaceTab-Bg.png"] = partial(draw, 4, 4, [(full(4, 4), (228, 229, 231, 255))])
    t["Myspace-Line.png"] = partial(draw, 182, 2, [(rect(0, 0, 182, 1), (206, 207, 209, 255)),
                                                   (rect(0, 1, 182, 2), (246, 246, 247, 255))])
    # A white plate over the row with a red edge on the left and a soft shadow below.
    t["MyspaceTab-Bg-Selected.png"] = partial(draw, 40, 75, [
        (rect(0, 10, 40, 69), (0, 0, 0, 28)),
        (rect(0, 8, 40, 67), vertical((255, 255, 255, 255), (243, 243, 244, 255), 75)),
        (rect(0, 8, 5, 67), RED)])
    t["Myspace-Info-Subscribe.png"] = partial(draw, 30, 16, [(rounded(0, 0, 30, 16, 8), RED), (circle(9, 8, 2), WHITE),
                                                             (circle(15, 8, 2), WHITE), (circle(21, 8, 2), WHITE)])
    t["Myspace-Grade.png"] = partial(draw, 100, 40, [
        (rounded(0, 0, 100, 40, 8), (170, 34, 30, 255)),
        (rounded(1, 1, 99, 39, 7), vertical((222, 70, 60, 255), (184, 40, 34, 255), 40))]
        + [(star(22 + 14 * k, 20, 6.5, 2.8), WHITE) for k in range(5)])
    t["MyspaceSetting-Arrow.png"] = partial(draw, 10, 16, [(segment(2, 2, 8, 8, 2.6), (150, 151, 154, 255)),
                                                           (segment(8, 8, 2, 14, 2.6), (150, 151, 154, 255))])


def logos_and_button(t):
    logo(t, "MyspaceAbout-Logo.png", 254, 63, RED, (90, 92, 96, 255))
    logo(t, "Myspace-Logo.png", 237, 59, (170, 172, 176, 255), (160, 162, 166, 255))
    t["Myspace-BtnLogin.png"] = partial(draw, 127, 48, [
        (rounded(0, 0, 127, 48, 9), (160, 30, 26, 255)),
        (rounded(1, 1, 126, 47, 8), vertical((226, 76, 66, 255), (186, 40, 34, 255), 48))])


def faint(symbol):
    """A light grey card with a large faint symbol in its middle."""
    def colour(x, y):
        w, h, r = 650, 466, 24
        cx = min(max(x, r), w - r)
        cy = min(max(y, r), h - r)
        if (x - cx) ** 2 + (y - cy) ** 2 > r * r:
            return CLEAR
        if symbol(x - 325, y - 233):
            return (214, 215, 218, 255)
        return (244, 244, 245, 255)
    return colour


def star_symbol(x, y):
    return star(0, 0, 110, 46)(x, y)


def upload_symbol(x, y):
    arrow = polygon([(0, -120), (90, -20), (40, -20), (40, 70), (-40, 70), (-40, -20), (-90, -20)])
    return arrow(x, y) or (-110 <= x <= 110 and 95 <= y <= 120)


def subscribe_symbol(x, y):
    d = math.hypot(x + 90, y - 90)
    dot = d <= 28
    arcs = (x > -100 and y < 100) and (70 <= d <= 95 or 140 <= d <= 165)
    return dot or arcs


def guide_pictures(t):
    for name, symbol in (("Collection-Nodecision.png", star_symbol), ("Upload-Nodecision.png", upload_symbol),
                         ("Subscribe-Nodecision.png", subscribe_symbol)):
        t[name] = partial(shade, 650, 466, faint(symbol), rounded_values=True)


def pictures():
    t = {}
    icons(t)
    menu(t)
    logos_and_button(t)
    guide_pictures(t)
    return t

"""The pictures of the poster tiles, poster rows and rank rows: placeholders, shadows, frame overlays, highlights, corner marks,
check boxes, separators and rank marks. Plain 1x PNGs; their sizes in pixels
are the sizes in points the views use."""
from functools import partial

import text
from paint import Canvas


def placeholder(w, h):
    c = Canvas(w, h, (226, 228, 231, 255))
    # A film-strip sign in the middle.
    cx, cy = w // 2, h // 2
    c.rect(cx - 20, cy - 14, 40, 28, (196, 199, 204, 255))
    c.rect(cx - 14, cy - 8, 28, 16, (226, 228, 231, 255))
    for i in range(4):
        c.rect(cx - 18 + i * 10, cy - 12, 4, 3, (226, 228, 231, 255))
        c.rect(cx - 18 + i * 10, cy + 9, 4, 3, (226, 228, 231, 255))
    return c.picture()


def shadow(w, h, depth=4, colour=(0, 0, 0), inner=90):
    c = Canvas(w, h)
    for i in range(depth):
        a = (18 + i * 14) * 4 // depth
        c.frame(i, i, w - 2 * i, h - 2 * i, 1, colour + (a,))
    c.rect(depth, depth, w - 2 * depth, h - 2 * depth, colour + (inner,))
    return c.picture()


def floor_shadow(w, h):
    """A soft shadow under the lower part of a poster, darkest at its foot."""
    c = Canvas(w, h)
    for y in range(h):
        for x in range(w):
            edge = min(x, w - 1 - x) / (w / 2)
            depth = y / (h - 1)
            a = int(60 * depth * min(1.0, edge * 3))
            c.put(x, y, (0, 0, 0, a))
    return c.picture()


def bounds(w, h):
    c = Canvas(w, h)
    c.frame(0, 0, w, h, 1, (255, 255, 255, 150))
    return c.picture()


def highlight(w, h):
    c = Canvas(w, h)
    for i in range(6):
        c.frame(i, i, w - 2 * i, h - 2 * i, 1, (255, 160, 30, 220 - i * 30))
    return c.picture()


def corner(colour, w=45, h=46, word=None):
    """A triangle over the poster's top left corner, with a short word in it."""
    c = Canvas(w, h)
    for y in range(h):
        for x in range(w):
            if x + y < 40:
                c.put(x, y, colour + (235,))
    picture = c.picture()
    if word:
        picture = text.write(picture, [text.Text(word, 12, 17, 10, (255, 255, 255, 255), True, "centre")])
    return picture


def checkbox(selected):
    c = Canvas(30, 30)
    c.rect(2, 2, 26, 26, (255, 255, 255, 235))
    c.frame(2, 2, 26, 26, 2, (120, 124, 130, 255))
    if selected:
        c.rect(4, 4, 22, 22, (230, 80, 30, 255))
        for i in range(7):
            c.rect(8 + i, 14 + i // 2, 2, 3, (255, 255, 255, 255))
        for i in range(9):
            c.rect(14 + i, 17 - i, 2, 3, (255, 255, 255, 255))
    return c.picture()


def rank_mark(d, colour):
    c = Canvas(58, 44)
    c.rect(10, 0, 38, 36, colour + (255,))
    for y in range(36, 44):  # a ribbon's notched tail
        for x in range(10, 48):
            if abs(x - 29) > (y - 35) * 2:
                c.put(x, y, colour + (255,))
    c.digit(d, 23, 6, 4, (255, 255, 255, 255))
    return c.picture()


def line(w, h, colour):
    c = Canvas(w, h, colour + (255,))
    if h > 1:
        c.rect(0, h - 1, w, 1, (255, 255, 255, 255))
    return c.picture()


def arrow(colour):
    c = Canvas(16, 16)
    for y in range(16):
        for x in range(16):
            if 4 <= x <= 4 + (7 - abs(y - 8)):
                c.put(x, y, colour + (255,))
    return c.picture()


def selected_row():
    c = Canvas(20, 20, (255, 238, 214, 255))
    c.frame(0, 0, 20, 20, 1, (240, 150, 60, 255))
    return c.picture()


def pictures():
    t = {}
    t["default-PostHorizontal.png"] = partial(placeholder, 172, 129)
    t["Default-PostVertical.png"] = partial(placeholder, 122, 166)
    t["default-PostShadowHorizontal.png"] = partial(shadow, 177, 135)
    t["Default-PostShadowVertical.png"] = partial(shadow, 129, 174)
    t["HomePage-PostBg-Horizontal.png"] = partial(shadow, 188, 146)
    t["HomePage-PostBgVertical.png"] = partial(shadow, 136, 182)
    t["DetailsPage-PostShadow.png"] = partial(shadow, 164, 123)
    t["Rank-Bg-PostShadow.png"] = partial(floor_shadow, 165, 89)
    t["posterBounds_Horizontal.png"] = partial(bounds, 172, 129)
    t["posterBounds_Vertical.png"] = partial(bounds, 122, 166)
    t["video_highlight_horizontal.png"] = partial(highlight, 188, 145)
    t["video_highlight_vertical.png"] = partial(highlight, 136, 180)
    t["Post-Conner.png"] = partial(corner, (40, 130, 220))
    t["Post-VipConner.png"] = partial(corner, (214, 164, 40), word="VIP")
    t["Myspace-NewConner.png"] = partial(corner, (220, 50, 50), word="新")
    t["Checkbox2-Selected.png"] = partial(checkbox, True)
    t["Checkbox2-Normal.png"] = partial(checkbox, False)
    t["Home-TitleLine.png"] = partial(line, 5, 20, (230, 90, 30))
    t["HomePage-Line.png"] = partial(line, 970, 2, (210, 212, 215))
    t["Rank-Line.png"] = partial(line, 826, 2, (210, 212, 215))
    t["Home-Arrow-Normal.png"] = partial(arrow, (150, 152, 156))
    t["Home-Arrow-Highlighted.png"] = partial(arrow, (230, 90, 30))
    t["Rank-Connermark01.png"] = partial(rank_mark, "1", (220, 60, 40))
    t["Rank-Connermark02.png"] = partial(rank_mark, "2", (235, 130, 30))
    t["Rank-Connermark03.png"] = partial(rank_mark, "3", (230, 180, 40))
    t["RankBg-Selected.png"] = selected_row
    return t

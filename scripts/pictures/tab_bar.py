"""The pictures of the root tab bar: the bar's
background and separator, the selected-icon plate, the More box background
and frame highlight, the rank and downloads icons and the new-videos mark.
Plain PNGs; the "@2x" icons are drawn at twice their size in points."""
from functools import partial

from paint import Canvas


def gradient(c, top, bottom):
    for y in range(c.h):
        t = y / max(1, c.h - 1)
        colour = tuple(int(a + (b - a) * t) for a, b in zip(top, bottom))
        c.rect(0, y, c.w, 1, colour)


def bar_background():
    c = Canvas(30, 56)
    gradient(c, (58, 60, 66, 255), (22, 23, 26, 255))
    c.rect(0, 0, 30, 1, (96, 98, 104, 255))
    return c.picture()


def separator():
    c = Canvas(3, 56)
    c.rect(0, 4, 1, 48, (12, 12, 14, 255))
    c.rect(1, 4, 1, 48, (84, 86, 92, 255))
    return c.picture()


def selected_plate():
    c = Canvas(26, 61)
    gradient(c, (0, 0, 0, 0), (0, 0, 0, 0))
    for y in range(2, 59):
        t = (y - 2) / 56
        colour = (int(40 + 30 * t), int(110 + 40 * t), int(190 + 30 * t), 200)
        c.rect(2, y, 22, 1, colour)
    c.frame(2, 2, 22, 57, 1, (150, 200, 255, 230))
    return c.picture()


def more_box():
    c = Canvas(10, 65)
    gradient(c, (34, 36, 40, 235), (18, 19, 22, 235))
    c.rect(0, 0, 10, 2, (110, 112, 118, 255))
    return c.picture()


def bounding_box():
    c = Canvas(100, 56)
    c.frame(2, 1, 96, 54, 2, (120, 190, 255, 255))
    c.rect(4, 3, 92, 50, (120, 190, 255, 50))
    return c.picture()


def rank_icon(colour):
    s = 86
    c = Canvas(s, s)
    # Three bars of a podium, tallest in the middle, standing on a base line
    # 62 pixels down: the title line covers the picture's lower part.
    base = 58
    for x, h in ((14, 26), (34, 44), (54, 18)):
        c.rect(x, base - h, 18, h, colour)
    c.rect(10, base, 66, 4, colour)
    return c.picture()


def download_icon(colour):
    c = Canvas(43, 43)
    c.rect(18, 6, 7, 16, colour)
    for i in range(10):  # the arrow head
        c.rect(12 + i, 22 + i, 19 - 2 * i, 1, colour)
    c.rect(8, 35, 27, 3, colour)
    return c.picture()


def download_plate(lit):
    c = Canvas(100, 60)
    if lit:
        c.rect(30, 0, 55, 46, (255, 255, 255, 18))
    return c.picture()


def new_mark():
    c = Canvas(24, 14)
    c.rect(1, 0, 22, 14, (220, 50, 40, 255))
    c.rect(0, 1, 24, 12, (220, 50, 40, 255))
    for y in range(3, 11):  # an "N"
        c.rect(7, y, 2, 1, (255, 255, 255, 255))
        c.rect(15, y, 2, 1, (255, 255, 255, 255))
        c.rect(9 + (y - 3), y, 1, 1, (255, 255, 255, 255))
    return c.picture()


def pictures():
    t = {}
    t["Navigation-Bg.png"] = bar_background
    t["Navigation-Line.png"] = separator
    t["Navigation-ChannelconBg-Selected.png"] = selected_plate
    t["BottomBar-MoreBg.png"] = more_box
    t["more_boundingBox.png"] = bounding_box
    for stem in ("Rank", "Ranking"):
        t[f"Channel-Icon-{stem}-Normal@2x.png"] = partial(rank_icon, (150, 152, 158, 255))
        t[f"Channel-Icon-{stem}-Highlighted@2x.png"] = partial(rank_icon, (255, 255, 255, 255))
    t["Channel-Icon-Download-Normal.png"] = partial(download_icon, (150, 152, 158, 255))
    t["Channel-Icon-Download-Highlighted.png"] = partial(download_icon, (255, 255, 255, 255))
    t["Channel-Icon-Download-Bg.png"] = partial(download_plate, False)
    t["Channel-Icon-Download-Normal-Bg.png"] = partial(download_plate, True)
    t["push_New.png"] = new_mark
    return t

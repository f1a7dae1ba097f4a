"""The pictures of the detail page's tool bar, its share panel and its
download-selection sheet.

  DetailsPage-Collection-*.png   44 x 44  (a heart: outline, or filled orange)
  DetailsPage-Subscribe-*.png    44 x 44  (a bookmark ribbon: outline, or filled)
  DetailsPage-Share-Normal.png   44 x 44  (an arrow leaving a tray)
  DetailsPage-Download-*.png     44 x 44  (an arrow into a tray: grey, white, dim)
  weixin.png, weixin-FriendCircle.png   58 x 58  (two speech bubbles; a ring of petals)
  Img-DefaultWeChatImg.png       80 x 80  (a play mark on a green tile)
  DetailsPageComment-Icon-Sharemask.png  25 x 27  (a small share arrow)
  DetailsPageTV-AlertBg-AddCache.png     60 x 70  (a light panel with a shadow)
  DetailsPageTV-AddCache-Exit.png        43 x 44  (a round close button)
  Download-AddCache-Commit.png           24 x 44  (a light button)
  Download-AddCache-Point.png            26 x 26  (a red count dot)
  Channel-Icon-Download-Highlighted-Bg.png  100 x 60 (the lit plate of the tab bar's entry)
"""
import math
from functools import partial

from paint import Canvas, circle, draw, polygon, rect, ring, rounded, segment

GREY = (150, 152, 158, 255)
WHITE = (255, 255, 255, 255)
DIM = (90, 92, 96, 255)
ORANGE = (245, 150, 40, 255)


def heart(cx, cy, s):
    def inside(x, y):
        u, v = (x - cx) / s, -(y - cy) / s
        return (u * u + v * v - 1) ** 3 - u * u * v ** 3 <= 0
    return inside


def heart_icon(filled):
    shapes = [(heart(22, 21, 13), ORANGE if filled else GREY)]
    if not filled:
        shapes.append((heart(22, 21, 10), (0, 0, 0, 0)))
    return draw(44, 44, shapes)


def ribbon(x0, y0, x1, y1):
    mid = (x0 + x1) / 2
    return polygon([(x0, y0), (x1, y0), (x1, y1), (mid, y1 - 7), (x0, y1)])


def ribbon_icon(filled):
    shapes = [(ribbon(12, 8, 32, 37), ORANGE if filled else GREY)]
    if not filled:
        shapes.append((ribbon(15, 11, 29, 31), (0, 0, 0, 0)))
    return draw(44, 44, shapes)


def tray(colour):
    return [(segment(9, 26, 9, 35, 3), colour), (segment(9, 35, 35, 35, 3), colour), (segment(35, 26, 35, 35, 3), colour)]


def share_icon():
    arrow = [(segment(22, 9, 22, 28, 3), GREY), (segment(22, 8, 15, 15, 3), GREY), (segment(22, 8, 29, 15, 3), GREY)]
    return draw(44, 44, tray(GREY) + arrow)


def download_icon(colour):
    arrow = [(segment(22, 8, 22, 28, 3), colour), (segment(22, 29, 15, 22, 3), colour), (segment(22, 29, 29, 22, 3), colour)]
    return draw(44, 44, tray(colour) + arrow)


def bubbles():
    green = (70, 185, 60, 255)
    return draw(58, 58, [(rounded(0, 0, 58, 58, 12), green),
                         (circle(23, 25, 13), WHITE), (polygon([(14, 33), (12, 42), (21, 36)]), WHITE),
                         (circle(37, 33, 11), (235, 245, 235, 255)), (polygon([(44, 40), (47, 47), (40, 43)]), (235, 245, 235, 255)),
                         (circle(18, 22, 2), green), (circle(27, 22, 2), green),
                         (circle(33, 31, 1.6), green), (circle(41, 31, 1.6), green)])


def petals():
    colours = [(240, 80, 60, 255), (250, 190, 40, 255), (80, 190, 70, 255), (60, 140, 230, 255)]
    shapes = [(rounded(0, 0, 58, 58, 12), WHITE)]
    for k, colour in enumerate(colours):
        a = k * math.pi / 2
        shapes.append((circle(29 + 11 * math.cos(a), 29 + 11 * math.sin(a), 10), colour))
    shapes.append((circle(29, 29, 7), WHITE))
    return draw(58, 58, shapes)


def default_thumb():
    return draw(80, 80, [(rect(0, 0, 80, 80), (70, 185, 60, 255)), (circle(40, 40, 24), (255, 255, 255, 90)),
                         (polygon([(33, 27), (33, 53), (55, 40)]), WHITE)])


def small_share():
    c = (110, 110, 110, 255)
    return draw(25, 27, [(segment(12.5, 4, 12.5, 17, 2.5), c), (segment(12.5, 3, 7, 9, 2.5), c),
                         (segment(12.5, 3, 18, 9, 2.5), c), (segment(4, 15, 4, 23, 2.5), c),
                         (segment(4, 23, 21, 23, 2.5), c), (segment(21, 15, 21, 23, 2.5), c)])


def sheet_panel():
    return draw(60, 70, [(rounded(2, 4, 60, 70, 12), (0, 0, 0, 60)), (rounded(0, 0, 58, 66, 12), (215, 215, 218, 255)),
                         (rounded(1, 1, 57, 65, 11), (244, 244, 246, 255))])


def close_button():
    return draw(43, 44, [(circle(21.5, 22, 17), (40, 40, 42, 255)), (ring(21.5, 22, 17, 15), WHITE),
                         (segment(15, 15.5, 28, 28.5, 3), WHITE), (segment(28, 15.5, 15, 28.5, 3), WHITE)])


def commit_button():
    return draw(24, 44, [(rounded(0, 0, 24, 44, 8), (180, 180, 184, 255)), (rounded(1, 1, 23, 43, 7), (236, 236, 238, 255))])


def count_dot():
    return draw(26, 26, [(circle(13, 13, 12.5), WHITE), (circle(13, 13, 11), (225, 50, 40, 255))])


def lit_plate():
    c = Canvas(100, 60)
    c.rect(30, 0, 55, 46, (255, 255, 255, 60))
    return c.picture()


def pictures():
    return {
        "DetailsPage-Collection-Normal.png": partial(heart_icon, False),
        "DetailsPage-Collection-Highlighted.png": partial(heart_icon, True),
        "DetailsPage-Subscribe-Normal.png": partial(ribbon_icon, False),
        "DetailsPage-Subscribe-Highlighted.png": partial(ribbon_icon, True),
        "DetailsPage-Share-Normal.png": share_icon,
        "DetailsPage-Download-Normal.png": partial(download_icon, GREY),
        "DetailsPage-Download-Highlighted.png": partial(download_icon, WHITE),
        "DetailsPage-Download-Disable.png": partial(download_icon, DIM),
        "weixin.png": bubbles,
        "weixin-FriendCircle.png": petals,
        "Img-DefaultWeChatImg.png": default_thumb,
        "DetailsPageComment-Icon-Sharemask.png": small_share,
        "DetailsPageTV-AlertBg-AddCache.png": sheet_panel,
        "DetailsPageTV-AddCache-Exit.png": close_button,
        "Download-AddCache-Commit.png": commit_button,
        "Download-AddCache-Point.png": count_dot,
        "Channel-Icon-Download-Highlighted-Bg.png": lit_plate,
    }

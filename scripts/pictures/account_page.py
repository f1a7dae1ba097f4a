"""The account page's pictures: what logging in brings, the panels and the
logout button of the logged-in views, the avatar with its frame and badge,
the details' icons and fields, the gender button with its pop-ups and the
avatar-source pop-up. Flat shapes at 1x; sizes in pixels are the sizes in
points the views use:

  MyspaceNoLogin-Bg.png          771 x 424  (three privileges under the login button)
  UserInfo-TopBg.png              40 x 40   (caps 20; rounded above)
  UserInfo-BottomBg.png           40 x 40   (caps 20; rounded below, a line on top)
  UserInfo-BtnBg-Cancel.png       41 x 60   (caps 20)
  default_head.png               120 x 120
  tools/sample-service/data/static/avatar.png  120 x 120 (the same head in blue)
  UserInfo-HeadFrame.png         132 x 132
  MySpace-UserInfo-Vip.png        44 x 44
  Account-Icon-Email/Time.png     22 x 22
  Account-Icon-Man/Women.png      20 x 22
  Account-TxtField-Normal/Selected.png  21 x 44  (left cap 10)
  Account-TxtField-Icon-Delete.png      29 x 29
  Account-SexAmend-BtnBg.png     110 x 44
  Account-SexAmend-Bg-Man/Women.png     110 x 96  (the account's gender marked)
  UserInfo-HeadAmend-Bg.png      150 x 100
"""
import math
from functools import partial

from paint import circle, draw, polygon, rect, ring, rounded, segment, shade, star, vertical

CLEAR = (0, 0, 0, 0)
WHITE = (255, 255, 255, 255)
PANEL = (252, 252, 253, 255)
EDGE = (214, 216, 220, 255)
GREY = (128, 132, 138, 255)
RED = (196, 44, 38, 255)
BLUE = (66, 132, 214, 255)
PINK = (222, 92, 140, 255)
GOLD = (236, 170, 40, 255)


def privileges(x, y):
    """A light card with a thin edge; three round badges with symbols (history, favourites, subscriptions)."""
    w, h, r = 771, 424, 18
    cx = min(max(x, r), w - r)
    cy = min(max(y, r), h - r)
    d = math.hypot(x - cx, y - cy)
    if d > r:
        return CLEAR
    if d > r - 1.2:
        return EDGE
    for k, colour in enumerate(((230, 120, 60, 255), (220, 70, 60, 255), (70, 140, 210, 255))):
        bx, by = 170 + 215 * k, 280
        d = math.hypot(x - bx, y - by)
        if d <= 62:
            if symbol(k, x - bx, y - by):
                return WHITE
            return colour
        if d <= 66:
            return (226, 228, 232, 255)
    return (246, 246, 247, 255)


def symbol(k, x, y):
    if k == 0:  # a clock
        d = math.hypot(x, y)
        return (24 <= d <= 30) or (abs(x) <= 3 and -20 <= y <= 0) or (abs(y) <= 3 and 0 <= x <= 16)
    if k == 1:  # a star
        return star(0, 0, 32, 13)(x, y)
    d = math.hypot(x + 18, y - 18)  # a feed
    return d <= 7 or (x > -26 and y < 26 and (18 <= d <= 24 or 32 <= d <= 38))


def panels(t):
    t["MyspaceNoLogin-Bg.png"] = partial(shade, 771, 424, privileges, rounded_values=True)
    t["UserInfo-TopBg.png"] = partial(draw, 40, 40, [(rounded(0, 0, 40, 60, 10), EDGE),
                                                    (rounded(1, 1, 39, 60, 9), PANEL)])
    t["UserInfo-BottomBg.png"] = partial(draw, 40, 40, [(rounded(0, -20, 40, 40, 10), EDGE),
                                                       (rounded(1, -20, 39, 39, 9), (247, 247, 248, 255)),
                                                       (rect(1, 0, 39, 1), (228, 229, 232, 255))])
    t["UserInfo-BtnBg-Cancel.png"] = partial(draw, 41, 60, [
        (rounded(0, 0, 41, 60, 10), (190, 192, 196, 255)),
        (rounded(1, 1, 40, 59, 9), vertical((250, 250, 251, 255), (226, 227, 230, 255), 60))])


def head(background):
    """A head and shoulders in white on a square of the colour, 120 x 120."""
    return partial(draw, 120, 120, [
        (rect(0, 0, 120, 120), background),
        (circle(60, 46, 22), (250, 250, 251, 255)),
        (lambda x, y: y > 74 and (x - 60) ** 2 / 1600 + (y - 118) ** 2 / 1500 <= 1, (250, 250, 251, 255))])


def avatar(t):
    t["default_head.png"] = head((220, 222, 226, 255))
    t["UserInfo-HeadFrame.png"] = partial(draw, 132, 132, [
        (rounded(0, 0, 132, 132, 10), (206, 208, 212, 255)), (rounded(2, 2, 130, 130, 8), WHITE),
        (rect(6, 6, 126, 126), CLEAR)])
    t["MySpace-UserInfo-Vip.png"] = partial(draw, 44, 44, [
        (circle(22, 22, 20), (200, 130, 20, 255)), (circle(22, 22, 18), GOLD),
        (segment(13, 14, 22, 32, 4.5), WHITE), (segment(22, 32, 31, 14, 4.5), WHITE)])


def icons(t):
    t["Account-Icon-Email.png"] = partial(draw, 22, 22, [
        (rounded(1, 4, 21, 18, 2), GREY), (rect(2.5, 5.5, 19.5, 16.5), WHITE),
        (segment(3, 6, 11, 12, 1.6), GREY), (segment(11, 12, 19, 6, 1.6), GREY)])
    t["Account-Icon-Time.png"] = partial(draw, 22, 22, [
        (ring(11, 11, 10, 8), GREY), (segment(11, 11, 11, 5, 1.8), GREY), (segment(11, 11, 15.5, 13, 1.8), GREY)])
    t["Account-Icon-Man.png"] = partial(draw, 20, 22, [
        (ring(8, 14, 7, 5), BLUE), (segment(12.5, 9.5, 18, 4, 2), BLUE),
        (polygon([(13, 2), (19, 2), (19, 8)]), BLUE)])
    t["Account-Icon-Women.png"] = partial(draw, 20, 22, [
        (ring(10, 8, 7, 5), PINK), (segment(10, 14, 10, 21, 2), PINK), (segment(6, 18, 14, 18, 2), PINK)])
    t["Account-TxtField-Icon-Delete.png"] = partial(draw, 29, 29, [
        (circle(14.5, 14.5, 10), (178, 180, 186, 255)),
        (segment(10.5, 10.5, 18.5, 18.5, 2.2), WHITE), (segment(18.5, 10.5, 10.5, 18.5, 2.2), WHITE)])


def fields(t):
    for name, edge in (("Account-TxtField-Normal.png", EDGE), ("Account-TxtField-Selected.png", BLUE)):
        t[name] = partial(draw, 21, 44, [(rounded(0, 0, 21, 44, 6), edge), (rounded(1, 1, 20, 43, 5), WHITE)])
    t["Account-SexAmend-BtnBg.png"] = partial(draw, 110, 44, [
        (rounded(0, 0, 110, 44, 6), EDGE), (rounded(1, 1, 109, 43, 5), WHITE),
        (polygon([(84, 18), (98, 18), (91, 27)]), GREY)])
    for name, marked in (("Account-SexAmend-Bg-Man.png", 1), ("Account-SexAmend-Bg-Women.png", 0)):
        t[name] = partial(draw, 110, 96, [
            (rounded(0, 0, 110, 96, 8), EDGE), (rounded(1, 1, 109, 95, 7), WHITE),
            (rect(6, 9 + 42 * marked, 104, 47 + 42 * marked), (232, 240, 250, 255)),
            (rect(8, 49, 102, 50), (230, 231, 234, 255))])
    t["UserInfo-HeadAmend-Bg.png"] = partial(draw, 150, 100, [
        (rounded(0, 0, 150, 100, 8), EDGE), (rounded(1, 1, 149, 99, 7), WHITE),
        (rect(10, 49, 140, 50), (230, 231, 234, 255))])


def other_pictures():
    """The sample service's picture of its users (accounts, commenters, critics)."""
    return {"tools/sample-service/data/static/avatar.png": head((70, 130, 180, 255))}


def pictures():
    t = {}
    panels(t)
    avatar(t)
    icons(t)
    fields(t)
    return t

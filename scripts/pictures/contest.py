"""The singing-contest page's pictures. Flat shapes at 1x:

  CVRurodAvuvuViewController_bg.png                  24 x 24 (a dark tile with a faint diagonal weave, repeated)
  CVRurodAvuvuViewController_shadow_vertical.png     30 x 11 (a shadow growing darker to the right; left cap 25)
  CVRurodAvuvuViewController_shadow_horizontal.png    9 x 12 (a shadow fading downwards; top cap 5)
  CVVideoPlayerViewController_bg_controlPanel.png    40 x 40 (a dark translucent rounded panel, stretched from its middle)
"""
import math
from functools import partial

from paint import shade


def weave(x, y):
    base = 41
    line = (int(x) + int(y)) % 12 == 0 or (int(x) - int(y)) % 12 == 0
    v = base + (6 if line else 0)
    return (v, v, v + 2, 255)


def shadow_to_right(w):
    def at(x, y):
        return (0, 0, 0, round(150 * (x / (w - 1)) ** 2))
    return at


def shadow_down(h):
    def at(x, y):
        return (0, 0, 0, round(140 * (1 - y / (h - 1)) ** 2))
    return at


def panel(x, y):
    r = 8
    dx = max(r - x, 0, x - (40 - r))
    dy = max(r - y, 0, y - (40 - r))
    if math.hypot(dx, dy) > r:
        return (0, 0, 0, 0)
    return (18, 18, 22, 215)


def pictures():
    t = {}
    t["CVRurodAvuvuViewController_bg.png"] = partial(shade, 24, 24, weave)
    t["CVRurodAvuvuViewController_shadow_vertical.png"] = partial(shade, 30, 11, shadow_to_right(30))
    t["CVRurodAvuvuViewController_shadow_horizontal.png"] = partial(shade, 9, 12, shadow_down(12))
    t["CVVideoPlayerViewController_bg_controlPanel.png"] = partial(shade, 40, 40, panel)
    return t

"""The application shell's pictures: the launch
picture, the client's own alert (box and two buttons), the tip toast
(background and tick) and the login panel's background. Flat shapes at 1x;
the stretchable ones keep their caps plain so that they stretch cleanly:

  Default-Landscape.png               1024 x 748 (launch picture: a play
                                       mark in a ring over the product's name)
  alertview_bg.png                     284 x 78  (caps 142 / 31)
  alertview_cancel_button.png           61 x 43  (cap 30)
  alertview_ok_button.png               61 x 43  (cap 30)
  downloadTip_bg.png                   180 x 130
  downloadTip.png                       44 x 44
  Login-Bg.png                         201 x 201 (caps 50 / 35 on the login
                                       panel, 100 / 100 on the comment composer:
                                       a plain middle under either); light
                                       and opaque, for the dark grey texts
                                       the panels write on it
"""
import math
from functools import partial

import text
from header_bar import PRODUCT
from paint import shade


def inside_round_rect(x, y, w, h, r):
    """Coverage (0..1) of a rounded rectangle filling w x h at pixel centre x, y."""
    dx = max(r - x, 0, x - (w - r))
    dy = max(r - y, 0, y - (h - r))
    d = math.hypot(dx, dy) - r
    return max(0.0, min(1.0, 0.5 - d))


def panel(w, h, r, top, bottom, alpha, border=None):
    def shade(x, y):
        a = inside_round_rect(x, y, w, h, r)
        t = y / h
        c = [top[i] + (bottom[i] - top[i]) * t for i in range(3)]
        if border and inside_round_rect(x, y, w, h, r) > 0 and inside_round_rect(
                x - 1.5, y - 1.5, w - 3, h - 3, max(r - 1.5, 0)) < 0.5:
            c = border
        return (*c, 255 * alpha * a)
    return shade


def launch(x, y):
    t = y / 748
    base = [18 + 10 * t, 22 + 12 * t, 30 + 20 * t]
    # A play mark in a ring in the middle.
    cx, cy = 512, 330
    d = math.hypot(x - cx, y - cy)
    ring = max(0.0, 1 - abs(d - 70) / 4)
    u, v = x - cx, y - cy
    tri = 1.0 if (u > -22 and u < 34 and abs(v) < (34 - u) * 0.62) else 0.0
    mark = max(ring, tri)
    c = [base[i] + (p - base[i]) * mark for i, p in enumerate((90, 170, 250))]
    return (*c, 255)


def launch_picture():
    picture = shade(1024, 748, launch, rounded_values=True)
    return text.write(picture, [text.Text(PRODUCT, 512, 470, 44, (200, 222, 250, 255), True, "centre")])


def tick(x, y):
    cx, cy = 22, 22
    a = inside_round_rect(x, y, 44, 44, 22)
    # Two strokes of a tick.
    def seg(px, py, ax, ay, bx, by):
        vx, vy = bx - ax, by - ay
        t = max(0, min(1, ((px - ax) * vx + (py - ay) * vy) / (vx * vx + vy * vy)))
        return math.hypot(px - ax - t * vx, py - ay - t * vy)
    d = min(seg(x, y, 12, 23, 19, 30), seg(x, y, 19, 30, 33, 15))
    stroke = max(0.0, min(1.0, 2.5 - d))
    c = [60 + 195 * stroke, 170 + 85 * stroke, 90 + 165 * stroke]
    return (*c, 255 * a)


def pictures():
    t = {}
    t["Default-Landscape.png"] = launch_picture
    t["alertview_bg.png"] = partial(shade, 284, 78, panel(284, 78, 10, (58, 62, 70), (36, 38, 44), 0.96, (120, 126, 136)), rounded_values=True)
    t["alertview_cancel_button.png"] = partial(shade, 61, 43, panel(61, 43, 8, (120, 124, 132), (86, 90, 98), 1.0), rounded_values=True)
    t["alertview_ok_button.png"] = partial(shade, 61, 43, panel(61, 43, 8, (70, 150, 240), (40, 110, 200), 1.0), rounded_values=True)
    t["downloadTip_bg.png"] = partial(shade, 180, 130, panel(180, 130, 12, (20, 20, 20), (20, 20, 20), 0.8), rounded_values=True)
    t["downloadTip.png"] = partial(shade, 44, 44, tick, rounded_values=True)
    t["Login-Bg.png"] = partial(shade, 201, 201, panel(201, 201, 9, (248, 248, 249), (236, 237, 240), 1.0, (190, 192, 198)), rounded_values=True)
    return t

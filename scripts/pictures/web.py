"""The web pages' pictures: the navigation buttons of
the web page container (refresh, back, forward), its loading panel and the
theme-list icon. Flat shapes at 1x:

  Web-Renovate.png          31 x 29  (a circular arrow)
  Web-Left.png              31 x 29  (a left chevron)
  Web-Right.png             31 x 29  (a right chevron)
  login_waiting_frame.png  148 x 148 (a dark translucent rounded panel)
  Theme-IconHistory.png     22 x 22  (a clock face)
"""
import math
from functools import partial

from paint import shade

GREY = (86, 86, 86)


def segment_distance(px, py, ax, ay, bx, by):
    vx, vy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * vx + (py - ay) * vy) / (vx * vx + vy * vy)))
    return math.hypot(px - ax - t * vx, py - ay - t * vy)


def stroke(d, width):
    return max(0.0, min(1.0, width / 2 + 0.5 - d))


def chevron(direction):
    def shade(x, y):
        cx, cy = 15.5, 14.5
        tip = cx - 5 * direction
        back = cx + 4 * direction
        d = min(segment_distance(x, y, back, cy - 8, tip, cy),
                segment_distance(x, y, tip, cy, back, cy + 8))
        return (*GREY, 255 * stroke(d, 3))
    return shade


def renovate(x, y):
    cx, cy, r = 15.5, 14.5, 8.5
    d = abs(math.hypot(x - cx, y - cy) - r)
    angle = math.degrees(math.atan2(y - cy, x - cx)) % 360
    arc = stroke(d, 2.6) if not (300 < angle < 350) else 0.0
    # The arrow head at the arc's open end.
    hx, hy = cx + r * math.cos(math.radians(300)), cy + r * math.sin(math.radians(300))
    head = 1.0 if (abs(x - hx) + abs(y - hy) < 4.5 and x <= hx + 1) else 0.0
    return (*GREY, 255 * max(arc, head))


def waiting_frame(x, y):
    w = h = 148
    r = 14
    dx = max(r - x, 0, x - (w - r))
    dy = max(r - y, 0, y - (h - r))
    a = max(0.0, min(1.0, 0.5 - (math.hypot(dx, dy) - r)))
    return (20, 20, 20, 190 * a)


def clock(x, y):
    cx, cy, r = 11, 11, 8.5
    ring = stroke(abs(math.hypot(x - cx, y - cy) - r), 1.8)
    hands = max(stroke(segment_distance(x, y, cx, cy, cx, cy - 5.5), 1.6),
                stroke(segment_distance(x, y, cx, cy, cx + 4, cy), 1.6))
    return (255, 255, 255, 255 * max(ring, hands))


def pictures():
    t = {}
    t["Web-Renovate.png"] = partial(shade, 31, 29, renovate, rounded_values=True)
    t["Web-Left.png"] = partial(shade, 31, 29, chevron(1), rounded_values=True)
    t["Web-Right.png"] = partial(shade, 31, 29, chevron(-1), rounded_values=True)
    t["login_waiting_frame.png"] = partial(shade, 148, 148, waiting_frame, rounded_values=True)
    t["Theme-IconHistory.png"] = partial(shade, 22, 22, clock, rounded_values=True)
    return t

"""The advert system's pictures: the close button of a picture advert, the
close button of the click-through panel, and the sample service's advert
pictures (a pause picture, a banner and a start-up picture). Flat shapes
at 1x:

  PlayerFullScreen-Btn-CloseAD.png   24 x 24  (a white cross on a dark disc)
  History-Icon-Delete.png            62 x 70  (a white cross on a red disc)
  tools/sample-service/data/adverts/pause.png    390 x 236
  tools/sample-service/data/adverts/banner.png   700 x 90
  tools/sample-service/data/adverts/open.png     512 x 374
"""
import math
from functools import partial

from paint import shade

SERVICE_PICTURES = "tools/sample-service/data/adverts/"


def cover(d, width):
    """How much of a pixel at distance d lies inside a stroke of that width."""
    return max(0.0, min(1.0, width / 2 + 0.5 - d))


def inside(d):
    """How much of a pixel at signed distance d (negative inside) is inside."""
    return max(0.0, min(1.0, 0.5 - d))


def cross_distance(x, y, cx, cy, arm):
    """Distance to an X of two strokes of half-length `arm` centred at (cx, cy)."""
    u, v = x - cx, y - cy
    best = float("inf")
    for sx in (1, -1):
        t = max(-arm, min(arm, (u + sx * v) / 2))
        best = min(best, math.hypot(u - t, v - sx * t))
    return best


def close_disc(size, radius, disc, arm, stroke, x, y):
    cx = cy = size / 2
    d = math.hypot(x - cx, y - cy) - radius
    a_disc = inside(d)
    a_cross = cover(cross_distance(x, y, cx, cy, arm), stroke) * a_disc
    r = disc[0] * (1 - a_cross) + 255 * a_cross
    g = disc[1] * (1 - a_cross) + 255 * a_cross
    b = disc[2] * (1 - a_cross) + 255 * a_cross
    return (r, g, b, 255 * max(a_disc * disc[3] / 255, a_cross))


def delete_button(x, y):
    """A red disc with a white rim and a white cross, centred in 62 x 70."""
    cx, cy, radius = 31, 35, 17
    dist = math.hypot(x - cx, y - cy)
    a_disc = inside(dist - radius)
    rim = cover(abs(dist - radius + 1.5), 3) * a_disc
    a_cross = cover(cross_distance(x, y, cx, cy, 6.5), 3.2) * a_disc
    white = max(rim, a_cross)
    base = (200, 40, 40)
    return tuple(c * (1 - white) + 255 * white for c in base) + (255 * a_disc,)


def advert_picture(w, h, top, bottom, accent, x, y):
    """A vertical gradient with a band of stripes and an accent disc."""
    t = y / h
    c = [top[i] * (1 - t) + bottom[i] * t for i in range(3)]
    if int((x + y) / 14) % 2 == 0 and h * 0.72 < y < h * 0.86:
        c = [min(255, v + 30) for v in c]
    d = math.hypot(x - w * 0.8, y - h * 0.42) - min(w, h) * 0.22
    a = inside(d)
    c = [c[i] * (1 - a) + accent[i] * a for i in range(3)]
    # A white frame line inside the edge.
    if min(x, y, w - x, h - y) < 3:
        c = [255, 255, 255]
    return (*c, 255)


def pictures():
    return {
        "PlayerFullScreen-Btn-CloseAD.png": partial(shade, 24, 24, partial(close_disc, 24, 11, (30, 30, 30, 200), 4.5, 2.2),
                                                    rounded_values=True),
        "History-Icon-Delete.png": partial(shade, 62, 70, delete_button, rounded_values=True),
    }


def other_pictures():
    """The sample service's advert pictures, by their path from the top of the repository."""
    return {
        SERVICE_PICTURES + "pause.png": partial(shade, 390, 236, partial(advert_picture, 390, 236, (40, 90, 170),
                                                                         (20, 30, 70), (250, 200, 60)),
                                                rounded_values=True),
        SERVICE_PICTURES + "banner.png": partial(shade, 700, 90, partial(advert_picture, 700, 90, (170, 60, 50),
                                                                         (90, 20, 30), (250, 230, 200)),
                                                 rounded_values=True),
        SERVICE_PICTURES + "open.png": partial(shade, 512, 374, partial(advert_picture, 512, 374, (40, 140, 90),
                                                                        (10, 50, 40), (240, 240, 120)),
                                               rounded_values=True),
    }

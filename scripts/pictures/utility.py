"""The pictures of the utility views in resources/Utility.bundle: the
activity spinner's ring (30 x 30, white, fading in clockwise from nine
o'clock, turned by the view) and the six frames of the loading view
(79 x 61: six dots on a ring, one of them lit, going round clockwise)."""
import math
from functools import partial

from paint import circle, draw, ring

BUNDLE = "Utility.bundle/"
DIM = (110, 110, 110, 255)
LIT = (255, 255, 255, 255)


def spinner():
    def colour(x, y):
        turn = (math.degrees(math.atan2(y - 15, x - 15)) + 180) / 360
        return (255, 255, 255, round(40 + 215 * turn))
    return draw(30, 30, [(ring(15, 15, 13, 8.8), colour)])


def loading_frame(lit):
    shapes = []
    for k in range(6):
        a = -math.pi / 2 + k * math.pi / 3
        shapes.append((circle(40 + 18 * math.cos(a), 31 + 18 * math.sin(a), 4.5), LIT if k == lit else DIM))
    return draw(79, 61, shapes)


def pictures():
    t = {BUNDLE + "QVActivityIndicatorView-Normal.png": spinner}
    for k in range(6):
        t[BUNDLE + "QVLoadingView-%02d.png" % (k + 1)] = partial(loading_frame, k)
    return t

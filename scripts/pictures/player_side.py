"""The pictures of the tablet player's side panel, its toasts and its
loading background. Flat shapes at 1x, in the sizes the views use; the
column's icons end 4 points above their pictures' bottom edge, where the
row's label begins:

  PlayerFullScreen-bg-left.png                    84 x 392 (stretched column)
  PlayerFullScreen-Btn-Download-Normal/Highlighted/Disable.png   42 x 42
  PlayerFullScreen-Btn-Favourite.png, -Favourited.png            42 x 42
  PlayerFullScreen-Btn-Subscribe.png, -Subscribed.png            42 x 42
  PlayerFullScreen-Btn-Share-Normal.png                          42 x 42
  PlayerFullScreen-Btn-Favourite/Subscribe/Share-Disable.png     42 x 42 (the
      normal signs in the column's disabled grey, for a downloaded play)
  PlayerFullScreen-Btn-Airplay-Disable.png                       44 x 41 (the
      control panel's AirPlay sign in the column's disabled grey)
  QMVideoPlayerViewController_icon_forbid/fast_forward/fast_backword.png  60 x 60
  QMPlayerLoadingView_bg_iPad.png                 160 x 90
"""
from functools import partial

import text
from player_controls import airplay
from header_bar import PRODUCT
from paint import circle, draw, polygon, rect, ring, rounded, star

GREY = (150, 150, 150, 255)
WHITE = (240, 240, 240, 255)
RED = (198, 43, 45, 255)
DIM = (80, 80, 80, 255)


def download(colour):
    return [(ring(21, 19, 17, 15), colour), (rect(19, 8, 23, 21), colour),
            (polygon([(13, 19), (29, 19), (21, 28)]), colour)]


def favourite(colour):
    return [(star(21, 22, 19, 8), colour), (star(21, 22, 15, 6), (0, 0, 0, 0))]


def subscribe(colour):
    return [(ring(21, 19, 17, 15), colour), (rect(19, 9, 23, 29), colour), (rect(11, 17, 31, 21), colour)]


def share(colour):
    return [(polygon([(11, 20), (29, 10), (31, 13), (13, 23)]), colour),
            (polygon([(13, 19), (31, 29), (29, 32), (11, 22)]), colour),
            (circle(11, 21, 6), colour), (circle(31, 11, 6), colour), (circle(31, 31, 6), colour)]


def loading_plate():
    """The plate behind the player's loading spinner: a play sign over the product's name."""
    plate = draw(160, 90, [(rounded(20, 10, 140, 80, 14), (45, 45, 45, 255)),
                           (polygon([(69, 18), (93, 32), (69, 46)]), (90, 90, 90, 255))])
    return text.write(plate, [text.Text(PRODUCT, 80, 68, 15, (120, 120, 120, 255), True, "centre")])


def pictures():
    t = {}
    t["PlayerFullScreen-bg-left.png"] = partial(draw, 84, 392, [(rounded(0, 0, 84, 392, 20), (15, 15, 15, 200)),
                                                   (rect(0, 0, 20, 392), (15, 15, 15, 200))])
    t["PlayerFullScreen-Btn-Download-Normal.png"] = partial(draw, 42, 42, download(GREY))
    t["PlayerFullScreen-Btn-Download-Highlighted.png"] = partial(draw, 42, 42, download(RED))
    t["PlayerFullScreen-Btn-Download-Disable.png"] = partial(draw, 42, 42, download(DIM))
    t["PlayerFullScreen-Btn-Favourite.png"] = partial(draw, 42, 42, favourite(GREY))
    t["PlayerFullScreen-Btn-Favourite-Disable.png"] = partial(draw, 42, 42, favourite(DIM))
    t["PlayerFullScreen-Btn-Favourited.png"] = partial(draw, 42, 42, [(star(21, 22, 19, 8), RED)])
    t["PlayerFullScreen-Btn-Subscribe.png"] = partial(draw, 42, 42, subscribe(GREY))
    t["PlayerFullScreen-Btn-Subscribe-Disable.png"] = partial(draw, 42, 42, subscribe(DIM))
    t["PlayerFullScreen-Btn-Subscribed.png"] = partial(draw, 42, 42, [(circle(21, 19, 17), RED),
                                                         (polygon([(11, 19), (14, 16), (19, 21), (29, 11), (32, 14),
                                                                   (19, 27)]), WHITE)])
    t["PlayerFullScreen-Btn-Share-Normal.png"] = partial(draw, 42, 42, share(GREY))
    t["PlayerFullScreen-Btn-Share-Disable.png"] = partial(draw, 42, 42, share(DIM))
    airplay(t, "PlayerFullScreen-Btn-Airplay-Disable.png", DIM, 44, 41)
    t["QMVideoPlayerViewController_icon_forbid.png"] = partial(draw, 60, 60, [
        (ring(30, 30, 26, 21), WHITE),
        (polygon([(14, 18), (18, 14), (46, 42), (42, 46)]), WHITE)])
    t["QMVideoPlayerViewController_icon_fast_forward.png"] = partial(draw, 60, 60, [
        (polygon([(8, 14), (30, 30), (8, 46)]), WHITE), (polygon([(30, 14), (52, 30), (30, 46)]), WHITE)])
    t["QMVideoPlayerViewController_icon_fast_backword.png"] = partial(draw, 60, 60, [
        (polygon([(52, 14), (30, 30), (52, 46)]), WHITE), (polygon([(30, 14), (8, 30), (30, 46)]), WHITE)])
    t["QMPlayerLoadingView_bg_iPad.png"] = loading_plate
    return t

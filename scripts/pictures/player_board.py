"""The pictures of the player's boards and bars:
the list boards' background and bottom mask, the poster frames (normal,
marked, touched), the top bar's background, back button and list-button
backgrounds, the contest mode's cover and replay buttons. Flat shapes at 1x:

  PlayerFullScreen-Series-BG.png          24 x 24 (stretched, caps 10)
  PlayerFullScreen-Series-Mask.png         4 x 40 (stretched sideways)
  PlayerEpisode-PostBg-{Normal,Selected,Highlighted}.png  40 x 40 (caps 18)
  PlayerFullScreen-TopBar-Bg.png           4 x 54 (opaque: board rows scrolled
                                           under the bar do not show through)
  PlayerFullScreen-Btn-Back-Normal.png    24 x 24
  PlayerEpisode-Btn-{Normal,Selected}.png 20 x 52 (left cap 8)
  CVVideoPlayerViewController_bg_loading.png  320 x 180
  CVRurodAvuvuViewController_btn_replay_{a,b}.png  64 x 64
  yellow star 17－17.png                17 x 17 (the hyphen is the full-width one)
"""
import math
from functools import partial

from paint import shade, star as paint_star


def frame(w, h, width, colour, radius=6):
    """A rounded ring `width` thick along the edges; clear inside and outside."""
    def at(x, y):
        dx = max(radius - x, 0, x - (w - radius))
        dy = max(radius - y, 0, y - (h - radius))
        if math.hypot(dx, dy) > radius:
            return (0, 0, 0, 0)
        edge = min(x, y, w - x, h - y)
        return colour if edge <= width else (0, 0, 0, 0)
    return at


def chevron(x, y):
    # a left-pointing chevron, 3 points thick
    d1 = abs((x - 8) - (12 - y) * 0.8) if y <= 12 else 99
    d2 = abs((x - 8) - (y - 12) * 0.8) if y > 12 else 99
    return (255, 255, 255, 255) if min(d1, d2) < 1.6 and 4 <= y <= 20 else (0, 0, 0, 0)


def cover(x, y):
    d = math.hypot(x - 160, y - 90)
    if d < 36:
        return (110, 110, 120, 255) if d > 30 or abs(x - 160) < 4 else (30, 30, 34, 255)
    return (30, 30, 34, 255)


def replay(fill):
    def at(x, y):
        d = math.hypot(x - 32, y - 32)
        if d > 30:
            return (0, 0, 0, 0)
        if 14 < d < 20 and not (x > 32 and y < 32):
            return (255, 255, 255, 255)
        if x > 32 and y < 32 and 36 < x < 50 and 14 < y < 28 and (x - 36) + (28 - y) < 14:
            return (255, 255, 255, 255)
        return fill
    return at


def star(cx, cy, outer, inner):
    inside = paint_star(cx, cy, outer, inner)
    return lambda x, y: (250, 200, 40, 255) if inside(x, y) else (0, 0, 0, 0)


def pictures():
    t = {}
    t["PlayerFullScreen-Series-BG.png"] = partial(shade, 24, 24,
          lambda x, y: (70, 70, 74, 255) if x < 1 else (22, 22, 24, 235))
    t["PlayerFullScreen-Series-Mask.png"] = partial(shade, 4, 40, lambda x, y: (0, 0, 0, 255 * y / 40))
    t["PlayerEpisode-PostBg-Normal.png"] = partial(shade, 40, 40, frame(40, 40, 5, (90, 90, 96, 255)))
    t["PlayerEpisode-PostBg-Selected.png"] = partial(shade, 40, 40, frame(40, 40, 7, (245, 140, 30, 255)))
    t["PlayerEpisode-PostBg-Highlighted.png"] = partial(shade, 40, 40, frame(40, 40, 7, (235, 235, 235, 255)))
    t["PlayerFullScreen-TopBar-Bg.png"] = partial(shade, 4, 54,
          lambda x, y: (60, 60, 64, 255) if y > 52 else (28 - y / 6, 28 - y / 6, 30 - y / 6, 255))
    t["PlayerFullScreen-Btn-Back-Normal.png"] = partial(shade, 24, 24, chevron)
    t["PlayerEpisode-Btn-Normal.png"] = partial(shade, 20, 52, lambda x, y: (80, 80, 86, 255) if x < 1 else (0, 0, 0, 0))
    t["PlayerEpisode-Btn-Selected.png"] = partial(shade, 20, 52,
          lambda x, y: (245, 140, 30, 255) if y > 48 else ((80, 80, 86, 255) if x < 1 else (40, 40, 44, 230)))
    t["CVVideoPlayerViewController_bg_loading.png"] = partial(shade, 320, 180, cover)
    t["CVRurodAvuvuViewController_btn_replay_a.png"] = partial(shade, 64, 64, replay((0, 0, 0, 160)))
    t["CVRurodAvuvuViewController_btn_replay_b.png"] = partial(shade, 64, 64, replay((245, 140, 30, 220)))
    t["yellow star 17\uff0d17.png"] = partial(shade, 17, 17, star(8.5, 9.2, 8.5, 3.6))
    return t

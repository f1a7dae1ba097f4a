"""The wireless share's pictures: the default thumbnail sent for a video
without a cached picture, the tile's fallback picture, the two pictures of
the introduction (two tablets side by side, and the radio waves between
them), the frame of the tablet list and the tablet row's icon. Flat shapes
at 1x; sizes in pixels are the sizes in points the views use:

  download_default.png                         120 x 165
  video_bg_frame.png                           120 x 165
  DownloadWirelesshare-Alert-Ipad.png          200 x 150
  DownloadWirelesshare-Alert-Bluetooth.png     200 x 150
  share_icon_ipad.png                           30 x 36
"""
from functools import partial

from paint import circle, draw, full, polygon, rect, ring, rounded, segment

WHITE = (255, 255, 255, 255)
CLEAR = (0, 0, 0, 0)
GREY = (150, 152, 156, 255)
LIGHT = (214, 216, 220, 255)
DARK = (72, 74, 79, 255)
BLUE = (58, 133, 222, 255)
ORANGE = (232, 128, 38, 255)


def poster(back, band):
    return draw(120, 165, [(full(120, 165), back), (rect(0, 120, 120, 165), band),
                           (polygon([(48, 50), (48, 90), (80, 70)]), WHITE)])


def tablet(x0, y0, w, h):
    return [(rounded(x0, y0, x0 + w, y0 + h, 8), DARK), (rect(x0 + 6, y0 + 8, x0 + w - 6, y0 + h - 12), (200, 220, 245, 255)),
            (circle(x0 + w / 2, y0 + h - 6, 2.5), LIGHT)]


def two_tablets():
    return draw(200, 150, [(full(200, 150), CLEAR)] + tablet(18, 30, 70, 96) + tablet(112, 30, 70, 96)
                + [(polygon([(92, 70), (108, 70), (108, 64), (118, 78), (108, 92), (108, 86), (92, 86)]), ORANGE)])


def waves():
    shapes = [(full(200, 150), CLEAR)] + tablet(70, 36, 60, 84)
    for r in (22, 34, 46):
        shapes.append((ring(100, 78, r + 18, r + 15), BLUE))
    return draw(200, 150, shapes + tablet(70, 36, 60, 84))


def pictures():
    t = {}
    t["download_default.png"] = partial(poster, GREY, (120, 122, 126, 255))
    t["video_bg_frame.png"] = partial(poster, LIGHT, (190, 192, 196, 255))
    t["DownloadWirelesshare-Alert-Ipad.png"] = two_tablets
    t["DownloadWirelesshare-Alert-Bluetooth.png"] = waves
    t["share_icon_ipad.png"] = partial(draw, 30, 36, tablet(0, 0, 30, 36))
    return t

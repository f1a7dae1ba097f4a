"""The pictures of the cover flow, the overlay hint, the first-run guide
page and the intro view. Plain 1x PNGs whose pixel sizes are
the point sizes the views use. Whole-pixel canvas drawings; the hint's
bubble is sampled shapes; the hint, the guide's card and its enter button
carry their words."""
import math
from functools import partial

import text
from paint import Canvas, draw, polygon, rounded


def ring(size, width, colour, gap_from, gap_to):
    c = Canvas(size, size)
    r_out = size / 2.0 - 0.5
    r_in = r_out - width
    mid = (size - 1) / 2.0
    for y in range(size):
        for x in range(size):
            d = math.hypot(x - mid, y - mid)
            angle = math.degrees(math.atan2(y - mid, x - mid)) % 360
            if r_in <= d <= r_out and not (gap_from <= angle <= gap_to):
                edge = min(d - r_in, r_out - d)
                alpha = int(255 * max(0.0, min(1.0, edge + 0.5)))
                c.put(x, y, colour + (alpha,))
    return c.picture()


def vertical_gradient(w, h, top, bottom):
    c = Canvas(w, h)
    for y in range(h):
        t = y / max(1, h - 1)
        col = tuple(int(top[i] + (bottom[i] - top[i]) * t) for i in range(4))
        c.rect(0, y, w, 1, col)
    return c.picture()


def info(size):
    c = Canvas(size, size)
    mid = (size - 1) / 2.0
    for y in range(size):
        for x in range(size):
            d = math.hypot(x - mid, y - mid)
            if d <= size / 2.0 - 0.5:
                c.put(x, y, (255, 255, 255, 230))
    blue = (40, 110, 200, 255)
    c.rect(size // 2 - 2, size // 2 - 2, 4, 10, blue)
    c.rect(size // 2 - 2, size // 2 - 8, 4, 4, blue)
    return c.picture()


def glow_frame(w, h, t, colour):
    c = Canvas(w, h)
    for i in range(t):
        alpha = int(colour[3] * (1 - i / float(t)))
        c.frame(i, i, w - 2 * i, h - 2 * i, 1, colour[:3] + (alpha,))
    return c.picture()


def page(w, h, top, bottom, band=None):
    c = Canvas(w, h)
    for y in range(h):
        t = y / max(1, h - 1)
        c.rect(0, y, w, 1, tuple(int(top[i] + (bottom[i] - top[i]) * t) for i in range(3)) + (255,))
    if band:
        x, y, bw, bh, col = band
        c.rect(x, y, bw, bh, col)
    return c.picture()


def close_button(size, colour):
    c = Canvas(size, size)
    mid = (size - 1) / 2.0
    for y in range(size):
        for x in range(size):
            if math.hypot(x - mid, y - mid) <= size / 2.0 - 0.5:
                c.put(x, y, colour)
    for i in range(size // 4, size - size // 4):
        for k in (-1, 0, 1):
            c.put(i + k, i, (255, 255, 255, 255))
            c.put(size - 1 - i + k, i, (255, 255, 255, 255))
    return c.picture()


def hint():
    """The first-run hint over the offline-cache button: it is centred on a
    point left of and above the button, so a speech bubble with the
    sentence points down to the right, where the button is."""
    orange, ink = (230, 90, 30, 255), (70, 72, 76, 255)
    bubble = [(rounded(0, 0, 222, 70, 10), orange), (rounded(3, 3, 219, 67, 8), (255, 255, 255, 240)),
              (polygon([(170, 64), (206, 64), (236, 88)]), orange),
              (polygon([(176, 66), (200, 66), (226, 84)]), (255, 255, 255, 240))]
    picture = draw(260, 90, bubble)
    return text.write(picture, [text.Text("离线缓存的视频都在这里", 16, 30, 16, orange, True),
                                text.Text("没有网络也能随时观看", 16, 54, 14, ink)])


def welcome_card():
    """The first-run guide's card: a welcome with the product's name and what it offers."""
    card = page(420, 260, (250, 250, 250), (220, 226, 235), (30, 30, 360, 20, (230, 90, 30, 255)))
    ink, grey = (60, 62, 66, 255), (110, 112, 118, 255)
    return text.write(card, [text.Text("欢迎使用Quma视频", 210, 110, 30, ink, True, "centre"),
                             text.Text("电影、电视剧、综艺、动漫和直播，一个都不少", 210, 160, 17, grey, False, "centre"),
                             text.Text("喜欢的视频缓存下来，没有网络也能看", 210, 192, 17, grey, False, "centre")])


def enter_button():
    """The guide's enter button, its words on it."""
    button = page(111, 63, (240, 120, 50), (210, 80, 20))
    return text.write(button, [text.Text("立即体验", 55, 38, 20, (255, 255, 255, 255), True, "centre")])


def plain_frame(w, h, thickness, colour):
    c = Canvas(w, h)
    c.frame(0, 0, w, h, thickness, colour)
    return c.picture()


def developer_button():
    c = Canvas(87, 37, (70, 76, 90, 255))
    c.frame(0, 0, 87, 37, 1, (110, 118, 134, 255))
    return c.picture()


def pictures():
    t = {}
    # cover flow
    t["highlight_frame.png"] = partial(glow_frame, 548, 308, 4, (255, 255, 255, 220))
    t["highlight.png"] = partial(glow_frame, 540, 300, 10, (120, 190, 255, 200))
    t["waiting_frame.png"] = partial(glow_frame, 120, 120, 3, (200, 200, 200, 160))
    t["loading_o.png"] = partial(ring, 80, 6, (230, 230, 230), 300, 359)
    t["loading_i.png"] = partial(ring, 50, 5, (120, 180, 240), 120, 179)
    t["cover.png"] = partial(vertical_gradient, 540, 300, (255, 255, 255, 60), (255, 255, 255, 0))
    t["gradient.png"] = partial(vertical_gradient, 538, 60, (0, 0, 0, 0), (0, 0, 0, 200))
    t["info.png"] = partial(info, 30)
    # overlay hint and first-run guide
    t["Guide-Cache.png"] = hint
    t["guide3-1.png"] = partial(page, 1024, 748, (30, 60, 110), (10, 20, 40))
    t["guide3-2.png"] = welcome_card
    t["guide3-3.png"] = enter_button
    t["guide1-1.png"] = partial(page, 1024, 748, (40, 70, 60), (15, 30, 25))
    t["guide1-2.png"] = partial(page, 400, 300, (235, 240, 236), (210, 220, 214))
    t["guide1-3.png"] = partial(ring, 160, 14, (230, 90, 30), 80, 100)
    t["guide1-4.png"] = partial(info, 40)
    t["guide1-5-1.png"] = partial(close_button, 24, (40, 110, 200, 255))
    t["guide2-1.png"] = partial(page, 1024, 748, (60, 50, 40), (25, 20, 15))
    t["guide2-2.png"] = partial(page, 443, 282, (245, 240, 230), (225, 215, 200))
    t["guide2-4.png"] = partial(plain_frame, 443, 282, 4, (120, 100, 70, 255))
    t["LightSpot_intro_1.png"] = partial(page, 1024, 748, (20, 40, 80), (10, 10, 30))
    # developer screen buttons
    t["downloadBt_Bg.png"] = developer_button
    # intro view
    t["introViewClose_normal.png"] = partial(close_button, 44, (0, 0, 0, 160))
    t["introViewClose_highlight.png"] = partial(close_button, 44, (230, 90, 30, 220))
    return t

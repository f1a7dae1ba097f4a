"""The pictures of the player's control panel: the
panel and progress-bar backgrounds, the slider track, buffer and thumb, the
head/tail and view-point marks, the callout pieces, the play, pause,
previous, next, definition, AirPlay, view-mode and volume buttons, the volume
slider, the definition menu and settings board backgrounds, the skip prompt
and skip setting board pieces and their switch. Flat shapes at 1x; the pixel
sizes are the point sizes the views lay themselves out by (stretchable
pictures are small). Sampled shapes."""
from functools import partial

import math

from paint import circle, draw, polygon, rect, ring as ring_between, rounded, vertical

WHITE = (255, 255, 255, 255)
LIGHT = (225, 226, 230, 255)
PRESSED = (198, 43, 45, 255)


def vgradient(top, bottom, h):
    return vertical(top, bottom, h, int)


def ring(cx, cy, r_out, r_in):
    return ring_between(cx, cy, r_out, r_in, inner_edge=True)


def triangle_right(cx, cy, s):
    return polygon([(cx - s * 0.45, cy - s * 0.55), (cx + s * 0.6, cy), (cx - s * 0.45, cy + s * 0.55)])


def play_button(t, name, size, colour, ring_colour):
    c = size / 2
    t[name] = partial(draw, size, size, [(ring(c, c, size * 0.36, size * 0.33), ring_colour),
                            (triangle_right(c + 2, c, size * 0.26), colour)])


def pause_button(t, name, size, colour, ring_colour):
    c = size / 2
    bar = size * 0.07
    t[name] = partial(draw, size, size, [(ring(c, c, size * 0.36, size * 0.33), ring_colour),
                            (rect(c - 3 * bar, c - size * 0.14, c - bar, c + size * 0.14), colour),
                            (rect(c + bar, c - size * 0.14, c + 3 * bar, c + size * 0.14), colour)])


def skip_button(t, name, forward, colour):
    s, c = 60, 30
    d = 1 if forward else -1
    tri1 = polygon([(c - 10 * d, c - 9), (c + 2 * d, c), (c - 10 * d, c + 9)])
    tri2 = polygon([(c + 0 * d, c - 9), (c + 12 * d, c), (c + 0 * d, c + 9)])
    bar = rect(min(c + 12 * d, c + 15 * d), c - 9, max(c + 12 * d, c + 15 * d), c + 9)
    t[name] = partial(draw, s, s, [(tri1, colour), (tri2, colour), (bar, colour)])


def speaker(t, name, colour, muted):
    s, c = 89, 44.5
    shapes = [(rect(c - 16, c - 7, c - 8, c + 7), colour),
              (polygon([(c - 9, c - 7), (c + 2, c - 15), (c + 2, c + 15), (c - 9, c + 7)]), colour)]
    if muted:
        shapes += [(lambda x, y: abs((x - c - 12) - (y - c)) < 2 and abs(y - c) < 8, colour),
                   (lambda x, y: abs((x - c - 12) + (y - c)) < 2 and abs(y - c) < 8, colour)]
    else:
        shapes += [(lambda x, y: 8 <= math.hypot(x - c - 2, y - c) <= 10.5 and x > c + 6, colour),
                   (lambda x, y: 14 <= math.hypot(x - c - 2, y - c) <= 16.5 and x > c + 9, colour)]
    t[name] = partial(draw, s, s, shapes)


def volume_bars(t, name, colour):
    # Eight bars rising to the right, in a 103 x 66 picture.
    shapes = []
    for i in range(8):
        x0 = 4 + i * 12.4
        h = 10 + i * 4.5
        shapes.append((rect(x0, 43 - h, x0 + 8, 43), colour))
    t[name] = partial(draw, 103, 66, shapes)


def airplay(t, name, colour, w, h):
    cx, cy = w / 2, h / 2 - 4
    shapes = [(lambda x, y: rect(cx - 15, cy - 10, cx + 15, cy + 8)(x, y) and not rect(cx - 12, cy - 7, cx + 12, cy + 5)(x, y),
               colour),
              (polygon([(cx - 8, cy + 14), (cx, cy + 5), (cx + 8, cy + 14)]), colour)]
    t[name] = partial(draw, w, h, shapes)


def screen_mode(t, name, colour, shrink):
    """Four corner brackets. Entering full screen: each bracket's corner sits
    at the outer corner and its arms run inwards. Leaving it: each corner
    sits near the centre and its arms run outwards, so the brackets point in."""
    s, c = 60, 30
    arm, thick = 8, 2.5
    shapes = []
    for dx, dy in ((-1, -1), (1, -1), (-1, 1), (1, 1)):
        reach = 6 if shrink else 15  # distance of the bracket's corner from the centre
        run = 1 if shrink else -1    # arms run away from the centre (1) or towards it (-1)
        ox, oy = c + dx * reach, c + dy * reach
        hx, vy = ox + run * dx * arm, oy + run * dy * arm
        tx, ty = ox + run * dx * thick, oy + run * dy * thick
        shapes.append((rect(min(ox, hx), min(oy, ty), max(ox, hx), max(oy, ty)), colour))
        shapes.append((rect(min(ox, tx), min(oy, vy), max(ox, tx), max(oy, vy)), colour))
    t[name] = partial(draw, s, s, shapes)


def pictures():
    t = {}
    # Panel and progress bar.
    # The full-screen panel is opaque: what the overlay holds under it (the
    # episode and related lists run down to the screen's bottom) stays hidden.
    t["PlayerFullScreen-bg01.png"] = partial(draw, 1024, 142, [(rect(0, 0, 1024, 142), vgradient((24, 25, 28, 255), (10, 11, 13, 255), 60)),
                                                  (rect(0, 32, 1024, 33), (58, 60, 66, 255))])
    t["PlayerInLine-bg01.png"] = partial(draw, 4, 62, [(rect(0, 0, 4, 62), vgradient((30, 31, 35, 255), (10, 10, 12, 255), 62))])
    t["PlayerFullScreen-ProgressBarBg-Bg.png"] = partial(draw, 12, 32, [(rect(0, 0, 12, 32), (14, 15, 17, 235)),
                                                            (rect(0, 31, 12, 32), (60, 62, 68, 255))])
    t["PlayerFullScreen-Progress-Bg.png"] = partial(draw, 12, 6, [(rounded(0, 0, 12, 6, 3), (62, 64, 70, 255))])
    t["PlayerFullScreen-Bg-Cache.png"] = partial(draw, 12, 6, [(rounded(0, 0, 12, 6, 3), (120, 122, 128, 255))])
    t["PlayerFullScreen-Btn-ProgressBar-Normal.png"] = partial(draw, 32, 32, [(circle(16, 16, 10), (235, 235, 238, 255)),
                                                                 (circle(16, 16, 4), (190, 40, 42, 255))])
    t["PlayerFullScreen-Btn-ProgressBar-Highlighted.png"] = partial(draw, 32, 32, [(circle(16, 16, 12), (250, 250, 252, 255)),
                                                                      (circle(16, 16, 5), PRESSED)])
    t["PlayerFullScreen-ViewPiont.png"] = partial(draw, 8, 8, [(circle(4, 4, 3.5), (240, 190, 60, 255))])
    t["PlayerProgress-VideoPoint.png"] = partial(draw, 4, 12, [(rect(0, 0, 4, 12), (245, 245, 245, 255))])
    # Callout.
    t["PlayerFullScreen-Btn-ViewPiontBg.png"] = partial(draw, 52, 52, [(rounded(0, 0, 52, 52, 8), (15, 15, 17, 225)),
                                                          (rounded(0, 0, 52, 52, 8), (15, 15, 17, 225))])
    t["PlayerFullScreen-ViewPiont-Arrow.png"] = partial(draw, 22, 22, [(ring(11, 11, 10.5, 9), WHITE), (triangle_right(12, 11, 10), WHITE)])
    t["Player-WatchingFocus-Arrow.png"] = partial(draw, 16, 8, [(polygon([(0, 0), (16, 0), (8, 8)]), (15, 15, 17, 225))])
    # Buttons of the panel.
    play_button(t, "PlayerFullScreen-Btn-Play-Normal.png", 88, LIGHT, (200, 200, 205, 255))
    play_button(t, "PlayerFullScreen-Btn-Play-Highlighted.png", 88, PRESSED, PRESSED)
    pause_button(t, "PlayerFullScreen-Btn-Pause-Normal.png", 88, LIGHT, (200, 200, 205, 255))
    pause_button(t, "PlayerFullScreen-Btn-Pause-Highlighted.png", 88, PRESSED, PRESSED)
    play_button(t, "PlayerInLine-Btn-Play-Normal.png", 60, LIGHT, (200, 200, 205, 255))
    play_button(t, "PlayerInLine-Btn-Play-Highlighted.png", 60, PRESSED, PRESSED)
    pause_button(t, "PlayerInLine-Btn-Pause-Normal.png", 60, LIGHT, (200, 200, 205, 255))
    pause_button(t, "PlayerInLine-Btn-Pause-Highlighted.png", 60, PRESSED, PRESSED)
    for kind, forward in (("Previous", False), ("Next", True)):
        skip_button(t, "PlayerFullScreen-Btn-%s-Normal.png" % kind, forward, LIGHT)
        skip_button(t, "PlayerFullScreen-Btn-%s-Highlighted.png" % kind, forward, PRESSED)
        skip_button(t, "PlayerFullScreen-Btn-%s-Disabled.png" % kind, forward, (80, 80, 85, 255))
    outline = lambda x, y: rounded(9, 17, 51, 43, 5)(x, y) and not rounded(11, 19, 49, 41, 4)(x, y)
    t["PlayerFullScreen-Btn-Clarity-Normal.png"] = partial(draw, 60, 60, [(outline, (127, 127, 127, 255))])
    t["PlayerFullScreen-Btn-Clarity-Highted.png"] = partial(draw, 60, 60, [(outline, PRESSED)])
    airplay(t, "PlayerFullScreen-Btn-Airplay-Normal.png", LIGHT, 44, 41)
    airplay(t, "PlayerFullScreen-Btn-Airplay-Highlighted.png", PRESSED, 44, 41)
    airplay(t, "PlayerFullScreen-Btn-Airplay-Selected.png", (60, 130, 240, 255), 44, 41)
    screen_mode(t, "PlayerFullScreen-Btn-SmallScreen-Normal.png", LIGHT, True)
    screen_mode(t, "PlayerFullScreen-Btn-SmallScreen-Highlighted.png", PRESSED, True)
    screen_mode(t, "DetailsPageLive-Btn-FullScreen-Normal.png", LIGHT, False)
    screen_mode(t, "DetailsPageLive-Btn-FullScreen-Highlighted.png", PRESSED, False)
    # Downloaded-file badge: a box with a downward arrow.
    t["PlayerFullScreen-icon-LocalVideo.png"] = partial(draw, 34, 24, [(rounded(0, 0, 34, 24, 4), (60, 140, 80, 230)),
                                                          (rect(15, 4, 19, 13), WHITE),
                                                          (polygon([(10, 12), (24, 12), (17, 19)]), WHITE),
                                                          (rect(8, 19, 26, 21), WHITE)])
    # Volume.
    speaker(t, "PlayerFullScreen-Btn-Volume-Normal.png", LIGHT, False)
    speaker(t, "PlayerFullScreen-Btn-Volume-Highlighted.png", PRESSED, False)
    speaker(t, "PlayerFullScreen-Btn-VolumeMute-Normal.png", LIGHT, True)
    speaker(t, "PlayerFullScreen-Btn-VolumeMute-Highlighted.png", PRESSED, True)
    volume_bars(t, "PlayerFullScreen-VolumeSlider-Normal.png", (70, 72, 78, 255))
    volume_bars(t, "PlayerFullScreen-VolumeSlider-Highlighted.png", (225, 226, 230, 255))
    # Definition menu, settings board.
    t["PlayerFullScreen-ClaritySettingBg.png"] = partial(draw, 60, 60, [(rounded(0, 0, 60, 60, 10), (20, 21, 24, 235)),
                                                           (lambda x, y: rounded(0, 0, 60, 60, 10)(x, y) and not rounded(1, 1, 59, 59, 9)(x, y),
                                                            (80, 82, 88, 255))])
    t["PlayerFullScreen-Setting-Bg.png"] = partial(draw, 40, 40, [(rounded(0, 0, 40, 40, 10), (22, 23, 26, 240))])
    t["PlayerFullScreen-Btn-SettingBoard-Closed-Normal.png"] = partial(draw, 30, 30,
         [(circle(15, 15, 13), (70, 72, 78, 255)),
          (lambda x, y: abs((x - 15) - (y - 15)) < 1.6 and abs(x - 15) < 7, WHITE),
          (lambda x, y: abs((x - 15) + (y - 15)) < 1.6 and abs(x - 15) < 7, WHITE)])
    t["PlayerSetting-Line.png"] = partial(draw, 4, 2, [(rect(0, 0, 4, 1), (10, 10, 12, 255)), (rect(0, 1, 4, 2), (60, 62, 68, 255))])
    # Skip prompt and skip setting board.
    t["QMSkipVideoHTPrompt_bg_iPad.png"] = partial(draw, 12, 56, [(rounded(0, 4, 12, 44, 5), (15, 15, 17, 225))])
    for suffix, colour in (("a", LIGHT), ("b", PRESSED)):
        t["QMSkipVideoHTPrompt_setting_btn_%s_iPad.png" % suffix] = partial(draw, 40, 40,
             [(ring(20, 20, 9, 5), colour)] + [(rect(19, 7, 21, 33), colour), (rect(7, 19, 33, 21), colour)])
        t["QMSkipVideoHTSetting_close_btn_%s_iPad.png" % suffix] = partial(draw, 62, 35,
             [(rounded(0, 0, 62, 35, 6), (60, 62, 68, 255) if suffix == "a" else PRESSED),
              (lambda x, y: abs((x - 31) - (y - 17.5)) < 1.6 and abs(x - 31) < 7, WHITE),
              (lambda x, y: abs((x - 31) + (y - 17.5)) < 1.6 and abs(x - 31) < 7, WHITE)])
    t["QMSkipVideoHTSetting_bg_iPad.png"] = partial(draw, 40, 40, [(rounded(0, 0, 40, 40, 10), (22, 23, 26, 240))])
    t["QMSwitch_on_bg.png"] = partial(draw, 68, 36, [(rounded(0, 0, 68, 36, 18), (60, 130, 240, 255))])
    t["QMSwitch_oFF_bg.png"] = partial(draw, 68, 36, [(rounded(0, 0, 68, 36, 18), (110, 110, 115, 255))])
    t["QMSwitch_btn_a.png"] = partial(draw, 36, 36, [(circle(18, 18, 16), (245, 245, 247, 255))])
    t["QMSwitch_btn_b.png"] = partial(draw, 36, 36, [(circle(18, 18, 16), (215, 215, 220, 255))])
    # Loading view: the buffering box and the gesture guide (tap, swipe left and right, swipe up and down).
    t["PlayerFullScreen-loanding-Bg.png"] = partial(draw, 50, 50, [(rounded(0, 0, 50, 50, 12), (0, 0, 0, 170))])
    guide = [(rounded(0, 0, 420, 64, 10), (0, 0, 0, 120))]
    for i, kind in enumerate(("tap", "horizontal", "vertical")):
        cx = 70 + i * 140
        guide.append((circle(cx, 32, 9), (230, 230, 235, 255)))
        if kind == "horizontal":
            guide += [(polygon([(cx - 40, 32), (cx - 28, 24), (cx - 28, 40)]), (230, 230, 235, 255)),
                      (polygon([(cx + 40, 32), (cx + 28, 24), (cx + 28, 40)]), (230, 230, 235, 255))]
        elif kind == "vertical":
            guide += [(polygon([(cx, 4), (cx - 8, 16), (cx + 8, 16)]), (230, 230, 235, 255)),
                      (polygon([(cx, 60), (cx - 8, 48), (cx + 8, 48)]), (230, 230, 235, 255))]
        else:
            guide.append((ring(cx, 32, 18, 16), (230, 230, 235, 255)))
    t["Guide-PlayerGesture.png"] = partial(draw, 420, 64, guide)
    return t

"""The pictures of the header bar and the paged list:
the bar backgrounds, the logo, the search, history and user icons, the
personal-centre plate, the back button, the singing-contest entry (icon,
plates and "new" mark), the page background, the logo above the list, the
bottom mask and the pull arrow. Flat shapes at 1x; sizes in pixels are the
sizes in points the views use:

  TopBar-Bg.png, MyspaceTopBar-Bg.png     3 x 56  (stretched, caps 1 and 28)
  logo-horizontal.png                   159 x 46
  Icon-Search/History/User-Normal.png    18 x 18
  HomepageTopbar-Bg-User.png             35 x 53  (caps 17 and 26)
  Back.png                               64 x 34
  RurodAvuvu.png                         40 x 40  (also the sample service's
                                                   static/contest-entry.png)
  RurodAvuvu-Bg(-Highlight).png          25 x 47  (caps 12 and 23)
  RurodAvuvu-New.png                     28 x 15
  Bg.png                                  4 x 4   (stretched over the page)
  Default-Logo.png                      120 x 34
  bottom-Mask.png                         4 x 28  (stretched to 1024 x 28)
  blueArrow.png                          20 x 30
"""
from functools import partial

import text
from paint import circle, draw, full, polygon, rect, ring, rounded, segment, vertical

WHITE = (255, 255, 255, 255)
RED = (196, 44, 38, 255)
DARK_RED = (150, 30, 26, 255)
INK = (77, 79, 79, 255)


def bar_backgrounds(t):
    t["TopBar-Bg.png"] = partial(draw, 3, 56, [(full(3, 56), vertical((250, 250, 251, 255), (226, 228, 231, 255), 56)),
                                  (rect(0, 54, 3, 55), (196, 198, 202, 255)), (rect(0, 55, 3, 56), WHITE)])
    t["MyspaceTopBar-Bg.png"] = partial(draw, 3, 56, [(full(3, 56), vertical((246, 242, 236, 255), (222, 214, 204, 255), 56)),
                                         (rect(0, 54, 3, 55), (190, 180, 168, 255)), (rect(0, 55, 3, 56), WHITE)])


PRODUCT = "Quma视频"


def logo_picture(w, h, badge, ink):
    """The round badge with its play sign, and the product's name beside it
    in the largest bold size that fits the rest of the width."""
    r = h * 0.42
    cx, cy = r + 2, h / 2
    play = polygon([(cx - r * 0.35, cy - r * 0.5), (cx - r * 0.35, cy + r * 0.5), (cx + r * 0.55, cy)])
    picture = draw(w, h, [(circle(cx, cy, r), badge), (play, WHITE)])
    x0 = round(cx + r + h * 0.2)
    size = round(h * 0.6)
    while size > 8 and text.measure(PRODUCT, size, True) > w - x0 - 2:
        size -= 1
    # The baseline a little below the middle centres the capitals and the Chinese characters.
    return text.write(picture, [text.Text(PRODUCT, x0, round(cy + size * 0.36), size, ink, True)])


def logo(t, name, w, h, badge, ink):
    t[name] = partial(logo_picture, w, h, badge, ink)


def icons(t):
    t["Icon-Search-Normal.png"] = partial(draw, 18, 18, [(ring(7.5, 7.5, 6.5, 4.3), INK), (segment(12, 12, 16.5, 16.5, 3), INK)])
    t["Icon-History-Normal.png"] = partial(draw, 18, 18, [(ring(9, 9, 8.5, 6.6), INK), (segment(9, 9, 9, 4.5, 1.8), INK),
                                             (segment(9, 9, 12.5, 10.5, 1.8), INK)])
    t["Icon-User-Normal.png"] = partial(draw, 18, 18, [(circle(9, 5.5, 4), WHITE),
                                          (lambda x, y: y > 10.5 and (x - 9) ** 2 / 64 + (y - 18) ** 2 / 56 <= 1, WHITE)])


def user_plate(t):
    t["HomepageTopbar-Bg-User.png"] = partial(draw, 35, 53, [(full(35, 53), vertical((214, 62, 54, 255), (168, 34, 30, 255), 53)),
                                                (rect(0, 0, 1, 53), DARK_RED), (rect(1, 0, 2, 53), (226, 96, 88, 255))])


def back_button(t):
    body = polygon([(0.5, 17), (14, 0.5), (63.5, 0.5), (63.5, 33.5), (14, 33.5)])
    inner = polygon([(2.5, 17), (15, 2.5), (61.5, 2.5), (61.5, 31.5), (15, 31.5)])
    chevron = [(segment(32, 17, 39, 10, 3), INK), (segment(32, 17, 39, 24, 3), INK)]
    t["Back.png"] = partial(draw, 64, 34, [(body, (170, 172, 176, 255)),
                              (inner, vertical((252, 252, 252, 255), (222, 224, 227, 255), 34))] + chevron)


def microphone():
    """The singing-contest entry's sign, 40 x 40: a red microphone on a stand."""
    mic = [(rounded(15, 5, 25, 24, 5), RED), (ring(20, 17, 9, 7.2), (110, 110, 110, 255)),
           (rect(10, 9, 30, 17), (0, 0, 0, 0)), (rect(19, 26, 21, 32), (110, 110, 110, 255)),
           (rounded(14, 32, 26, 34, 1), (110, 110, 110, 255))]
    # The ring's upper half is cut away again by the clear band, so draw the
    # head last.
    mic.append((rounded(15, 5, 25, 24, 5), RED))
    return draw(40, 40, mic)


def contest_entry(t):
    t["RurodAvuvu.png"] = microphone
    for name, top, bottom in (("RurodAvuvu-Bg.png", (252, 252, 252, 255), (228, 229, 232, 255)),
                              ("RurodAvuvu-Bg-Highlight.png", (220, 221, 224, 255), (200, 201, 205, 255))):
        t[name] = partial(draw, 25, 47, [(rounded(0, 0, 25, 47, 6), (184, 186, 190, 255)),
                            (rounded(1, 1, 24, 46, 5), vertical(top, bottom, 47))])
    t["RurodAvuvu-New.png"] = new_mark


def new_mark():
    """The contest entry's "new" mark: the word in a red pill."""
    return text.write(draw(28, 15, [(rounded(0, 0, 28, 15, 7), RED)]), [text.Text("NEW", 14, 11, 9, WHITE, True, "centre")])


def list_pictures(t):
    t["Bg.png"] = partial(draw, 4, 4, [(full(4, 4), (238, 239, 241, 255))])
    logo(t, "Default-Logo.png", 120, 34, (190, 192, 196, 255), (178, 180, 184, 255))
    t["bottom-Mask.png"] = partial(draw, 4, 28, [(full(4, 28), lambda x, y: (238, 239, 241, round(255 * (y / 28) ** 1.5)))])
    arrow = polygon([(7, 0.5), (13, 0.5), (13, 18), (19.5, 18), (10, 29.5), (0.5, 18), (7, 18)])
    t["blueArrow.png"] = partial(draw, 20, 30, [(arrow, (96, 132, 178, 255))])


def other_pictures():
    """The entry's icon as the sample service names it in its switches."""
    return {"tools/sample-service/data/static/contest-entry.png": microphone}


def pictures():
    t = {}
    bar_backgrounds(t)
    logo(t, "logo-horizontal.png", 159, 46, RED, (90, 92, 96, 255))
    icons(t)
    user_plate(t)
    back_button(t)
    contest_entry(t)
    list_pictures(t)
    return t

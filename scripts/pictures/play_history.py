"""The play-history pictures: the board's panel, its login strip and the
strip's arrow, the empty-list icon, the time line with its day point and
group line, the downloaded mark, the four device icons, and the history
page's poster placeholder, frame, gloss line and time line. Flat shapes at
1x; sizes in pixels are the sizes in points the views use:

  History-Bg.png                    418 x 140  (caps 70, 0, 50, 0: the board's panel with its title band)
  History-LoginClick-Bg.png          20 x 20   (caps 5)
  Login-Click.png                    64 x 26
  History-Bg-Icon.png               130 x 135  (shown 62 x 64 on the board)
  History-Timeline.png                6 x 8    (caps 1, 3, 1, 3)
  History-TimelinePoint.png          22 x 22
  History-Halvingline.png            12 x 2    (caps 1, 5, 1, 5)
  History-Cache.png                  44 x 18
  History-Web/Pad/Phone/Default.png  22 x 19
  Myspace-History-DefaultPostBg.png 118 x 90
  Myspace-History-PostBg.png        124 x 96
  Myspace-History-PostLine.png      118 x 90
  Myspace-Hirstroy-TimelineBg.png     6 x 3    (caps 1, 3, 1, 3)
"""
from functools import partial

from paint import circle, draw, full, polygon, rect, ring, rounded, segment, vertical

GREY = (128, 129, 132, 255)
LINE = (210, 211, 214, 255)
RED = (196, 44, 38, 255)
WHITE = (255, 255, 255, 255)


def board(t):
    # A white panel with a soft shadow 16 to 21 points wide around it and a
    # light title band of 49 points under its top edge.
    w, h = 418, 140
    t["History-Bg.png"] = partial(draw, w, h, [
        (rounded(13, 10, w - 13, h - 4, 14), (0, 0, 0, 22)),
        (rounded(17, 13, w - 17, h - 8, 11), (0, 0, 0, 34)),
        (rounded(21, 16, w - 21, h - 12, 8), (250, 250, 251, 255)),
        (lambda x, y: 21 <= x < w - 21 and 16 <= y < 65 and rounded(21, 16, w - 21, h - 12, 8)(x, y),
         vertical((244, 244, 246, 255), (232, 233, 236, 255), 65)),
        (rect(21, 64, w - 21, 65), LINE)])
    t["History-LoginClick-Bg.png"] = partial(draw, 20, 20, [
        (full(20, 20), (233, 226, 206, 255)), (rect(0, 1, 20, 19), (255, 249, 230, 255))])
    t["Login-Click.png"] = partial(draw, 64, 26, [
        (rounded(0, 0, 64, 26, 13), RED),
        (segment(22, 13, 42, 13, 3), WHITE), (segment(35, 7, 42, 13, 3), WHITE), (segment(35, 19, 42, 13, 3), WHITE)])
    # A grey clock on a faint disc.
    t["History-Bg-Icon.png"] = partial(draw, 130, 135, [
        (circle(65, 67, 62), (232, 233, 236, 255)), (ring(65, 67, 46, 38), (184, 186, 190, 255)),
        (segment(65, 67, 65, 40, 8), (184, 186, 190, 255)), (segment(65, 67, 84, 78, 8), (184, 186, 190, 255))])


def time_line(t):
    t["History-Timeline.png"] = partial(draw, 6, 8, [(rect(2, 0, 4, 8), LINE)])
    # 22 wide: placed at x 12 its centre meets the board's line at x 23.
    t["History-TimelinePoint.png"] = partial(draw, 22, 22, [
        (circle(11, 11, 8.5), LINE), (circle(11, 11, 7), WHITE), (circle(11, 11, 4.5), RED)])
    t["History-Halvingline.png"] = partial(draw, 12, 2, [(rect(0, 0, 12, 1), (224, 225, 228, 255)),
                                                         (rect(0, 1, 12, 2), WHITE)])
    t["Myspace-Hirstroy-TimelineBg.png"] = partial(draw, 6, 3, [(rect(1, 0, 5, 3), LINE)])
    # A green mark with a down arrow onto a bar: the video is downloaded.
    green = (62, 150, 70, 255)
    t["History-Cache.png"] = partial(draw, 44, 18, [
        (rounded(0, 0, 44, 18, 4), green),
        (segment(22, 3, 22, 11, 2.4), WHITE), (polygon([(16, 9), (28, 9), (22, 14)]), WHITE),
        (rect(14, 14.5, 30, 16), WHITE)])


def devices(t):
    t["History-Web.png"] = partial(draw, 22, 19, [
        (ring(11, 9.5, 8.5, 6.8), GREY), (rect(2.5, 8.7, 19.5, 10.3), GREY),
        (lambda x, y: abs((x - 11) ** 2 / 16 + (y - 9.5) ** 2 / 72 - 1) < 0.22, GREY)])
    t["History-Pad.png"] = partial(draw, 22, 19, [
        (rounded(3, 1, 19, 18, 2.5), GREY), (rect(5, 3, 17, 14.5), WHITE), (circle(11, 16.2, 0.9), WHITE)])
    t["History-Phone.png"] = partial(draw, 22, 19, [
        (rounded(6.5, 0.5, 15.5, 18.5, 2), GREY), (rect(8, 2.5, 14, 15), WHITE), (circle(11, 16.8, 0.8), WHITE)])
    t["History-Default.png"] = partial(draw, 22, 19, [
        (rounded(2, 2, 20, 14, 2), GREY), (rect(4, 4, 18, 12), WHITE), (rect(8, 15, 14, 16.5), GREY),
        (rect(6, 16.5, 16, 18), GREY)])


def posters(t):
    # The placeholder: a light grey card with a faint play sign.
    t["Myspace-History-DefaultPostBg.png"] = partial(draw, 118, 90, [
        (full(118, 90), (226, 227, 230, 255)), (circle(59, 45, 18), (212, 213, 217, 255)),
        (polygon([(53, 35), (53, 55), (69, 45)]), (240, 240, 242, 255))])
    t["Myspace-History-PostBg.png"] = partial(draw, 124, 96, [
        (rounded(0, 1, 124, 96, 4), (0, 0, 0, 26)), (rounded(2, 2, 122, 94, 3), (0, 0, 0, 40)),
        (rect(3, 3, 121, 93), WHITE)])
    t["Myspace-History-PostLine.png"] = partial(draw, 118, 90, [
        (lambda x, y: x < 1 or y < 1 or x >= 117 or y >= 89, (255, 255, 255, 150))])


def pictures():
    t = {}
    board(t)
    time_line(t)
    devices(t)
    posters(t)
    return t

"""The pictures of the segment bar (download qualities, weekdays, type tabs,
the uploads page's two tabs) and of the detail page's episode lists.

  ClassifyRank-BtnBg-{Left,Middle,Right,}{Normal,Selected}.png   13 x 39 (side caps 6)
  DetailsPage-SelectedLine.png                 22 x 22  (caps 10; a solid line)
  DetailsPageTV-Time-Icon-{Left,Right}-{Normal,Selected}.png  8 x 15 (page arrows)
  DetailsPage-YearLine.png                     12 x 18  (the year mark of a month button)
  DetailsPageTV-Time-Icon-CacheError.png       44 x 44  (the retry button)
  DetailPage-PostLine-Vertical.png            160 x 120 (a poster's frame line)
  DetailsPageTV-Post-Playing.png              162 x 122 (the playing poster's frame)
  DetailsPageTV-Anthology-Btn.png              43 x 43  (the playing episode number's mark)
  DetailsPage-AlertRange-Bg.png                24 x 24  (caps 10; the download lists' panel)
  DetailsPageTV-Btn-AddCache.png               36 x 36  (a ticked episode number)
  DetailsPageTV-Anthology-Icon-play.png         6 x 9   (the playing episode number's arrow)
  DetailsPageTV-Default-Cache-PostShadow-Horizontal.png  135 x 104
  DetailsPageTV-Default-Cache-PostLine-Vertical.png      131 x 98
  hasadded.png                                 49 x 22  (a video in the download list)
"""
from functools import partial

from paint import draw, polygon, rect, rounded, segment, shade, vertical

ORANGE = (240, 130, 30, 255)
LINE = (214, 215, 218, 255)

SEGMENT_W, SEGMENT_H = 13, 39
EDGE = (160, 162, 167, 255)
# As the filter panels' rows: the bar a grey track, the chosen piece a white
# pill lying on it (edged as the order row's pill).
NORMAL = ((228, 229, 231, 255), (214, 215, 218, 255))
PILL_EDGE = (190, 190, 190, 255)
PILL = ((255, 255, 255, 255), (246, 246, 247, 255))


def segment_shapes(place, selected):
    """A piece of the bar: its part of the grey track, outlined and rounded at
    the bar's ends; the chosen piece also a white pill inset on the track,
    its ends inside the 6-point side caps. No dividers: a line beside the
    pill would cut it off from the track, and the pill alone marks the choice."""
    w, h, r = SEGMENT_W, SEGMENT_H, 6
    left = place in ("Left", "")
    right = place in ("Right", "")
    x0 = 0 if left else -r - 2
    x1 = w if right else w + r + 2
    shapes = [(rounded(x0, 0, x1, h, r), EDGE), (rounded(x0 + 1, 1, x1 - 1, h - 1, r - 1), vertical(*NORMAL, h))]
    if selected:
        shapes += [(rounded(2, 3, w - 2, h - 3, 4), PILL_EDGE), (rounded(3, 4, w - 3, h - 4, 3), vertical(*PILL, h))]
    return shapes


def arrow(pointing_left, lit):
    colour = ORANGE if lit else (190, 192, 196, 255)
    points = [(7, 1), (1, 7.5), (7, 14)] if pointing_left else [(1, 1), (7, 7.5), (1, 14)]
    return draw(8, 15, [(polygon(points), colour)])


def frame_line(w, h, colour, width=1):
    def colour_at(x, y):
        edge = x < width or y < width or x > w - width or y > h - width
        return colour if edge else (0, 0, 0, 0)
    return shade(w, h, colour_at)


def soft_shadow(w, h, inset):
    def colour_at(x, y):
        d = min(x, y, w - x, h - y)
        return (0, 0, 0, max(0, int(70 - 70 * d / inset))) if d < inset else (0, 0, 0, 0)
    return shade(w, h, colour_at)


def retry_button():
    return draw(44, 44, [(rounded(0, 0, 44, 44, 8), (200, 202, 206, 255)), (rounded(1, 1, 43, 43, 7), (246, 246, 247, 255)),
                         (segment(22, 10, 22, 27, 4), (150, 152, 156, 255)), (rounded(20, 31, 24, 35, 2), (150, 152, 156, 255))])


def added_badge():
    white = (255, 255, 255, 255)
    return draw(49, 22, [(rounded(0, 0, 49, 22, 5), (90, 160, 60, 230)), (segment(9, 11, 13, 15, 2.4), white),
                         (segment(13, 15, 20, 7, 2.4), white), (rect(25, 10, 41, 12.5), white)])


def add_cache_mark():
    return draw(36, 36, [(rounded(0, 0, 36, 36, 6), ORANGE), (rounded(2, 2, 34, 34, 4), (255, 236, 214, 255))])


def pictures():
    t = {}
    t["DetailsPage-SelectedLine.png"] = partial(draw, 22, 22, [(rect(0, 0, 22, 22), ORANGE)])
    for side, left in (("Left", True), ("Right", False)):
        for state, lit in (("Normal", False), ("Selected", True)):
            t["DetailsPageTV-Time-Icon-%s-%s.png" % (side, state)] = partial(arrow, left, lit)
    t["DetailsPage-YearLine.png"] = partial(draw, 12, 18, [(rect(0, 2, 2, 16), ORANGE)])
    t["DetailsPageTV-Time-Icon-CacheError.png"] = retry_button
    t["DetailPage-PostLine-Vertical.png"] = partial(frame_line, 160, 120, LINE)
    t["DetailsPageTV-Post-Playing.png"] = partial(frame_line, 162, 122, ORANGE, 3)
    t["DetailsPageTV-Anthology-Btn.png"] = partial(draw, 43, 43, [(rounded(0, 0, 43, 43, 6), (214, 70, 40, 255)),
                                                                   (rounded(1, 1, 42, 42, 5), (232, 96, 52, 255))])
    t["DetailsPage-AlertRange-Bg.png"] = partial(draw, 24, 24, [(rounded(0, 0, 24, 24, 6), (200, 202, 206, 255)),
                                                                 (rounded(1, 1, 23, 23, 5), (250, 250, 251, 255))])
    t["DetailsPageTV-Btn-AddCache.png"] = add_cache_mark
    t["DetailsPageTV-Anthology-Icon-play.png"] = partial(draw, 6, 9, [(polygon([(0, 0), (6, 4.5), (0, 9)]), ORANGE)])
    t["DetailsPageTV-Default-Cache-PostShadow-Horizontal.png"] = partial(soft_shadow, 135, 104, 4)
    t["DetailsPageTV-Default-Cache-PostLine-Vertical.png"] = partial(frame_line, 131, 98, LINE)
    t["hasadded.png"] = added_badge
    for place in ("Left", "Middle", "Right", ""):
        for state, selected in (("Normal", False), ("Selected", True)):
            t["ClassifyRank-BtnBg-%s%s.png" % (place, state)] = partial(draw, SEGMENT_W, SEGMENT_H,
                                                                        segment_shapes(place, selected))
    return t

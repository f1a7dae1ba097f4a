"""The pictures of the detail page's information and comments column, its
comment composer and the outside-provider views:

  DetailsPage-TopBg.png                    202 x 21  (panel top, rounded top corners; caps 100, 10)
  DetailsPage-CommentBg.png                201 x 2   (the column's plain panel colour; caps 100, 0)
  DetailsPage-CommentBottomBg.png          201 x 3   (the column's foot; caps 100, 1)
  DetailsPageTV-VideoInfo-Line.png          81 x 8   (a split line with a soft shadow; caps 40, 0)
  DetailsPage-CommentLine.png              270 x 1   (the line between comments)
  MidPageBaseInfo-NoSigle.png              190 x 39  (an empty-page sign: a sheet with a dash)
  DetailsPageTV-VideoInfo-Icon-Normal.png   35 x 19  (an arrow down: expand)
  DetailsPageTV-VideoInfo-Icon-Selected.png 35 x 19  (an arrow up: collapse)
  DetailsPageComment-TxtFieldBg.png        288 x 60  (the bar that opens the composer: a field with a pen)
  DetailsPageComment-TxtFieldBgmask.png     21 x 21  (a white field with a grey edge; caps 10, 10)
  DetailsPageTV-VideoInfo-Icon-Head.png     36 x 36  (the default avatar: a head and shoulders)
  DetailsPageTV-VideoInfo-Icon-Comment.png  20 x 20  (a speech bubble)
  DetailsPageTV-VideoInfo－Icon－Feedback.png 64 x 52 (the empty-list sign: a large pale bubble)
  shareProvider_selected.png                24 x 24  (a green disc with a white tick)
  AlertTopBar-Bg.png                        81 x 67  (a light title bar; caps 40, 20)
"""
from functools import partial

from paint import circle, draw, polygon, rect, rounded, segment, vertical

PANEL = (246, 246, 244, 255)
EDGE = (214, 214, 210, 255)
GREY = (150, 150, 150, 255)


def top_bg():
    return draw(202, 21, [(rounded(0, 0, 202, 30, 6), EDGE), (rounded(1, 1, 201, 30, 5), PANEL)])


def bottom_bg():
    return draw(201, 3, [(rect(0, 0, 201, 3), EDGE), (rect(1, 0, 200, 2), PANEL)])


def split_line():
    return draw(81, 8, [(rect(2, 3, 79, 4), (205, 205, 200, 255)), (rect(2, 4, 79, 5), (255, 255, 255, 255)),
                        (rect(2, 5, 79, 6), (235, 235, 232, 160))])


def no_single():
    return draw(190, 39, [(rounded(76, 2, 114, 37, 4), EDGE), (rounded(77, 3, 113, 36, 3), (252, 252, 250, 255)),
                          (rect(85, 18, 105, 21), GREY)])


def arrow(up):
    if up:
        points = [(11, 13), (17.5, 6), (24, 13)]
    else:
        points = [(11, 6), (17.5, 13), (24, 6)]
    return draw(35, 19, [(segment(*points[0], *points[1], 2.5), GREY), (segment(*points[1], *points[2], 2.5), GREY)])


def field_bar():
    return draw(288, 60, [(rounded(8, 10, 280, 50, 6), EDGE), (rounded(9, 11, 279, 49, 5), (255, 255, 255, 255)),
                          (segment(22, 38, 34, 22, 3), (200, 120, 60, 255)), (segment(20, 40, 22, 38, 2), GREY)])


def field_mask():
    return draw(21, 21, [(rounded(0, 0, 21, 21, 5), EDGE), (rounded(1, 1, 20, 20, 4), (255, 255, 255, 255))])


def avatar():
    return draw(36, 36, [(rect(0, 0, 36, 36), (222, 224, 228, 255)), (circle(18, 14, 7), (160, 166, 176, 255)),
                         (rounded(6, 24, 30, 44, 10), (160, 166, 176, 255))])


def bubble(w, h, colour):
    return draw(w, h, [(rounded(0, 0, w, h * 0.75, h * 0.2), colour),
                       (polygon([(w * 0.2, h * 0.7), (w * 0.2, h), (w * 0.45, h * 0.7)]), colour)])


def tick():
    white = (255, 255, 255, 255)
    return draw(24, 24, [(circle(12, 12, 11), (60, 170, 80, 255)), (segment(6.5, 12.5, 10.5, 16.5, 2.5), white),
                         (segment(10.5, 16.5, 17.5, 8, 2.5), white)])


def title_bar():
    return draw(81, 67, [(rect(0, 0, 81, 67), vertical((250, 250, 250, 255), (226, 226, 224, 255), 67)),
                         (rect(0, 66, 81, 67), (190, 190, 186, 255))])


def pictures():
    return {
        "DetailsPage-TopBg.png": top_bg,
        "DetailsPage-CommentBg.png": partial(draw, 201, 2, [(rect(0, 0, 1, 2), EDGE), (rect(1, 0, 200, 2), PANEL),
                                                            (rect(200, 0, 201, 2), EDGE)]),
        "DetailsPage-CommentBottomBg.png": bottom_bg,
        "DetailsPageTV-VideoInfo-Line.png": split_line,
        "DetailsPage-CommentLine.png": partial(draw, 270, 1, [(rect(0, 0, 270, 1), (214, 214, 210, 255))]),
        "MidPageBaseInfo-NoSigle.png": no_single,
        "DetailsPageTV-VideoInfo-Icon-Normal.png": partial(arrow, False),
        "DetailsPageTV-VideoInfo-Icon-Selected.png": partial(arrow, True),
        "DetailsPageComment-TxtFieldBg.png": field_bar,
        "DetailsPageComment-TxtFieldBgmask.png": field_mask,
        "DetailsPageTV-VideoInfo-Icon-Head.png": avatar,
        "DetailsPageTV-VideoInfo-Icon-Comment.png": partial(bubble, 20, 20, (120, 150, 200, 255)),
        "DetailsPageTV-VideoInfo－Icon－Feedback.png": partial(bubble, 64, 52, (225, 228, 232, 255)),
        "shareProvider_selected.png": tick,
        "AlertTopBar-Bg.png": title_bar,
    }

"""The browsing pages' pictures: the channel suggestion strip (background,
logo of the loading and failed states, default poster, poster frame,
highlight and the tip's background) and the live TV page (the channel
list's edge line, the shadows under the player and above the programmes,
the weekday bar's underline, row separators, the channel icon's backgrounds,
the selected row and the time badge of a programme). Flat shapes at 1x;
the pixel sizes are the sizes the views lay themselves out by (stretched
pictures are their caps plus one pixel):

  ChannelRecommendation-Bg.png                       8 x 401 (stretched across)
  Channle-Recommend-Logo.png                       239 x 60
  Recommendation-Default-Post.png                  300 x 176
  ChannelRecommendation-Default-PostShadow.png     314 x 190
  Recommendation-Default-Post-Highlighted.png      326 x 204
  Recommendation-Default-Bg-Episode.png             22 x 25  (caps 20, 1)
  DetailsPage-LeftLine.png                           8 x 20  (stretched down)
  LivePlayer-Shadow.png                             41 x 8   (caps 20, 20)
  DetailsPage-PlayerShadow.png                       8 x 4
  DetailsPage-DayBottomLine.png                      8 x 8
  DetailsPage-Live-Line.png                        300 x 2
  DetailsPageLive-Time-Bg-Line.png                   4 x 1   (a pattern)
  DetailsPageLive-Time-Bg-Icon.png                  69 x 27  (a pattern)
  DetailsPageLive－VideoList-Icon-NormalBg.png       78 x 67, -SelectedBg the same
  DetailsPageLive－VideoList－Btn-SelectedBg.png     61 x 77  (caps 30, 30)
  orange_line.png                                    8 x 2   (the info page's title underline)
  flip_mask.png                                     16 x 16  (the dark mask behind a flipping cover)
  Search-Delete.png                                 27 x 28  (the search history's clear button: a bin)
  Search-Line.png                                    8 x 1   (the keyword panels' header line, stretched)
"""
from functools import partial

from header_bar import logo_picture
from paint import circle, draw, full, polygon, rect, rounded, shade, vertical

WHITE = (255, 255, 255, 255)
RED = (214, 52, 52, 255)


def strip_background(x, y):
    # Light at the strip's top, a little darker where the posters end.
    t = y / 401.0
    c = 246 - 22 * t
    return (c, c, c + 2, 255)


def logo():
    grey = (190, 192, 196, 255)
    return logo_picture(239, 60, grey, (176, 178, 182, 255))


def default_poster():
    base = (214, 216, 220, 255)
    film = (188, 190, 195, 255)
    return draw(300, 176, [
        (full(300, 176), base),
        (rect(120, 64, 180, 112), film),
        (rect(128, 72, 172, 104), base),
        (rect(120, 58, 126, 62), film), (rect(136, 58, 142, 62), film), (rect(152, 58, 158, 62), film),
        (rect(168, 58, 174, 62), film),
        (rect(120, 114, 126, 118), film), (rect(136, 114, 142, 118), film), (rect(152, 114, 158, 118), film),
        (rect(168, 114, 174, 118), film),
    ])


def poster_frame():
    # A thin light frame around the picture at (7, 4, 300, 176), a soft shadow below it.
    def colour(x, y):
        inside = 7 <= x < 307 and 4 <= y < 180
        if inside:
            return (0, 0, 0, 0)
        border = 6 <= x < 308 and 3 <= y < 181
        if border:
            return (255, 255, 255, 255)
        below = y - 181
        if 181 <= y < 190 and 4 <= x < 310:
            return (0, 0, 0, 60 * (1 - below / 9.0))
        return (0, 0, 0, 0)
    return shade(314, 190, colour)


def highlight():
    # An orange glow ring around the picture's place (6 + 7, 9 + 4 inside this picture).
    def colour(x, y):
        x0, y0, x1, y1 = 13, 13, 313, 189
        dx = max(x0 - x, 0, x - x1)
        dy = max(y0 - y, 0, y - y1)
        d = (dx * dx + dy * dy) ** 0.5
        if dx == 0 and dy == 0:
            edge = min(x - x0, x1 - x, y - y0, y1 - y)
            return (255, 160, 40, 200 if edge < 3 else 0)
        return (255, 160, 40, max(0.0, 200 * (1 - d / 10.0)))
    return shade(326, 204, colour)


def tip_background():
    def colour(x, y):
        a = 170 * min(1.0, x / 20.0)
        return (0, 0, 0, a)
    return shade(22, 25, colour)


def line(w, h, colour):
    return partial(draw, w, h, [(full(w, h), colour)])


def shadow(w, h, top_alpha):
    return partial(shade, w, h, lambda x, y: (0, 0, 0, top_alpha * (1 - y / float(h))))


def icon_background(selected):
    ring = (240, 120, 40, 255) if selected else (205, 207, 212, 255)
    fill = (255, 255, 255, 255) if selected else (244, 245, 247, 255)
    return partial(draw, 78, 67, [(rounded(8, 6, 70, 61, 10), ring), (rounded(10, 8, 68, 59, 8), fill)])


def selected_row():
    return partial(shade, 61, 77, vertical((250, 236, 222, 255), (242, 214, 190, 255), 77))


def time_badge():
    return partial(draw, 69, 27, [(rounded(0, 0, 69, 27, 6), (232, 233, 236, 255))])


def history_bin():
    ink = (120, 122, 126, 255)
    return partial(draw, 27, 28, [(rounded(10, 3, 17, 7, 1.5), ink), (rect(4, 6, 23, 8), ink),
                                  (polygon([(6, 9), (21, 9), (19.5, 25), (7.5, 25)]), ink),
                                  (rect(10, 12, 11.5, 22), WHITE), (rect(15.5, 12, 17, 22), WHITE)])


def pictures():
    t = {}
    t["ChannelRecommendation-Bg.png"] = partial(shade, 8, 401, strip_background)
    t["Channle-Recommend-Logo.png"] = logo
    t["Recommendation-Default-Post.png"] = default_poster
    t["ChannelRecommendation-Default-PostShadow.png"] = poster_frame
    t["Recommendation-Default-Post-Highlighted.png"] = highlight
    t["Recommendation-Default-Bg-Episode.png"] = tip_background
    t["DetailsPage-LeftLine.png"] = partial(shade, 8, 20, lambda x, y: (0, 0, 0, 50 if 3 <= x < 5 else 0))
    t["LivePlayer-Shadow.png"] = shadow(41, 8, 110)
    t["DetailsPage-PlayerShadow.png"] = shadow(8, 4, 90)
    t["DetailsPage-DayBottomLine.png"] = partial(draw, 8, 8, [(rect(0, 3, 8, 5), (200, 60, 60, 255))])
    t["DetailsPage-Live-Line.png"] = line(300, 2, (214, 216, 220, 255))
    t["DetailsPageLive-Time-Bg-Line.png"] = line(4, 1, (90, 92, 98, 255))
    t["DetailsPageLive-Time-Bg-Icon.png"] = time_badge()
    t["DetailsPageLive－VideoList-Icon-NormalBg.png"] = icon_background(False)
    t["DetailsPageLive－VideoList-Icon-SelectedBg.png"] = icon_background(True)
    t["DetailsPageLive－VideoList－Btn-SelectedBg.png"] = selected_row()
    t["orange_line.png"] = line(8, 2, (240, 130, 30, 255))
    t["flip_mask.png"] = line(16, 16, (0, 0, 0, 150))
    t["Search-Delete.png"] = history_bin()
    t["Search-Line.png"] = line(8, 1, (196, 198, 202, 255))
    return t

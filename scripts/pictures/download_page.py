"""The download page's pictures: the bar with its edit, cancel, share, start
and pause buttons, the empty-list picture, the tile's frames, outlines,
highlight, placeholder poster, badge, delete button and progress bar, the
folder's panel and pointer and its add button, and the storage strip with its
bar, segments and legend icons. Flat shapes at 1x; sizes in pixels are the
sizes in points the views use (stretchable ones are drawn small):

  MyspaceDownload-TopBarBg.png              8 x 58   (stretched over the bar)
  Myspace-Button-*.png                     86 x 38
  Cache-Nodecision.png                    320 x 230
  Post-Highlighted.png                     40 x 40  (caps 15)
  film_default.png                        120 x 165
  DeleteBtn.png                            29 x 30
  Download-FolderNumberBg.png              20 x 26  (caps 8)
  Download-Default-Post*.png,
  Download-DefaultFolderBg-*.png           46 x 46  (caps 20)
  DownloadProgress-Bg.png                  10 x 16, DownloadProgressAready-Bg.png 8 x 14
  Download-AddMore-Normal/Disable.png     170 x 128
  Download-Folder-Bg.png                   20 x 40  (caps 15, 5, 10)
  Download-Folder-Tri.png                  19 x 40
  DownloadCapacity-Bg.png                   8 x 80
  DownloadCapacitybar-Bg.png               20 x 18  (caps 9)
  DownloaCapacity-Icon-*.png               14 x 16
  Download-capicity-local/other.png         8 x 16
"""
from functools import partial

from paint import circle, draw, full, polygon, rect, ring, rounded, segment, shade, vertical

WHITE = (255, 255, 255, 255)
CLEAR = (0, 0, 0, 0)
BUTTON = (72, 74, 79, 255)
ICON = (236, 237, 239, 255)
ORANGE = (232, 128, 38, 255)
BLUE = (58, 133, 222, 255)
TRACK = (214, 216, 220, 255)
PANEL = (232, 233, 236, 255)
PANEL_EDGE = (200, 202, 206, 255)


def button(icon_shapes):
    return draw(86, 38, [(rounded(1, 1, 85, 37, 7), (60, 62, 66, 255)), (rounded(2, 2, 84, 36, 6), BUTTON)]
                + [(inside, ICON) for inside in icon_shapes])


def pencil():
    return [segment(35, 24, 50, 9, 4.5), polygon([(31, 29), (32.5, 23.5), (37, 27.5)]), rect(31, 31, 55, 32.5)]


def cross():
    return [segment(36, 12, 50, 26, 3), segment(50, 12, 36, 26, 3)]


def share():
    return [circle(35, 19, 4), circle(51, 11, 4), circle(51, 27, 4), segment(35, 19, 51, 11, 2),
            segment(35, 19, 51, 27, 2)]


def start():
    return [polygon([(37, 9), (37, 29), (53, 19)])]


def pause():
    return [rect(35, 10, 40, 28), rect(46, 10, 51, 28)]


def empty_list():
    box = (196, 198, 202, 255)
    return draw(320, 230, [(rounded(70, 70, 250, 200, 14), box), (rounded(78, 78, 242, 192, 10), (236, 237, 239, 255)),
                           (rect(95, 62, 225, 76), box),
                           (polygon([(160, 170), (128, 132), (148, 132), (148, 92), (172, 92), (172, 132), (192, 132)]),
                            (170, 172, 176, 255))])


def placeholder_poster():
    grey = (190, 192, 196, 255)
    holes = [rect(6, y, 14, y + 8) for y in range(8, 160, 16)] + [rect(106, y, 114, y + 8) for y in range(8, 160, 16)]
    return draw(120, 165, [(full(120, 165), (150, 152, 156, 255)), (rect(20, 0, 100, 165), grey)]
                + [(h, (110, 112, 116, 255)) for h in holes]
                + [(polygon([(50, 60), (50, 105), (80, 82)]), WHITE)])


def frame(fill, border, stacked=False):
    shapes = []
    if stacked:
        shapes += [(rounded(6, 0, 46, 40, 4), border), (rounded(7, 1, 45, 39, 3), (246, 246, 247, 255))]
    shapes += [(rounded(0, 6 if stacked else 0, 40 if stacked else 46, 46, 4), border),
               (rounded(1, 7 if stacked else 1, 39 if stacked else 45, 45, 3), fill)]
    return draw(46, 46, shapes)


def outline():
    return draw(46, 46, [(lambda x, y: not (1 <= x < 45 and 1 <= y < 45), (170, 172, 176, 255))])


def highlight():
    return draw(40, 40, [(rounded(0, 0, 40, 40, 10), (255, 170, 60, 110)), (rounded(4, 4, 36, 36, 6), CLEAR)])


def delete_button():
    return draw(29, 30, [(circle(14.5, 15, 13.5), WHITE), (circle(14.5, 15, 11.5), (206, 46, 40, 255)),
                         (segment(10, 10.5, 19, 19.5, 2.6), WHITE), (segment(19, 10.5, 10, 19.5, 2.6), WHITE)])


def add_more(colour, plus):
    def dashed(x, y):
        on_edge = not (3 <= x < 167 and 3 <= y < 125)
        return on_edge and (int(x + y) // 8) % 2 == 0
    return draw(170, 128, [(rounded(0, 0, 170, 128, 10), colour), (rounded(3, 3, 167, 125, 8), (246, 246, 248, 255)),
                           (dashed, colour), (rect(80, 40, 90, 88), plus), (rect(61, 59, 109, 69), plus)])


def folder_panel():
    return draw(20, 40, [(rect(0, 10, 20, 40), PANEL), (rect(0, 10, 20, 12), PANEL_EDGE)])


def folder_pointer():
    return draw(19, 40, [(rect(0, 12, 19, 40), PANEL), (polygon([(0, 12), (9.5, 1), (19, 12)]), PANEL_EDGE),
                         (polygon([(2.5, 12.5), (9.5, 3.5), (16.5, 12.5)]), PANEL)])


def pictures():
    t = {}
    t["MyspaceDownload-TopBarBg.png"] = partial(shade, 8, 58, lambda x, y: vertical((250, 250, 251, 255),
                                                                                     (222, 224, 228, 255), 58)(x, y))
    t["Myspace-Button-Editor-Normal.png"] = partial(button, pencil())
    t["Myspace-Button-Cancel-Normal.png"] = partial(button, cross())
    t["Favourite-Button-Cancel-Normal.png"] = partial(button, cross())
    t["Myspace-Button-Share.png"] = partial(button, share())
    t["Myspace-Button-Start-Normal.png"] = partial(button, start())
    t["Myspace-Button-Pause-Normal.png"] = partial(button, pause())
    t["Cache-Nodecision.png"] = empty_list
    t["Post-Highlighted.png"] = highlight
    t["film_default.png"] = placeholder_poster
    t["DeleteBtn.png"] = delete_button
    t["Download-FolderNumberBg.png"] = partial(draw, 20, 26, [(rounded(0, 0, 20, 26, 6), (40, 42, 46, 200))])
    t["Download-Default-PostVertical.png"] = partial(frame, WHITE, (205, 207, 211, 255))
    t["Download-Default-PostHorizontal.png"] = partial(frame, WHITE, (205, 207, 211, 255))
    t["Download-DefaultFolderBg-ver.png"] = partial(frame, WHITE, (185, 187, 191, 255), True)
    t["Download-DefaultFolderBg-hor.png"] = partial(frame, WHITE, (185, 187, 191, 255), True)
    t["Download-Default-PostLine-Vertical.png"] = outline
    t["Download-Default-PostLine-Horizontal.png"] = outline
    t["DownloadProgress-Bg.png"] = partial(draw, 10, 16, [(full(10, 16), (20, 20, 22, 170))])
    t["DownloadProgressAready-Bg.png"] = partial(draw, 8, 14, [(full(8, 14), (110, 180, 40, 230))])
    t["Download-AddMore-Normal.png"] = partial(add_more, (160, 162, 166, 255), (120, 122, 126, 255))
    t["Download-AddMore-Disable.png"] = partial(add_more, (214, 215, 218, 255), (200, 201, 204, 255))
    t["Download-Folder-Bg.png"] = folder_panel
    t["Download-Folder-Tri.png"] = folder_pointer
    t["DownloadCapacity-Bg.png"] = partial(shade, 8, 80, lambda x, y: vertical((226, 228, 232, 255),
                                                                                (246, 247, 249, 255), 80)(x, y))
    t["DownloadCapacitybar-Bg.png"] = partial(draw, 20, 18, [(rounded(0, 0, 20, 18, 8), (190, 192, 196, 255)),
                                                             (rounded(1, 1, 19, 17, 7), TRACK)])
    t["DownloaCapacity-Icon-Other.png"] = partial(draw, 14, 16, [(rounded(0, 1, 14, 15, 3), ORANGE)])
    t["DownloaCapacity-Icon-Movie.png"] = partial(draw, 14, 16, [(rounded(0, 1, 14, 15, 3), BLUE)])
    t["DownloaCapacity-Icon-Remain.png"] = partial(draw, 14, 16, [(rounded(0, 1, 14, 15, 3), (150, 152, 156, 255)),
                                                                  (rounded(1, 2, 13, 14, 2), TRACK)])
    # The segment of other programs is drawn with the picture named after
    # the downloads, and the other way round.
    t["Download-capicity-local.png"] = partial(draw, 8, 16, [(full(8, 16), ORANGE)])
    t["Download-capicity-other.png"] = partial(draw, 8, 16, [(full(8, 16), BLUE)])
    return t

"""The search results' pictures. Flat shapes at 1x:

  Search－Icon-Nodecision.png        129 x 135 (a magnifier over an empty sheet)
  Search－VideoInfo－Bg.png           80 x 80  (a white card, stretched with caps of 30)
  Search-VideoInfo-SelectedBg.png     80 x 80  (the card, tinted blue while touched)
  Search－ArtistInfo－Bg.png          80 x 80  (a warmer card of a person)
  Search－ArtistVideoList-Bg.png      60 x 80  (the light panel under a person's videos)
  Search－Btn-Source－Normal.png       84 x 34  (a site button)
  Search－Btn-Source－Selected.png     84 x 34  (the chosen site's button, blue rim)
  Search-ThirdPartView-More-Btn.png   80 x 30  ("更多" and a chevron: more sites)
  DetailsPageTV-Time-Icon-drop-Normal.png    8 x 8 (a grey page dot)
  DetailsPageTV-Time-Icon-drop-Selected.png  8 x 8 (a blue page dot)
"""
from functools import partial

import text
from paint import circle, draw, rect, rounded, segment

GREY = (150, 152, 156, 255)
LIGHT = (222, 224, 228, 255)
WHITE = (255, 255, 255, 255)
BLUE = (40, 130, 220, 255)
NONE = (0, 0, 0, 0)


def card(w, h, rim, face):
    return [(rounded(0, 0, w, h, 8), (0, 0, 0, 28)),
            (rounded(1, 0, w - 1, h - 2, 7), rim),
            (rounded(2, 1, w - 2, h - 3, 6), face)]


def no_result():
    sheet = [(rounded(14, 10, 92, 118, 6), (205, 208, 213, 255)),
             (rounded(16, 12, 90, 116, 5), WHITE)]
    lines = [(rect(28, y, 78, y + 4), LIGHT) for y in (30, 44, 58, 72)]
    lens = [(circle(86, 84, 26), (120, 124, 130, 255)),
            (circle(86, 84, 19), (236, 238, 241, 255)),
            (segment(104, 103, 120, 122, 10), (120, 124, 130, 255)),
            (segment(78, 76, 94, 92, 4), GREY),
            (segment(94, 76, 78, 92, 4), GREY)]
    return partial(draw, 129, 135, sheet + lines + lens)


def source_button(rim, width=1):
    return partial(draw, 84, 34, [(rounded(0, 0, 84, 34, 5), rim),
                                  (rounded(width, width, 84 - width, 34 - width, 5 - width), (250, 250, 251, 255))])


def more_button():
    """The button has no title of its own: the word and a chevron are its picture."""
    chevron = [(segment(52, 12, 57, 18, 2.2), GREY), (segment(57, 18, 62, 12, 2.2), GREY)]
    plate = draw(80, 30, [(rounded(0, 0, 80, 30, 5), (205, 208, 213, 255)),
                          (rounded(1, 1, 79, 29, 4), (250, 250, 251, 255))] + chevron)
    return text.write(plate, [text.Text("更多", 18, 20, 14, (110, 112, 116, 255))])


def pictures():
    t = {}
    t["Search\uff0dIcon-Nodecision.png"] = no_result()
    t["Search\uff0dVideoInfo\uff0dBg.png"] = partial(draw, 80, 80, card(80, 80, (214, 217, 222, 255), WHITE))
    t["Search-VideoInfo-SelectedBg.png"] = partial(draw, 80, 80, card(80, 80, (150, 190, 230, 255), (232, 242, 252, 255)))
    t["Search\uff0dArtistInfo\uff0dBg.png"] = partial(draw, 80, 80, card(80, 80, (222, 214, 204, 255), (255, 252, 246, 255)))
    t["Search\uff0dArtistVideoList-Bg.png"] = partial(draw, 60, 80, [(rounded(0, 0, 60, 80, 6), (214, 217, 222, 255)),
                                                                    (rounded(1, 1, 59, 79, 5), (244, 245, 247, 255))])
    t["Search\uff0dBtn-Source\uff0dNormal.png"] = source_button((205, 208, 213, 255))
    t["Search\uff0dBtn-Source\uff0dSelected.png"] = source_button(BLUE, 2)
    t["Search-ThirdPartView-More-Btn.png"] = more_button
    t["DetailsPageTV-Time-Icon-drop-Normal.png"] = partial(draw, 8, 8, [(circle(4, 4, 3.5), (185, 187, 191, 255))])
    t["DetailsPageTV-Time-Icon-drop-Selected.png"] = partial(draw, 8, 8, [(circle(4, 4, 3.5), BLUE)])
    return t

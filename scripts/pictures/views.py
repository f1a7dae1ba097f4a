"""The pictures of the shared views and controls:
switch backgrounds and knob, page dots, stars, slider tracks and thumbs,
search field pieces, filter-bar backgrounds, segments and arrows, button
group pieces and the network tip icons. Flat shapes, drawn at 1x; the pixel
sizes listed here are the sizes the views lay themselves out by:

  Setting-BtnBg-Switch-On/Off.png        75 x 36  (switch backgrounds)
  Setting-Switch-Slide-Normal/Highlight  36 x 36  (switch knob)
  switch_view_off_icon.png               12 x 12
  star_dark.png, star_highlight.png      22 x 22
  blue star 17-17.png                    17 x 17
  unselected_point.png                    8 x 8,  selected_point.png 10 x 10
  HomepageFoucus-Flipover-*              10 x 10 / 12 x 12
  Theme-Icon-Point-*                      8 x 8 / 10 x 10
  sliderview_bg.png                      40 x 31, sliderview_thumb_btn*.png 30 x 27
  progressSlider_Middle*.png             24 x 24 (thumb of the progress slider)
  exclamatory.png                        20 x 20
  customNumber_bg.png                    24 x 24
  ChannelClassify-Down/Up.png            14 x 9
  ChannelClassifyRank-BtnBg-Normal.png   17 x 39  (order row track, caps 8)
  ChannelClassifyRank-BtnBg-Selected.png 33 x 39  (chosen order segment, caps 16 x 19)
  sortsview_scrollable_icon_left/right   10 x 20
  buttonGrp_leftBg.png, buttonGrp_RightBg.png 16 x 36
"""
from functools import partial

from paint import circle, draw, full, polygon, rect, rounded, star

GREY = (150, 150, 150, 255)
WHITE = (255, 255, 255, 255)
BLUE = (60, 120, 230, 255)
RED = (200, 40, 40, 255)
ORANGE = (235, 150, 40, 255)


def pictures():
    t = {}
    # Switches
    t["Setting-BtnBg-Switch-On.png"] = partial(draw, 75, 36, [(rounded(0, 0, 75, 36, 8), (83, 123, 255, 255)),
                                                  (rect(18, 12, 20, 24), WHITE)])
    t["Setting-BtnBg-Switch-Off.png"] = partial(draw, 75, 36, [(rounded(0, 0, 75, 36, 8), (130, 130, 130, 255)),
                                                   (circle(56, 18, 5), WHITE), (circle(56, 18, 3), (130, 130, 130, 255))])
    t["Setting-Switch-Slide-Normal.png"] = partial(draw, 36, 36, [(rounded(0, 0, 36, 36, 8), (235, 235, 235, 255)),
                                                      (rounded(1, 1, 35, 35, 7), WHITE)])
    t["Setting-Switch-Slide-Highlight.png"] = partial(draw, 36, 36, [(rounded(0, 0, 36, 36, 8), (200, 200, 200, 255)),
                                                         (rounded(1, 1, 35, 35, 7), (225, 225, 225, 255))])
    t["switch_view_off_icon.png"] = partial(draw, 12, 12, [(circle(6, 6, 5.5), WHITE), (circle(6, 6, 3.5), (130, 130, 130, 255))])
    # Stars
    for name, size, colour in [("star_dark.png", 22, (110, 110, 110, 255)),
                               ("star_highlight.png", 22, (240, 170, 40, 255)),
                               ("blue star 17-17.png", 17, (60, 130, 230, 255))]:
        t[name] = partial(draw, size, size, [(star(size / 2, size / 2 + 0.8, size / 2, size / 4.4), colour)])
    # Page dots
    for name, size, colour in [("unselected_point.png", 8, GREY), ("selected_point.png", 10, WHITE),
                               ("HomepageFoucus-Flipover-Normal.png", 10, GREY),
                               ("HomepageFoucus-Flipover-SelectedHighlighted.png", 12, ORANGE),
                               ("Theme-Icon-Point-Normal.png", 8, GREY),
                               ("Theme-Icon-Point-Selected.png", 10, BLUE)]:
        t[name] = partial(draw, size, size, [(circle(size / 2, size / 2, size / 2), colour)])
    # Sliders
    t["sliderview_bg.png"] = partial(draw, 40, 31, [(rounded(0, 0, 40, 31, 12), (60, 60, 60, 255))])
    t["sliderview_thumb_btn.png"] = partial(draw, 30, 27, [(rounded(0, 0, 30, 27, 10), (83, 123, 255, 255))])
    t["sliderview_thumb_btn_disabled.png"] = partial(draw, 30, 27, [(rounded(0, 0, 30, 27, 10), (120, 120, 120, 255))])
    t["progressSlider_bg.png"] = partial(draw, 20, 10, [(rounded(0, 2, 20, 8, 3), (80, 80, 80, 255))])
    t["progressVolumeView_bg.png"] = partial(draw, 20, 10, [(rounded(0, 2, 20, 8, 3), (90, 90, 100, 255))])
    t["progressSlider_Left.png"] = partial(draw, 12, 10, [(rounded(0, 2, 12, 8, 3), (83, 123, 255, 255))])
    t["volumeView_Left.png"] = partial(draw, 12, 10, [(rounded(0, 2, 12, 8, 3), (100, 200, 120, 255))])
    t["progressSlider_Middle.png"] = partial(draw, 24, 24, [(circle(12, 12, 11), WHITE), (circle(12, 12, 5), BLUE)])
    t["progressSlider_Middle_highlight.png"] = partial(draw, 24, 24, [(circle(12, 12, 11), (220, 230, 255, 255)),
                                                          (circle(12, 12, 6), BLUE)])
    # Search field (full-width hyphens as the field names them)
    t["Search\uff0dSearchBar.png"] = partial(draw, 60, 40, [(rounded(0, 0, 60, 40, 19), (220, 222, 225, 255)),
                                               (rounded(1, 1, 59, 39, 18), WHITE)])
    t["Search\uff0dIcon\uff0dSearch.png"] = partial(draw, 27, 27, [(circle(11, 11, 8), (110, 112, 115, 255)),
                                                      (circle(11, 11, 5.5), (0, 0, 0, 0)),
                                                      (polygon([(16, 18), (18, 16), (25, 23), (23, 25)]),
                                                       (110, 112, 115, 255))])
    t["Search\uff0dIcon-Delete.png"] = partial(draw, 33, 32, [(circle(16.5, 16, 9), (160, 162, 165, 255)),
                                                 (polygon([(12, 13), (13, 12), (21, 20), (20, 21)]), WHITE),
                                                 (polygon([(20, 12), (21, 13), (13, 21), (12, 20)]), WHITE)])
    # Reminder and badge
    t["exclamatory.png"] = partial(draw, 20, 20, [(circle(10, 10, 9.5), (163, 163, 163, 255)), (rect(9, 4, 11, 12), WHITE),
                                     (rect(9, 14, 11, 16), WHITE)])
    t["customNumber_bg.png"] = partial(draw, 24, 24, [(circle(12, 12, 11.5), RED)])
    # Text field pieces
    for state, edge in [("nomal", (170, 170, 170, 255)), ("hightLight", (83, 123, 255, 255))]:
        t[f"textFaild_{state}_l.png"] = partial(draw, 14, 40, [(rounded(0, 0, 28, 40, 8), edge), (rounded(2, 2, 28, 38, 6), WHITE)])
        t[f"textFaild_{state}_m.png"] = partial(draw, 4, 40, [(full(4, 40), edge), (rect(0, 2, 4, 38), WHITE)])
        t[f"textFaild_{state}_r.png"] = partial(draw, 14, 40, [(rounded(-14, 0, 14, 40, 8), edge), (rounded(-14, 2, 12, 38, 6), WHITE)])
    # Filter panel and rows
    t["ChannelClassify-Bg.png"] = partial(draw, 5, 57, [(full(5, 57), (238, 238, 238, 255)), (rect(0, 55, 5, 57), (210, 210, 210, 255))])
    t["ChannelClassifyPulldown-Bgmask.png"] = partial(draw, 5, 35, [(full(5, 35), (246, 246, 246, 245))])
    t["ChannelClassify-Down.png"] = partial(draw, 14, 9, [(polygon([(1, 1), (13, 1), (7, 8)]), (90, 90, 90, 255))])
    t["ChannelClassify-Up.png"] = partial(draw, 14, 9, [(polygon([(1, 8), (13, 8), (7, 1)]), (90, 90, 90, 255))])
    # The order row (最新/最热...) speaks the recommended row's language: a
    # grey track, the chosen segment a white pill on it. The pill is drawn
    # with 16-point caps on each side and 19 on top, stretched to the segment.
    t["ChannelClassifyRank-BtnBg-Normal.png"] = partial(draw, 17, 39, [(rounded(0, 0, 17, 39, 6), (225, 225, 225, 255))])
    t["ChannelClassifyRank-BtnBg-Selected.png"] = partial(draw, 33, 39, [(rounded(1, 2, 32, 38, 16), (190, 190, 190, 255)),
                                                             (rounded(2, 3, 31, 37, 15), WHITE)])
    t["ChannelClassifyRank-Line.png"] = partial(draw, 3, 3, [(full(3, 3), (205, 205, 205, 255))])
    t["ChannelClassifyCommon-SliderBg.png"] = partial(draw, 17, 39, [(rounded(0, 0, 17, 39, 6), (225, 225, 225, 255))])
    t["ChannelClassifyPulldown-Line.png"] = partial(draw, 5, 2, [(rect(0, 0, 5, 1), (212, 212, 212, 255)),
                                                    (rect(0, 1, 5, 2), (255, 255, 255, 200))])
    t["ChannelClassify-SliderBtn.png"] = partial(draw, 39, 44, [(rounded(0, 4, 39, 40, 16), (190, 190, 190, 255)),
                                                   (rounded(1, 5, 38, 39, 15), (255, 255, 255, 255))])
    # Sort tab bar
    t["sortsview_scrollable_icon_left.png"] = partial(draw, 10, 20, [(polygon([(8, 2), (8, 18), (1, 10)]), WHITE)])
    t["sortsview_scrollable_icon_right.png"] = partial(draw, 10, 20, [(polygon([(2, 2), (2, 18), (9, 10)]), WHITE)])
    t["sortsview_select_bg_img.png"] = partial(draw, 20, 30, [(rounded(0, 0, 20, 30, 6), (83, 123, 255, 255))])
    # Button group
    t["buttonGroupView_bg.png"] = partial(draw, 41, 36, [(rounded(0, 0, 41, 36, 17), (50, 50, 50, 255))])
    t["buttonGroupView_Button.png"] = partial(draw, 31, 32, [(rounded(0, 0, 31, 32, 15), (83, 123, 255, 255))])
    # End shadows: darkening towards the bar's rounded ends.
    t["buttonGrp_leftBg.png"] = partial(draw, 16, 36, [(rounded(0, 0, 40, 36, 17), lambda x, y: (0, 0, 0, int(150 * (1 - x / 16))))])
    t["buttonGrp_RightBg.png"] = partial(draw, 16, 36, [(rounded(-24, 0, 16, 36, 17), lambda x, y: (0, 0, 0, int(150 * x / 16)))])
    # Network tips
    t["offlineBg.png"] = partial(draw, 89, 89, [(rounded(0, 0, 89, 89, 12), (0, 0, 0, 190))])
    t["NetError.png"] = partial(draw, 40, 40, [(circle(20, 20, 19), (240, 240, 240, 255)), (rect(18, 8, 22, 25), RED),
                                  (rect(18, 28, 22, 32), RED)])
    t["NoSingle.png"] = partial(draw, 80, 64, [(polygon([(40, 60), (0, 20), (80, 20)]), (200, 200, 200, 255)),
                                  (polygon([(40, 60), (16, 36), (64, 36)]), (160, 160, 160, 255)),
                                  (polygon([(8, 4), (12, 0), (74, 60), (70, 64)]), RED)])
    t["BtnBg-Warm.png"] = partial(draw, 21, 48, [(rounded(0, 0, 21, 48, 8), (190, 40, 30, 255))])
    t["BtnBg-Common.png"] = partial(draw, 21, 48, [(rounded(0, 0, 21, 48, 8), (200, 200, 200, 255)),
                                      (rounded(1, 1, 20, 47, 7), (245, 245, 245, 255))])

    return t

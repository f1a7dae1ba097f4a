"""The pictures of the upload pages: the top bar and its buttons, the upload
form (its background, the camera and library buttons, the check box, the
agreement link), the tile's state pictures, privacy icons, add and play
buttons, and the batch-upload panel's background, buttons and check marks.
The top bar's background and the delete button are the download page's.

  BtnAlertBg-Common/Warm.png          30 x 44  (caps 10)
  Upload-Icon-Renovate/Edit.png       22 x 22
  Myspace-Button-Delete-Normal.png   107 x 48
  Upload-Bg.png                      170 x 210 (caps 80, 100)
  Upload-BgLine.png                    8 x 2
  Upload-Icon－Shoot/Local.png       114 x 113
  Checkbox-Selected/Normal.png        20 x 20
  Myspace-UploadProtocol.png         120 x 20
  DownloadUpload-Image-*.png         172 x 129 (one per upload state)
  video_bg_frame_Horizontal.png      172 x 129
  MyspaceUpdate-Icon-*.png            14 x 14
  Upload－Icon-Add.png                35 x 35
  Upload-InPlacePlay-Icon-play.png    79 x 79
  cache_selected/no_selected.png      30 x 30
  comment_l/m/r_bg.png                11/605/11 x 201
  upload_87-35-default1/selected.png  87 x 35
  cancel button 87-35_default/selected.png  87 x 35"""
from functools import partial

from paint import circle, draw, full, polygon, rect, ring, rounded, segment, vertical

CLEAR = (0, 0, 0, 0)
WHITE = (255, 255, 255, 255)
GREY = (120, 122, 126, 255)
LIGHT = (236, 236, 238, 255)
RED = (204, 34, 34, 255)
GREEN = (60, 150, 60, 255)
ORANGE = (230, 130, 30, 255)
BLUE = (50, 110, 190, 255)


def button(w, h, top, bottom, edge):
    return partial(draw, w, h, [(rounded(0, 0, w, h, 6), edge), (rounded(1, 1, w - 1, h - 1, 5), vertical(top, bottom, h))])


def bars(t):
    t["BtnAlertBg-Common.png"] = button(30, 44, (252, 252, 252, 255), (222, 223, 226, 255), (170, 172, 176, 255))
    t["BtnAlertBg-Warm.png"] = button(30, 44, (232, 82, 70, 255), (186, 40, 34, 255), (150, 28, 24, 255))
    t["Upload-Icon-Renovate.png"] = partial(draw, 22, 22, [
        (ring(11, 11, 8, 5), GREY), (rect(11, 0, 22, 11), CLEAR), (polygon([(11, 0), (19, 5), (11, 10)]), GREY)])
    t["Upload-Icon-Edit.png"] = partial(draw, 22, 22, [
        (segment(5, 17, 17, 5, 4), GREY), (polygon([(2, 20), (3, 15), (7, 19)]), GREY)])
    t["Myspace-Button-Delete-Normal.png"] = partial(draw, 107, 48, [
        (rounded(0, 0, 107, 48, 8), (150, 28, 24, 255)),
        (rounded(1, 1, 106, 47, 7), vertical((232, 82, 70, 255), (186, 40, 34, 255), 48)),
        (rect(44, 16, 63, 36), WHITE), (rect(40, 12, 67, 15), WHITE), (rect(50, 9, 57, 12), WHITE),
        (rect(48, 19, 50, 33), (200, 50, 40, 255)), (rect(57, 19, 59, 33), (200, 50, 40, 255))])


def form(t):
    t["Upload-Bg.png"] = partial(draw, 170, 210, [
        (rounded(0, 0, 170, 210, 14), (150, 152, 156, 255)), (rounded(1, 1, 169, 209, 13), (248, 248, 249, 255)),
        (rect(1, 88, 169, 89), (225, 226, 229, 255))])
    t["Upload-BgLine.png"] = partial(draw, 8, 2, [(rect(0, 0, 8, 1), (210, 211, 214, 255)), (rect(0, 1, 8, 2), WHITE)])
    camera = [(rounded(22, 36, 92, 84, 8), GREY), (rect(40, 28, 62, 38), GREY), (circle(57, 60, 15), LIGHT),
              (circle(57, 60, 10), GREY)]
    folder = [(rounded(20, 34, 94, 86, 6), GREY), (rounded(20, 28, 52, 40, 4), GREY), (rect(24, 44, 90, 82), LIGHT),
              (polygon([(50, 52), (50, 76), (70, 64)]), GREY)]
    for name, shapes in (("Upload-Icon－Shoot.png", camera), ("Upload-Icon－Local.png", folder)):
        t[name] = partial(draw, 114, 113, [(rounded(2, 2, 112, 111, 16), (210, 211, 214, 255)),
                                           (rounded(4, 4, 110, 109, 14), LIGHT)] + shapes)
    t["Checkbox-Normal.png"] = partial(draw, 20, 20, [(rounded(1, 1, 19, 19, 3), GREY), (rounded(2.5, 2.5, 17.5, 17.5, 2), WHITE)])
    t["Checkbox-Selected.png"] = partial(draw, 20, 20, [
        (rounded(1, 1, 19, 19, 3), GREY), (rounded(2.5, 2.5, 17.5, 17.5, 2), WHITE),
        (segment(5, 10, 8.5, 14, 2.6), RED), (segment(8.5, 14, 15, 5.5, 2.6), RED)])
    # A small page with a corner turned down and an arrow pointing at it: "read the agreement".
    t["Myspace-UploadProtocol.png"] = partial(draw, 120, 20, [
        (polygon([(8, 1), (18, 1), (23, 6), (23, 19), (8, 19)]), BLUE), (rect(10, 3, 17, 17), WHITE),
        (rect(10, 7, 21, 17), WHITE), (rect(12, 9, 19, 10.5), BLUE), (rect(12, 12, 19, 13.5), BLUE),
        (rect(12, 15, 17, 16.5), BLUE), (segment(28, 10, 40, 10, 2), BLUE), (polygon([(38, 5), (44, 10), (38, 15)]), BLUE)])


def state_picture(symbol, colour):
    shapes = [(full(172, 129), vertical((70, 74, 82, 255), (40, 42, 48, 255), 129)),
              (circle(86, 58, 30), (255, 255, 255, 40))]
    return partial(draw, 172, 129, shapes + [(s, colour) for s in symbol])


def tiles(t):
    clock = [ring(86, 58, 22, 18), segment(86, 58, 86, 44, 4), segment(86, 58, 96, 64, 4)]
    arrow = [polygon([(86, 34), (104, 56), (93, 56), (93, 80), (79, 80), (79, 56), (68, 56)])]
    pause = [rect(74, 40, 82, 76), rect(90, 40, 98, 76)]
    cross = [segment(70, 42, 102, 74, 7), segment(102, 42, 70, 74, 7)]
    gears = [ring(86, 58, 20, 10), rect(83, 32, 89, 84), rect(60, 55, 112, 61)]
    eye = [ring(86, 58, 18, 8), circle(86, 58, 5)]
    for name, symbol, colour in (("MeidaWait", clock, WHITE), ("Uploading", arrow, (120, 200, 120, 255)),
                                 ("Stop", pause, ORANGE), ("UploadError", cross, RED),
                                 ("Transcoding", gears, (140, 180, 230, 255)), ("TranscodingError", gears + cross[:1], RED),
                                 ("Review", eye, (240, 210, 90, 255)), ("ReviewError", eye + cross[:1], RED)):
        t["DownloadUpload-Image-%s.png" % name] = state_picture(symbol, colour)
    film = [rect(64, 44, 108, 72), rect(60, 40, 112, 44), rect(60, 72, 112, 76)]
    t["video_bg_frame_Horizontal.png"] = state_picture(film, (150, 154, 162, 255))
    t["MyspaceUpdate-Icon-Multiuser.png"] = partial(draw, 14, 14, [
        (circle(5, 4, 2.5), GREY), (rounded(1, 7, 9, 13, 3), GREY), (circle(10, 5, 2), GREY), (rounded(8, 8, 14, 13, 3), GREY)])
    t["MyspaceUpdate-Icon-Lock.png"] = partial(draw, 14, 14, [
        (ring(7, 6, 4.5, 2.5), GREY), (rect(0, 6, 14, 14), CLEAR), (rounded(2, 6, 12, 14, 2), GREY)])
    t["MyspaceUpdate-Icon-User.png"] = partial(draw, 14, 14, [(circle(7, 4, 3), GREY), (rounded(2, 8, 12, 14, 3), GREY)])
    t["Upload－Icon-Add.png"] = partial(draw, 35, 35, [
        (circle(17.5, 17.5, 14), (150, 28, 24, 255)), (circle(17.5, 17.5, 13), RED),
        (rect(16, 9, 19, 26), WHITE), (rect(9, 16, 26, 19), WHITE)])
    t["Upload-InPlacePlay-Icon-play.png"] = partial(draw, 79, 79, [
        (circle(39.5, 39.5, 37), (0, 0, 0, 110)), (ring(39.5, 39.5, 37, 33), (255, 255, 255, 220)),
        (polygon([(31, 24), (31, 55), (57, 39.5)]), (255, 255, 255, 230))])


def batch(t):
    t["cache_no_selected.png"] = partial(draw, 30, 30, [(circle(15, 15, 11), (0, 0, 0, 90)), (ring(15, 15, 11, 9), WHITE)])
    t["cache_selected.png"] = partial(draw, 30, 30, [
        (circle(15, 15, 11), GREEN), (segment(10, 15, 14, 19, 2.6), WHITE), (segment(14, 19, 21, 11, 2.6), WHITE)])
    # Stretched from their middle row (the background view's top cap is 100)
    # and, for the middle piece, from its column 603 (its left cap).
    dark = vertical((70, 72, 78, 248), (44, 46, 52, 248), 201)
    t["comment_l_bg.png"] = partial(draw, 11, 201, [(rounded(0, 0, 22, 201, 8), dark)])
    t["comment_m_bg.png"] = partial(draw, 605, 201, [(full(605, 201), dark), (rect(0, 52, 605, 53), (90, 92, 98, 255))])
    t["comment_r_bg.png"] = partial(draw, 11, 201, [(rounded(-11, 0, 11, 201, 8), dark)])
    t["upload_87-35-default1.png"] = button(87, 35, (232, 82, 70, 255), (186, 40, 34, 255), (120, 20, 18, 255))
    t["upload_87-35-selected.png"] = button(87, 35, (186, 40, 34, 255), (150, 28, 24, 255), (120, 20, 18, 255))
    t["cancel button 87-35_default.png"] = button(87, 35, (120, 122, 128, 255), (84, 86, 92, 255), (40, 40, 44, 255))
    t["cancel button 87-35_selected.png"] = button(87, 35, (84, 86, 92, 255), (60, 62, 66, 255), (40, 40, 44, 255))


def pictures():
    t = {}
    bars(t)
    form(t)
    tiles(t)
    batch(t)
    return t

"""The login panel's pictures: the background laid under each text field
and the band behind the outside providers' buttons. Flat rounded shapes at
1x whose plain middle stretches:

  Login-TxtField-Bg.png   15 x 15  (caps 7 / 7: a white field in a grey rim)
  Login-BottomBg.png      21 x 21  (caps 10 / 10: a pale grey band)
"""
from functools import partial

from paint import draw, rounded


def pictures():
    return {
        "Login-TxtField-Bg.png": partial(draw, 15, 15, [(rounded(0, 0, 15, 15, 6), (188, 188, 188, 255)),
                                                        (rounded(1, 1, 14, 14, 5), (255, 255, 255, 255))]),
        "Login-BottomBg.png": partial(draw, 21, 21, [(rounded(0, 0, 21, 21, 8), (214, 216, 220, 255)),
                                                     (rounded(1, 1, 20, 20, 7), (236, 237, 240, 255))]),
    }

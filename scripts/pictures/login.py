"""The login panel's pictures: the background laid under each text field
and the band behind the outside providers' buttons. Flat rounded shapes at
1x whose plain middle stretches:

  Login-TxtField-Bg.png   15 x 15  (caps 7 / 7: a white field in a grey rim)
  Login-BottomBg.png      21 x 21  (caps 10 / 10: a pale grey band)

and the sample service's icons of its two outside providers, each a disc in
the provider's colour with its name on it (the service lists them as the
providers' login and share icons):

  tools/sample-service/data/static/provider/sina.png, qq.png   64 x 64
"""
from functools import partial

import text
from paint import circle, draw, ring, rounded

SERVICE_STATIC = "tools/sample-service/data/static/"
# The service's providers: key, name on the icon, colour.
PROVIDERS = (("sina", "甲网", (230, 22, 45)), ("qq", "乙网", (18, 183, 245)))
WHITE = (255, 255, 255, 255)


def provider_icon(name, colour):
    """A disc in the provider's colour, a light ring inside its edge, and
    the provider's name across it in bold white; clear around the disc."""
    light = tuple(round(c + (255 - c) * 0.55) for c in colour) + (255,)
    disc = draw(64, 64, [(circle(32, 32, 30), colour + (255,)),
                         (ring(32, 32, 27, 25), light)])
    return text.write(disc, [text.Text(name, 32, 40, 21, WHITE, True, "centre")])


def other_pictures():
    return {"%sprovider/%s.png" % (SERVICE_STATIC, key): partial(provider_icon, name, colour)
            for key, name, colour in PROVIDERS}


def pictures():
    return {
        "Login-TxtField-Bg.png": partial(draw, 15, 15, [(rounded(0, 0, 15, 15, 6), (188, 188, 188, 255)),
                                                        (rounded(1, 1, 14, 14, 5), (255, 255, 255, 255))]),
        "Login-BottomBg.png": partial(draw, 21, 21, [(rounded(0, 0, 21, 21, 8), (214, 216, 220, 255)),
                                                     (rounded(1, 1, 20, 20, 7), (236, 237, 240, 255))]),
    }

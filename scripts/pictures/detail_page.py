"""The pictures of the video detail page: the frame line and the shadow
around the inline play window (stretched between 10-point side caps over
728 x 402), the background of the recommendations block (stretched around
its vertical middle, 5-point side caps) and the block's page dots.

  PlayerInLine-PostLine.png      24 x 24  (a thin light frame, clear inside)
  PlayerInLine-PostShadow.png    24 x 24  (a soft dark edge, clear inside)
  DetailsPageTV-EpisodesBg.png   12 x 24  (a light panel with rounded corners)
  Point-Normal.png                8 x 8,  Point-Selected.png 8 x 8
"""
from functools import partial

from paint import circle, draw, rect, rounded, shade


def frame_line():
    edge = (210, 210, 210, 255)
    return draw(24, 24, [(rect(0, 0, 24, 1), edge), (rect(0, 23, 24, 24), edge),
                         (rect(0, 0, 1, 24), edge), (rect(23, 0, 24, 24), edge)])


def frame_shadow():
    def colour(x, y):
        d = min(x, y, 24 - x, 24 - y)
        return (0, 0, 0, max(0, 150 - 40 * d))
    return shade(24, 24, colour)


def pictures():
    return {
        "PlayerInLine-PostLine.png": frame_line,
        "PlayerInLine-PostShadow.png": frame_shadow,
        "DetailsPageTV-EpisodesBg.png": partial(draw, 12, 24, [(rounded(0, 0, 12, 24, 4), (200, 200, 204, 255)),
                                                             (rounded(1, 1, 11, 23, 3), (232, 232, 235, 255))]),
        "Point-Normal.png": partial(draw, 8, 8, [(circle(4, 4, 3.5), (120, 120, 120, 255))]),
        "Point-Selected.png": partial(draw, 8, 8, [(circle(4, 4, 3.5), (240, 150, 40, 255))]),
    }

"""The pictures of the segment bar (download qualities, weekdays, type tabs,
the uploads page's two tabs): one piece per place of a segment in its bar,
normal and selected, stretched between 6-point side caps.

  ClassifyRank-BtnBg-{Left,Middle,Right,}{Normal,Selected}.png   13 x 39
"""
from functools import partial

from paint import draw, rect, rounded, vertical

SEGMENT_W, SEGMENT_H = 13, 39
EDGE = (160, 162, 167, 255)
NORMAL = ((250, 250, 251, 255), (222, 223, 226, 255))
SELECTED = ((196, 198, 203, 255), (224, 225, 228, 255))


def segment_shapes(place, selected):
    """The outline and the fill of a segment piece: rounded at the bar's ends,
    a divider at the left of every piece but the first."""
    w, h, r = SEGMENT_W, SEGMENT_H, 6
    left = place in ("Left", "")
    right = place in ("Right", "")
    x0 = 0 if left else -r - 2
    x1 = w if right else w + r + 2
    fill = vertical(*(SELECTED if selected else NORMAL), h)
    shapes = [(rounded(x0, 0, x1, h, r), EDGE), (rounded(x0 + 1, 1, x1 - 1, h - 1, r - 1), fill)]
    if not left:
        shapes.append((rect(0, 1, 1, h - 1), EDGE))
    return shapes


def pictures():
    t = {}
    for place in ("Left", "Middle", "Right", ""):
        for state, selected in (("Normal", False), ("Selected", True)):
            t["ClassifyRank-BtnBg-%s%s.png" % (place, state)] = partial(draw, SEGMENT_W, SEGMENT_H,
                                                                        segment_shapes(place, selected))
    return t

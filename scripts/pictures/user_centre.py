"""The user centre's pictures: the history buttons of the provider pages'
web view. Flat grey chevrons at 1x, like the web page container's:

  webBackIcon.png   31 x 29  (a left chevron)
  webNextIcon.png   31 x 29  (a right chevron)
"""
from functools import partial

from paint import shade
from web import chevron


def pictures():
    return {
        "webBackIcon.png": partial(shade, 31, 29, chevron(1), rounded_values=True),
        "webNextIcon.png": partial(shade, 31, 29, chevron(-1), rounded_values=True),
    }

"""The pictures of the download notices: the tick beside "缓存成功" in the
download-finished message of the status bar (15 x 11, green on clear)."""
from paint import draw, segment

GREEN = (110, 163, 8, 255)


def cache_success():
    return draw(15, 11, [(segment(1.5, 5.5, 5.5, 9.5, 2.4), GREEN), (segment(5.5, 9.5, 13.5, 1.5, 2.4), GREEN)])


def pictures():
    return {"Icon-CacheSuccess.png": cache_success}

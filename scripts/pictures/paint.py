"""The picture tool's one drawing and PNG-writing module.

Every entry draws into a `Picture` (RGBA, 8 bits a channel) in one of three
ways, and `Picture.png()` encodes it the same way for all of them:

  Canvas      whole-pixel rectangles, frames and bitmap digits;
  draw()      shapes sampled SS x SS times a pixel (smooth edges); a shape is
              an inside(x, y) test with a colour or a colour function;
  shade()     one colour function evaluated at each pixel's centre.
"""
import math
import struct
import zlib

SS = 3  # samples per pixel side in draw()


class Picture:
    """Width, height and the RGBA bytes, row by row."""

    def __init__(self, width, height, pixels):
        if len(pixels) != width * height * 4:
            raise ValueError("%d x %d picture with %d bytes" % (width, height, len(pixels)))
        self.width, self.height, self.pixels = width, height, bytes(pixels)

    def png(self):
        """The PNG file: one IDAT, no filters, zlib level 9, no other chunks."""
        stride = self.width * 4
        raw = b"".join(b"\x00" + self.pixels[y * stride:(y + 1) * stride] for y in range(self.height))

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        return (b"\x89PNG\r\n\x1a\n"
                + chunk(b"IHDR", struct.pack(">IIBBBBB", self.width, self.height, 8, 6, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw, 9))
                + chunk(b"IEND", b""))


# --- whole pixels -----------------------------------------------------------

DIGITS = {  # 3 x 5 bitmap digits
    "1": ["010", "110", "010", "010", "111"],
    "2": ["111", "001", "111", "100", "111"],
    "3": ["111", "001", "111", "001", "111"],
}


class Canvas:
    def __init__(self, w, h, fill=(0, 0, 0, 0)):
        self.w, self.h = w, h
        self.px = [[fill for _ in range(w)] for _ in range(h)]

    def put(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            if len(c) == 3:
                c = c + (255,)
            self.px[y][x] = c

    def rect(self, x0, y0, w, h, c):
        for y in range(y0, y0 + h):
            for x in range(x0, x0 + w):
                self.put(x, y, c)

    def frame(self, x0, y0, w, h, t, c):
        self.rect(x0, y0, w, t, c)
        self.rect(x0, y0 + h - t, w, t, c)
        self.rect(x0, y0, t, h, c)
        self.rect(x0 + w - t, y0, t, h, c)

    def digit(self, d, x0, y0, scale, c):
        for row, bits in enumerate(DIGITS[d]):
            for col, bit in enumerate(bits):
                if bit == "1":
                    self.rect(x0 + col * scale, y0 + row * scale, scale, scale, c)

    def picture(self):
        return Picture(self.w, self.h, b"".join(bytes(p) for row in self.px for p in row))


def pixels(w, h, pixel):
    """A picture whose pixel (x, y), at whole coordinates, is the 4 bytes pixel(x, y)."""
    return Picture(w, h, b"".join(pixel(x, y) for y in range(h) for x in range(w)))


# --- a colour function at pixel centres ---------------------------------------

def shade(w, h, colour_at, rounded_values=False):
    """A picture whose pixel (x, y) is colour_at(x + .5, y + .5), each channel
    clamped to 0..255 (truncated, or rounded with `rounded_values`)."""
    to_int = (lambda c: int(round(c))) if rounded_values else int
    out = bytearray()
    for y in range(h):
        for x in range(w):
            out += bytes(max(0, min(255, to_int(c))) for c in colour_at(x + 0.5, y + 0.5))
    return Picture(w, h, out)


# --- sampled shapes -----------------------------------------------------------

def draw(w, h, shapes):
    """shapes: list of (inside(x, y) -> bool, colour); a colour is (r, g, b, a)
    or a function of (x, y) giving one; later shapes on top."""
    px = bytearray(w * h * 4)
    for y in range(h):
        for x in range(w):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SS):
                for sx in range(SS):
                    fx = x + (sx + 0.5) / SS
                    fy = y + (sy + 0.5) / SS
                    col = (0, 0, 0, 0)
                    for inside, c in shapes:
                        if inside(fx, fy):
                            col = c(fx, fy) if callable(c) else c
                    a = col[3] / 255.0
                    acc[0] += col[0] * a
                    acc[1] += col[1] * a
                    acc[2] += col[2] * a
                    acc[3] += a
            n = SS * SS
            alpha = acc[3] / n
            i = (y * w + x) * 4
            if alpha > 0:
                px[i:i + 4] = bytes([round(acc[0] / acc[3]), round(acc[1] / acc[3]), round(acc[2] / acc[3]),
                                     round(alpha * 255)])
    return Picture(w, h, px)


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x < x1 and y0 <= y < y1


def full(w, h):
    return rect(0, 0, w, h)


def rounded(x0, y0, x1, y1, r):
    def inside(x, y):
        if not (x0 <= x < x1 and y0 <= y < y1):
            return False
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return inside


def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r_out, r_in, inner_edge=False):
    """Between the two radii; the inner circle itself belongs with `inner_edge`."""
    if inner_edge:
        return lambda x, y: r_in * r_in <= (x - cx) ** 2 + (y - cy) ** 2 <= r_out * r_out
    return lambda x, y: r_in * r_in < (x - cx) ** 2 + (y - cy) ** 2 <= r_out * r_out


def segment(x0, y0, x1, y1, width):
    """A stroke `width` wide from (x0, y0) to (x1, y1), with round ends."""
    def inside(x, y):
        dx, dy = x1 - x0, y1 - y0
        t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy)))
        px, py = x0 + t * dx, y0 + t * dy
        return (x - px) ** 2 + (y - py) ** 2 <= (width / 2) ** 2
    return inside


def polygon(points):
    def inside(x, y):
        c = False
        n = len(points)
        for i in range(n):
            (x1, y1), (x2, y2) = points[i], points[(i + 1) % n]
            if (y1 > y) != (y2 > y) and x < (x2 - x1) * (y - y1) / (y2 - y1) + x1:
                c = not c
        return c
    return inside


def star_points(cx, cy, r_out, r_in):
    pts = []
    for k in range(10):
        r = r_out if k % 2 == 0 else r_in
        a = -math.pi / 2 + k * math.pi / 5
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def star(cx, cy, r_out, r_in):
    return polygon(star_points(cx, cy, r_out, r_in))


def vertical(top, bottom, h, to_int=round):
    """A colour function running from `top` at y = 0 to `bottom` at y = h."""
    def colour(x, y):
        t = min(1.0, max(0.0, y / h))
        return tuple(to_int(a + (b - a) * t) for a, b in zip(top, bottom))
    return colour

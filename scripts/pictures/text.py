"""Words on pictures, in the free CJK font of the system (Noto Sans CJK SC,
Debian's fonts-noto-cjk), rasterised by the system's FreeType library.

Glyphs are loaded unhinted and placed at whole pixels, and the coverage is
blended in integers, so the same font and library draw the same bytes.

  measure(line, size, bold)             width in pixels of one line
  wrap(words, size, width, bold)        lines no wider than `width`
  write(picture, items)                 a copy of the picture with the items
                                        drawn on top; an item is a `Text`
"""
import ctypes
import ctypes.util
import functools
from collections import namedtuple

from paint import Picture

FONTS = {False: "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
         True: "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc"}
FAMILY = b"Noto Sans CJK SC"

# A line of words: its left edge at x (its centre with align="centre", its
# right edge with "right"), its baseline at y; size in pixels; colour RGBA.
Text = namedtuple("Text", "line x y size colour bold align")
Text.__new__.__defaults__ = (False, "left")

_LOAD_NO_HINTING = 1 << 1
_LOAD_RENDER = 1 << 2


class _Generic(ctypes.Structure):
    _fields_ = [("data", ctypes.c_void_p), ("finalizer", ctypes.c_void_p)]


class _Vector(ctypes.Structure):
    _fields_ = [("x", ctypes.c_long), ("y", ctypes.c_long)]


class _Bitmap(ctypes.Structure):
    _fields_ = [("rows", ctypes.c_uint), ("width", ctypes.c_uint), ("pitch", ctypes.c_int),
                ("buffer", ctypes.POINTER(ctypes.c_ubyte)), ("num_grays", ctypes.c_ushort),
                ("pixel_mode", ctypes.c_ubyte), ("palette_mode", ctypes.c_ubyte), ("palette", ctypes.c_void_p)]


class _GlyphSlot(ctypes.Structure):
    """The leading fields of FreeType's FT_GlyphSlotRec, up to the bitmap's place."""
    _fields_ = [("library", ctypes.c_void_p), ("face", ctypes.c_void_p), ("next", ctypes.c_void_p),
                ("glyph_index", ctypes.c_uint), ("generic", _Generic), ("metrics", ctypes.c_long * 8),
                ("linearHoriAdvance", ctypes.c_long), ("linearVertAdvance", ctypes.c_long),
                ("advance", _Vector), ("format", ctypes.c_int), ("bitmap", _Bitmap),
                ("bitmap_left", ctypes.c_int), ("bitmap_top", ctypes.c_int)]


class _Face(ctypes.Structure):
    """The leading fields of FreeType's FT_FaceRec, up to the glyph slot."""
    _fields_ = [("num_faces", ctypes.c_long), ("face_index", ctypes.c_long), ("face_flags", ctypes.c_long),
                ("style_flags", ctypes.c_long), ("num_glyphs", ctypes.c_long), ("family_name", ctypes.c_char_p),
                ("style_name", ctypes.c_char_p), ("num_fixed_sizes", ctypes.c_int),
                ("available_sizes", ctypes.c_void_p), ("num_charmaps", ctypes.c_int), ("charmaps", ctypes.c_void_p),
                ("generic", _Generic), ("bbox", ctypes.c_long * 4), ("units_per_EM", ctypes.c_ushort),
                ("ascender", ctypes.c_short), ("descender", ctypes.c_short), ("height", ctypes.c_short),
                ("max_advance_width", ctypes.c_short), ("max_advance_height", ctypes.c_short),
                ("underline_position", ctypes.c_short), ("underline_thickness", ctypes.c_short),
                ("glyph", ctypes.POINTER(_GlyphSlot))]


@functools.lru_cache(maxsize=None)
def _library():
    lib = ctypes.CDLL(ctypes.util.find_library("freetype") or "libfreetype.so.6")
    lib.FT_Init_FreeType.argtypes = [ctypes.POINTER(ctypes.c_void_p)]
    lib.FT_New_Face.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_long, ctypes.POINTER(ctypes.POINTER(_Face))]
    lib.FT_Done_Face.argtypes = [ctypes.POINTER(_Face)]
    lib.FT_Set_Pixel_Sizes.argtypes = [ctypes.POINTER(_Face), ctypes.c_uint, ctypes.c_uint]
    lib.FT_Load_Char.argtypes = [ctypes.POINTER(_Face), ctypes.c_ulong, ctypes.c_int32]
    handle = ctypes.c_void_p()
    if lib.FT_Init_FreeType(ctypes.byref(handle)):
        raise SystemExit("FreeType would not start")
    return lib, handle


@functools.lru_cache(maxsize=None)
def _face(bold):
    """The simplified-Chinese face of the font collection."""
    lib, handle = _library()
    path = FONTS[bold].encode()
    face = ctypes.POINTER(_Face)()
    index = 0
    while True:
        if lib.FT_New_Face(handle, path, index, ctypes.byref(face)):
            raise SystemExit("cannot open %s (install fonts-noto-cjk)" % FONTS[bold])
        if face.contents.family_name == FAMILY:
            return face
        count = face.contents.num_faces
        lib.FT_Done_Face(face)
        index += 1
        if index >= count:
            raise SystemExit("%s holds no %s face" % (FONTS[bold], FAMILY.decode()))


# A glyph: its coverage rows, the offset of its top left corner from the
# pen on the baseline, and the pen's advance in 1/64 pixel.
Glyph = namedtuple("Glyph", "width rows left top coverage advance")


@functools.lru_cache(maxsize=None)
def glyph(char, size, bold=False):
    lib, _ = _library()
    face = _face(bold)
    if lib.FT_Set_Pixel_Sizes(face, 0, size) or lib.FT_Load_Char(face, ord(char), _LOAD_RENDER | _LOAD_NO_HINTING):
        raise SystemExit("cannot draw %r at %d pixels" % (char, size))
    slot = face.contents.glyph.contents
    bitmap = slot.bitmap
    coverage = bytearray()
    for row in range(bitmap.rows):
        start = row * bitmap.pitch
        coverage += bytes(bitmap.buffer[start:start + bitmap.width])
    return Glyph(bitmap.width, bitmap.rows, slot.bitmap_left, slot.bitmap_top, bytes(coverage), slot.advance.x)


def measure(line, size, bold=False):
    return (sum(glyph(c, size, bold).advance for c in line) + 32) // 64


def wrap(words, size, width, bold=False):
    """Lines of the text no wider than `width`: breaks at spaces, and between
    any two CJK characters."""
    lines, current = [], ""
    for char in words:
        candidate = current + char
        if measure(candidate.rstrip(), size, bold) <= width or not current.strip():
            current = candidate
            continue
        cut = current.rfind(" ") if char.isascii() and char != " " else -1
        if cut > 0 and current[cut + 1:].isascii():
            lines.append(current[:cut])
            current = current[cut + 1:] + char
        else:
            lines.append(current.rstrip())
            current = char.lstrip()
    if current.strip():
        lines.append(current.rstrip())
    return lines


def _blend(px, w, h, item):
    width = measure(item.line, item.size, item.bold)
    pen = item.x * 64 - {"left": 0, "centre": width * 32, "right": width * 64}[item.align]
    r, g, b, a = item.colour
    for char in item.line:
        gl = glyph(char, item.size, item.bold)
        x0, y0 = (pen + 32) // 64 + gl.left, item.y - gl.top
        for gy in range(gl.rows):
            y = y0 + gy
            if not 0 <= y < h:
                continue
            for gx in range(gl.width):
                x = x0 + gx
                cover = gl.coverage[gy * gl.width + gx]
                if cover == 0 or not 0 <= x < w:
                    continue
                # Source over, in integers: alpha of the ink out of 255 * 255.
                ink = cover * a
                i = (y * w + x) * 4
                da = px[i + 3]
                out_a = ink * 255 + da * (65025 - ink)  # times 255 * 65025
                if out_a == 0:
                    continue
                for k, c in enumerate((r, g, b)):
                    px[i + k] = (c * ink * 255 + px[i + k] * da * (65025 - ink) + out_a // 2) // out_a
                px[i + 3] = (out_a + 32512) // 65025
        pen += gl.advance


def write(picture, items):
    px = bytearray(picture.pixels)
    for item in items:
        _blend(px, picture.width, picture.height, item)
    return Picture(picture.width, picture.height, px)

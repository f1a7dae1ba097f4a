#pragma once
// Drawing part of an image: a source rectangle in the image's points drawn
// into a destination rectangle, either as is or under a context flipped
// upside down (translated by a height, then scaled by (1, -1)), where the
// destination is taken in flipped coordinates and the picture still lands
// upright, as bitmap drawing does in a flipped graphics context.
#include "platform/ui/Image.h"

class QPainter;

namespace platform::ui {

// Draws `source` (in points of the image; cut to the image) into `dest`.
void drawImagePart(QPainter& painter, const Image& image, const Rect& source, const Rect& dest);
// The same inside a context flipped over `flipHeight`: `dest` is in the
// flipped coordinates, so it lands at y = flipHeight - dest.maxY() of the
// painter's unflipped coordinates.
void drawImagePartFlipped(QPainter& painter, const Image& image, const Rect& source, const Rect& dest,
                          double flipHeight);

} // namespace platform::ui

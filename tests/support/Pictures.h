#pragma once
// Where tests leave the pictures of the screens they render: one PNG a
// picture, named after it, in $NIMB_PICTURE_DIR, or in a folder under the
// system's temporary folder when that variable is unset.
#include <QString>

#include <functional>

namespace testing_support {

// The folder the pictures go to (created when missing).
QString pictureDir();

// Writes the picture called `name` (no extension): `render` writes a PNG to
// the path it is given, a file of this process beside the target, which is
// then moved to <pictureDir>/<name>.png in one step, so a reader (or a run in
// parallel) never sees a half-written picture. Answers the target's path,
// empty when rendering or the move failed.
QString savePicture(const QString& name, const std::function<bool(const QString& path)>& render);

} // namespace testing_support

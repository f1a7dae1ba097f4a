#pragma once
// A picture read from its file in the bundle's resources folder, by file
// name and optional type, outside the cache of images by name; a null image
// when the bundle has no such file.
#include "platform/ui/Image.h"

namespace platform::ui {

Image imageFromBundleFile(const QString& name, const QString& type = QString());

} // namespace platform::ui

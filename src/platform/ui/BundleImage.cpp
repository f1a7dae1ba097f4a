/*
 * Resolves the name through the main bundle and loads the path found, skipping the load when it is
 * empty.
 */
#include "platform/ui/BundleImage.h"

#include "platform/foundation/Bundle.h"

namespace platform::ui {

Image imageFromBundleFile(const QString& name, const QString& type)
{
    const QString path = platform::Bundle::main().pathForResource(name, type);
    return path.isEmpty() ? Image() : Image::fromFile(path);
}

} // namespace platform::ui

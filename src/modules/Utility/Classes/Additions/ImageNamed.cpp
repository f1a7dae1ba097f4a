/*
 * Finds pictures by name and supplies a replacement lookup that applySwizzle installs behind
 * Image::named. On screens below scale 2 the replacement halves pictures shipped only as "@2x" and
 * keeps the results in a shared cache limited by count. For everything else it calls
 * Image::platformNamed, not Image::named, which would lead back to it. The remaining loaders read
 * files from the bundle themselves and bypass the cache.
 */
#include "modules/Utility/Classes/Additions/ImageNamed.h"

#include "modules/Utility/Classes/Additions/ImageAdditions.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Scheduler.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Screen.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <vector>

using platform::ui::Image;

UISwizzeleImageCache& UISwizzeleImageCache::sharedCache()
{
    static UISwizzeleImageCache cache;
    return cache;
}

UISwizzeleImageCache::UISwizzeleImageCache()
{
    auto& centre = platform::NotificationCenter::defaultCenter();
    // Dropping everything loses no data: the halved pictures are made again from the bundle when
    // next asked for.
    auto clear = [this](const platform::Notification&) { removeAllObjects(); };
    m_memoryWarning = centre.addObserver(platform::ui::UIApplicationDidReceiveMemoryWarningNotification, nullptr, clear);
    m_background = centre.addObserver(platform::ui::UIApplicationDidEnterBackgroundNotification, nullptr, clear);
}

void UISwizzeleImageCache::touch(const QString& key)
{
    // Callers must hold the write lock. The sequence number orders accesses that fall on the same
    // clock reading.
    m_accessDates.insert(key, {platform::Scheduler::shared().now(), ++m_sequence});
}

Image UISwizzeleImageCache::objectForKey(const QString& key)
{
    if (key.isNull())
        return Image();
    // A write lock even for a lookup, because a hit updates the access date.
    QWriteLocker lock(&m_lock);
    auto it = m_dictionary.constFind(key);
    if (it == m_dictionary.constEnd())
        return Image();
    touch(key);
    return it.value();
}

void UISwizzeleImageCache::setObject(const Image& image, const QString& key)
{
    if (key.isNull() || image.isNull())
        return;
    QWriteLocker lock(&m_lock);
    m_dictionary.insert(key, image);
    touch(key);
    // Both tables are changed together and hold the same keys, so the size of the date table is
    // also the number of pictures.
    if (m_accessDates.size() <= kCountLimit)
        return;
    std::vector<std::pair<std::pair<double, quint64>, QString>> byAge;
    for (auto it = m_accessDates.cbegin(); it != m_accessDates.cend(); ++it)
        byAge.push_back({it.value(), it.key()});
    // Pairs sort by time, then by sequence number, so the least recently used entries come first
    // and are dropped until the limit is met. The entry just inserted has the highest sequence
    // number.
    std::sort(byAge.begin(), byAge.end());
    for (const auto& entry : byAge) {
        if (m_accessDates.size() <= kCountLimit)
            break;
        m_accessDates.remove(entry.second);
        m_dictionary.remove(entry.second);
    }
}

void UISwizzeleImageCache::removeObjectForKey(const QString& key)
{
    if (key.isNull())
        return;
    QWriteLocker lock(&m_lock);
    m_dictionary.remove(key);
    m_accessDates.remove(key);
}

void UISwizzeleImageCache::removeAllObjects()
{
    QWriteLocker lock(&m_lock);
    m_dictionary.clear();
    m_accessDates.clear();
}

int UISwizzeleImageCache::count() const
{
    QReadLocker lock(&m_lock);
    return int(m_dictionary.size());
}

bool UISwizzeleImageCache::contains(const QString& key) const
{
    QReadLocker lock(&m_lock);
    return m_dictionary.contains(key);
}

namespace ImageNamed {

namespace {
double mainScreenScale()
{
    auto* screen = platform::ui::Screen::mainScreen();
    return screen ? screen->scale() : 1.0;
}
} // namespace

void applySwizzle()
{
    UISwizzeleImageCache::sharedCache();  // observes memory warnings from now on
    Image::setNamedLookup(&swizzleImageNamed);
}

void removeSwizzle()
{
    // Only the lookup is taken out; pictures already in the cache stay there.
    Image::setNamedLookup({});
}

Image swizzleImageNamed(const QString& name)
{
    if (name.isEmpty())
        return Image();
    // These need no halving, so they skip the cache as well.
    if (mainScreenScale() >= 2 || name.contains(QLatin1String("@2x.png")))
        return Image::platformNamed(name);
    // Every picture name of the client ends in ".png"; others are not looked up.
    const int png = name.indexOf(QLatin1String(".png"));
    if (png < 0)
        return Image();
    auto& cache = UISwizzeleImageCache::sharedCache();
    if (Image hit = cache.objectForKey(name))
        return hit;
    // Only a picture shipped as "@2x" alone is halved: the platform's lookup of
    // a "@2x" name falls back to the plain file, which must stay whole.
    const QString doubled = name.left(png) + QStringLiteral("@2x.png");
    const QDir resources(platform::Bundle::main().resourcePath());
    const bool doubledOnly = QFileInfo(resources.filePath(doubled)).isFile()
        && !QFileInfo(resources.filePath(name)).isFile();
    const Image big = doubledOnly ? Image::platformNamed(doubled) : Image();
    if (!big.isNull()) {
        const QImage& px = big.pixels();
        // Wrapped again at scale 1 so that its size in points equals its pixels: 80x60 pixels then
        // zoom to 40x30 points. Keeping a scale of 2 would count the halving twice and give 20x15.
        const Image halved = ImageAdditions::imageByZooming(Image(px, 1.0), 0.5);
        cache.setObject(halved, name);
        return halved;
    }
    return Image::platformNamed(name);
}

Image imageNamed(const QString& name)
{
    // Follows whichever lookup is installed, so the result depends on whether applySwizzle has
    // run.
    return Image::named(name);
}

Image imageWithName(const QString& name)
{
    if (name.isEmpty())
        return Image();
    const QString path = QDir(platform::Bundle::main().resourcePath()).filePath(name);
    if (!QFileInfo(path).isFile())
        return Image();
    return Image::fromFile(path);
}

Image ImageWithResourceName(const QString& name)
{
    if (name.isEmpty())
        return Image();
    const QString path = platform::Bundle::main().pathForResource(name);
    if (path.isEmpty() || !QFileInfo::exists(path))
        return Image();
    Image image = Image::fromFile(path);
    // A file that exists but cannot be loaded gets a second chance through the named lookup.
    return image.isNull() ? imageNamed(name) : image;
}

platform::ui::ImageView* imageName(const QString& name, bool retina)
{
    if (name.isNull())
        return nullptr;
    const QString path = platform::Bundle::main().pathForResource(name);
    if (path.isEmpty())
        return nullptr;
    const Image image = Image::fromFile(path);
    if (image.isNull())
        return nullptr;
    // Nothing here keeps or frees the view; that is left to the caller.
    auto* view = new platform::ui::ImageView(image);
    view->setContentMode(platform::ui::ContentMode::ScaleAspectFill);
    if (mainScreenScale() < 2 && retina) {
        // Halves the view, not the picture, and rounds to whole points: a width of 41 becomes 20.5
        // and then 21.
        const auto s = view->bounds().size;
        view->setSize(platform::ui::Size(std::round(s.width / 2), std::round(s.height / 2)));
    }
    return view;
}

} // namespace ImageNamed

#pragma once
// Pictures by name. applySwizzle() installs, for every lookup by name in the
// process, a replacement that on screens of scale below 2 serves a picture
// shipped only as "name@2x.png" at half its size, keeping the halved
// pictures in UISwizzeleImageCache (at most 100, least recently used out
// first, emptied on memory warnings and on entering the background).
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Image.h"

#include <QHash>
#include <QReadWriteLock>
#include <QString>

namespace platform::ui {
class ImageView;
}

class UISwizzeleImageCache {
public:
    static constexpr int kCountLimit = 100;
    static UISwizzeleImageCache& sharedCache();

    platform::ui::Image objectForKey(const QString& key);
    void setObject(const platform::ui::Image& image, const QString& key);
    void removeObjectForKey(const QString& key);
    void removeAllObjects();
    int count() const;
    bool contains(const QString& key) const;

private:
    UISwizzeleImageCache();
    void touch(const QString& key);

    mutable QReadWriteLock m_lock;
    QHash<QString, platform::ui::Image> m_dictionary;
    // name -> (time of the last store or hit, order of that access)
    QHash<QString, std::pair<double, quint64>> m_accessDates;
    quint64 m_sequence = 0;
    platform::ObserverToken m_memoryWarning;
    platform::ObserverToken m_background;
};

namespace ImageNamed {

// Installs the replacement lookup (once is enough; again does no harm).
void applySwizzle();
// Restores the platform's own lookup (tests).
void removeSwizzle();
// The replacement lookup.
platform::ui::Image swizzleImageNamed(const QString& name);
// The lookup every caller uses: Image::named, replaced or not.
platform::ui::Image imageNamed(const QString& name);

// The file of that name in the application's resources folder, read without any cache.
platform::ui::Image imageWithName(const QString& name);
// The resource of that name; when it does not decode, the lookup by name.
platform::ui::Image ImageWithResourceName(const QString& name);
// A picture view (aspect fill) of the resource, halved in size on screens
// of scale below 2 when `retina` is set; null when there is no such file.
platform::ui::ImageView* imageName(const QString& name, bool retina);

// Log hooks that do nothing and answer their argument.
inline QString QMAlertLog(const QString& text) { return text; }
inline QString QMGrowlLog(const QString& text) { return text; }

} // namespace ImageNamed

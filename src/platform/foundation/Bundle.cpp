/*
 * Answers lookups in the information file and finds resource files. The file's values and the
 * overrides are kept in two maps in their raw form, and an override wins over the file.
 * Placeholders are replaced at each read, so a new service base shows in the next lookup without a
 * reload. There is no lock, so changes must not run alongside reads.
 */
#include "platform/foundation/Bundle.h"

#include "platform/foundation/PropertyList.h"

#include <QFileInfo>

namespace platform {

namespace {
constexpr const char* kDefaultServiceBase = "http://127.0.0.1:8800";
}

Bundle& Bundle::main()
{
    static Bundle bundle;
    return bundle;
}

Bundle::Bundle()
{
    const QByteArray res = qgetenv("NIMB_RESOURCES");
    m_resourcePath = res.isEmpty() ? QStringLiteral(NIMB_RESOURCES_DIR) : QString::fromLocal8Bit(res);
    const QByteArray base = qgetenv("NIMB_SERVICE_URL");
    m_serviceBase = base.isEmpty() ? QString::fromLatin1(kDefaultServiceBase) : QString::fromLocal8Bit(base);
    // Needs m_resourcePath, so it comes after the environment has been read.
    reload();
}

void Bundle::reload()
{
    // Cleared first, so a file that cannot be read leaves an empty map and not the values of the
    // earlier folder. Overrides survive a reload.
    m_info.clear();
    if (auto v = plist::readFile(m_resourcePath + QStringLiteral("/Info.plist")); v)
        m_info = v->toMap();
}

QVariant Bundle::expand(const QVariant& v) const
{
    if (v.typeId() == QMetaType::QString) {
        QString s = v.toString();
        s.replace(QStringLiteral("${SERVICE_BASE}"), m_serviceBase);
        return s;
    }
    if (v.typeId() == QMetaType::QVariantMap) {
        QVariantMap m = v.toMap();
        for (auto it = m.begin(); it != m.end(); ++it)
            it.value() = expand(it.value());
        return m;
    }
    if (v.typeId() == QMetaType::QVariantList) {
        QVariantList l = v.toList();
        for (auto& item : l)
            item = expand(item);
        return l;
    }
    return v;
}

QVariantMap Bundle::infoDictionary() const
{
    QVariantMap all = m_info;
    for (auto it = m_overrides.begin(); it != m_overrides.end(); ++it)
        all.insert(it.key(), it.value());
    return expand(all).toMap();
}

QVariant Bundle::objectForInfoDictionaryKey(const QString& key) const
{
    // Tested with contains, so an override holding an empty text still hides the file's value. A
    // key in neither map gives an invalid value, which the text getters turn into an empty text.
    if (m_overrides.contains(key))
        return expand(m_overrides.value(key));
    return expand(m_info.value(key));
}

QString Bundle::stringForInfoDictionaryKey(const QString& key) const
{
    return objectForInfoDictionaryKey(key).toString();
}

QString Bundle::bundleIdentifier() const
{
    QString id = stringForInfoDictionaryKey(QStringLiteral("CFBundleIdentifier"));
    return id.isEmpty() ? QStringLiteral("tablet-video-client") : id;
}

QString Bundle::shortVersionString() const
{
    return stringForInfoDictionaryKey(QStringLiteral("CFBundleShortVersionString"));
}

QString Bundle::bundleVersion() const
{
    return stringForInfoDictionaryKey(QStringLiteral("CFBundleVersion"));
}

QString Bundle::resourcePath() const
{
    return m_resourcePath;
}

QString Bundle::pathForResource(const QString& name, const QString& type) const
{
    QString file = name;
    if (!type.isEmpty())
        file += QLatin1Char('.') + type;
    // Two dots in a row are refused anywhere in the name, so "../x" cannot climb out of the
    // folder; a plain name such as "a..b" is refused as well.
    if (file.contains(QStringLiteral("..")))
        return {};
    const QString path = m_resourcePath + QLatin1Char('/') + file;
    return QFileInfo::exists(path) ? path : QString();
}

QString Bundle::serviceBase() const
{
    return m_serviceBase;
}

void Bundle::setResourcePath(const QString& path)
{
    m_resourcePath = path;
    reload();
}

void Bundle::setServiceBase(const QString& base)
{
    m_serviceBase = base;
}

void Bundle::setInfoValue(const QString& key, const QVariant& value)
{
    // An invalid value takes the override away, and the file's own value shows again.
    if (value.isValid())
        m_overrides.insert(key, value);
    else
        m_overrides.remove(key);
}

} // namespace platform

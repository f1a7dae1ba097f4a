#pragma once
// The application's information file and resources folder. The information
// file ("Info.plist" in the resources folder) holds identity values, versions,
// host names and keys. A text value may contain "${SERVICE_BASE}", which is
// replaced by the service base address: $NIMB_SERVICE_URL when set, else the
// address of the locally run sample service.
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace platform {

class Bundle {
public:
    static Bundle& main();

    QVariantMap infoDictionary() const;
    QVariant objectForInfoDictionaryKey(const QString& key) const;
    QString stringForInfoDictionaryKey(const QString& key) const;
    QString bundleIdentifier() const;
    QString shortVersionString() const;
    QString bundleVersion() const;

    QString resourcePath() const;
    // The path of an existing resource file, or an empty text.
    QString pathForResource(const QString& name, const QString& type = QString()) const;
    QString serviceBase() const;

    // For tests and the launcher: changes apply to later reads.
    void setResourcePath(const QString& path);
    void setServiceBase(const QString& base);
    void setInfoValue(const QString& key, const QVariant& value);
    void reload();

private:
    Bundle();
    QVariant expand(const QVariant& v) const;

    QString m_resourcePath;
    QString m_serviceBase;
    QVariantMap m_info;
    QVariantMap m_overrides;
};

} // namespace platform

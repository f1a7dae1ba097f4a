#pragma once
// Runs the device in a time zone (the TZ setting) for its life, then puts
// the earlier setting back.
#include <QByteArray>
#include <QtGlobal>

#include <ctime>

namespace testing_support {

class DeviceTimeZone {
public:
    explicit DeviceTimeZone(const char* zone) : m_saved(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~DeviceTimeZone()
    {
        if (m_saved.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", m_saved);
        tzset();
    }
    DeviceTimeZone(const DeviceTimeZone&) = delete;
    DeviceTimeZone& operator=(const DeviceTimeZone&) = delete;

private:
    QByteArray m_saved;
};

} // namespace testing_support

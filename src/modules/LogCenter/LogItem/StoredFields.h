#pragma once
// Reading and writing record fields in stored forms and wire parameters;
// shared by the record kinds of this folder.
#include "modules/Utility/Classes/Additions/DateAdditions.h"
#include "modules/Utility/Classes/JSONObject/Shortcuts.h"

#include <QString>
#include <QVariantMap>

namespace StoredFields {

// Texts that are none (null) stay out of the stored form.
inline void putText(QVariantMap& stored, const QString& key, const QString& value)
{
    if (!value.isNull())
        stored.insert(key, value);
}

// The text, or none when absent.
inline QString text(const QVariantMap& stored, const QString& key)
{
    return Shortcuts::stringForKey(stored, key);
}

inline QString textOrEmpty(const QVariantMap& stored, const QString& key)
{
    return Shortcuts::stringOrEmptyStringForKey(stored, key);
}

inline int integer(const QVariantMap& stored, const QString& key)
{
    return int(Shortcuts::integerForKey(stored, key));
}

inline qint64 longLong(const QVariantMap& stored, const QString& key)
{
    return Shortcuts::longLongForKey(stored, key);
}

inline bool boolean(const QVariantMap& stored, const QString& key)
{
    return Shortcuts::boolForKey(stored, key);
}

// Removes the key when the value is empty, else sets it.
inline void putOrRemove(QVariantMap& params, const QString& key, const QString& value)
{
    if (value.isEmpty())
        params.remove(key);
    else
        params.insert(key, value);
}

// Milliseconds since 1970: the milliseconds since 2001, truncated, plus the
// fixed offset between the two dates.
inline qint64 nowMillisecondsSince1970()
{
    return DateAdditions::millisecondsSinceReferenceDate() + qint64(kTimeIntervalSince1970OfReferenceDate) * 1000;
}

} // namespace StoredFields

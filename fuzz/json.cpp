// JSON answers read through the typed accessors, as the models read them.
#include "modules/Utility/Classes/JSONObject/JSONText.h"
#include "modules/Utility/Classes/JSONObject/Shortcuts.h"

#include <cstddef>
#include <cstdint>

namespace {

// Puts a value through the scalar accessors whatever its type, then descends into maps and lists.
// The results are dropped: the target looks for crashes, not for wrong values.
void readAll(const QVariant& value, int depth)
{
    // Bounds the recursion: the root is depth 0, so values down to depth 64 are read and deeper
    // ones are skipped.
    if (depth > 64)
        return;
    (void)Shortcuts::floatValue(value);
    (void)Shortcuts::doubleValue(value);
    (void)Shortcuts::longLongValue(value);
    (void)Shortcuts::unsignedLongLongValue(value);
    (void)Shortcuts::boolValue(value);
    (void)Shortcuts::integerValue(value);
    (void)Shortcuts::unsignedIntegerValue(value);
    if (value.typeId() == QMetaType::QVariantMap) {
        const QVariantMap map = value.toMap();
        // Each key goes through each keyed accessor, so a stored string is also asked for as a
        // number, date or URL.
        for (auto it = map.begin(); it != map.end(); ++it) {
            const QString& key = it.key();
            (void)Shortcuts::floatForKey(map, key);
            (void)Shortcuts::integerForKey(map, key);
            (void)Shortcuts::integerOrNotFoundForKey(map, key);
            (void)Shortcuts::unsignedIntegerOrNotFoundForKey(map, key);
            (void)Shortcuts::stringForKey(map, key);
            (void)Shortcuts::dateForKey(map, key);
            (void)Shortcuts::URLForKey(map, key);
            (void)Shortcuts::dataForKey(map, key);
            readAll(it.value(), depth + 1);
        }
    } else if (value.typeId() == QMetaType::QVariantList) {
        for (const QVariant& item : value.toList())
            readAll(item, depth + 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto value = JSON::parse(bytes);
    // Text that does not parse ends the run normally; a parsed value must also survive being
    // written back as JSON.
    if (value) {
        readAll(*value, 0);
        (void)JSON::jsonStringWithObject(*value);
    }
    return 0;
}

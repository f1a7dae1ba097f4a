/*
 * Merges entries one by one, so keys absent from the argument keep their values.
 */
#include "modules/Utility/Classes/JSONObject/JSONObject.h"

void JSONObject::updateWithJSONDictionary(const QVariantMap& dictionary)
{
    for (auto it = dictionary.begin(); it != dictionary.end(); ++it)
        m_JSONDictionary.insert(it.key(), it.value());
}

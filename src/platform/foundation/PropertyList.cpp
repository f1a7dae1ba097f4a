#include "platform/foundation/PropertyList.h"

#include "platform/foundation/AtomicFile.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>


#include <plist/plist.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <unordered_map>
#include <vector>

namespace platform::plist {

namespace {

// Property-list dates count seconds from 2001-01-01 00:00:00 UTC.
constexpr qint64 kReferenceEpoch = 978307200;

struct NodeDeleter {
    void operator()(void* node) const
    {
        if (node)
            plist_free(static_cast<plist_t>(node));
    }
};
using NodePtr = std::unique_ptr<void, NodeDeleter>;

// The property-list library keeps texts as C strings with a separate
// length and aborts the process when the two disagree, which a text holding
// a NUL character makes them do. Such texts can only come from a raw NUL
// byte in XML (the parser refuses character references to NUL) or from a
// U+0000 in a UTF-16 string object of a binary list (its ASCII strings stop
// at the first NUL). Both are found here, before the library reads a text.
bool xmlHoldsNul(const QByteArray& data)
{
    return data.contains('\0');
}

quint64 readBigEndian(const uchar* p, int size)
{
    quint64 v = 0;
    for (int i = 0; i < size; ++i)
        v = (v << 8) | p[i];
    return v;
}

bool binaryHoldsNulText(const QByteArray& data)
{
    const auto* bytes = reinterpret_cast<const uchar*>(data.constData());
    const quint64 size = quint64(data.size());
    constexpr quint64 kHeader = 8, kTrailer = 32;
    if (size < kHeader + kTrailer)
        return false; // too short for the library to read any object
    const uchar* trailer = bytes + size - kTrailer;
    const int offsetSize = trailer[6];
    const quint64 objectCount = readBigEndian(trailer + 8, 8);
    const quint64 tableOffset = readBigEndian(trailer + 24, 8);
    if (offsetSize < 1 || offsetSize > 8 || tableOffset >= size)
        return false; // the library refuses these itself
    const quint64 tableEnd = size - kTrailer;
    for (quint64 i = 0; i < objectCount; ++i) {
        const quint64 entry = tableOffset + i * quint64(offsetSize);
        if (entry < tableOffset || entry + quint64(offsetSize) > tableEnd)
            break;
        const quint64 at = readBigEndian(bytes + entry, offsetSize);
        if (at >= tableEnd)
            continue;
        const uchar marker = bytes[at];
        if ((marker & 0xF0) != 0x60)
            continue; // only UTF-16 strings can carry a NUL through
        quint64 units = marker & 0x0F;
        quint64 start = at + 1;
        if (units == 0x0F) {
            // The length follows as an integer object: 0x1n, then 2^n bytes.
            if (start >= tableEnd || (bytes[start] & 0xF0) != 0x10)
                continue;
            const int lengthBytes = 1 << (bytes[start] & 0x0F);
            if (lengthBytes > 8 || start + 1 + quint64(lengthBytes) > tableEnd)
                continue;
            units = readBigEndian(bytes + start + 1, lengthBytes);
            start += 1 + quint64(lengthBytes);
        }
        if (units > (tableEnd - std::min(start, tableEnd)) / 2)
            continue; // runs past the data: the library refuses it
        for (quint64 u = 0; u < units; ++u)
            if (bytes[start + 2 * u] == 0 && bytes[start + 2 * u + 1] == 0)
                return true;
    }
    return false;
}

// The object table of a binary list, read without making any value: what
// is at the top, and how many values the library would make of it (a
// container's items are references to other objects, and one object
// referenced many times is made as many times).
class BinaryObjectTable {
public:
    explicit BinaryObjectTable(const QByteArray& data)
        : m_bytes(reinterpret_cast<const uchar*>(data.constData())), m_size(quint64(data.size()))
    {
        constexpr quint64 kHeader = 8, kTrailer = 32;
        if (m_size < kHeader + kTrailer)
            return;
        const uchar* trailer = m_bytes + m_size - kTrailer;
        m_offsetSize = trailer[6];
        m_refSize = trailer[7];
        m_objects = readBigEndian(trailer + 8, 8);
        m_top = readBigEndian(trailer + 16, 8);
        m_table = readBigEndian(trailer + 24, 8);
        m_end = m_size - kTrailer;
        m_valid = m_offsetSize >= 1 && m_offsetSize <= 8 && m_refSize >= 1 && m_refSize <= 8 && m_table < m_end
            && m_objects <= (m_end - m_table) / quint64(m_offsetSize) && m_top < m_objects;
    }

    // The items of the top object when it is a container of `kind` (0xA an
    // array, 0xD a dictionary).
    std::optional<quint64> topItems(int kind) const
    {
        const auto top = m_valid ? containerAt(m_top) : std::nullopt;
        if (!top || top->kind != kind)
            return std::nullopt;
        return top->items;
    }

    // The values made of the top object, or more than `budget` once the
    // count passes it; nothing for a table the library would refuse.
    std::optional<quint64> valuesWithin(quint64 budget)
    {
        if (!m_valid)
            return std::nullopt;
        m_budget = budget;
        m_memo.clear();
        return valuesOf(m_top, 0);
    }

private:
    static constexpr quint64 kVisiting = ~quint64(0) - 1;

    struct Container {
        int kind = 0;        // 0xA array, 0xC set, 0xD dictionary; 0 for any other object
        quint64 items = 0;   // entries (a dictionary has twice as many references)
        quint64 refs = 0;    // where its references start
    };

    std::optional<Container> containerAt(quint64 object) const
    {
        const quint64 at = readBigEndian(m_bytes + m_table + object * quint64(m_offsetSize), m_offsetSize);
        if (at >= m_end)
            return std::nullopt;
        const uchar marker = m_bytes[at];
        Container c{marker >> 4, quint64(marker & 0x0F), at + 1};
        if (c.kind != 0xA && c.kind != 0xC && c.kind != 0xD)
            return Container{};
        if (c.items == 0x0F) {
            // The count follows as an integer object: 0x1n, then 2^n bytes.
            if (c.refs >= m_end || (m_bytes[c.refs] & 0xF0) != 0x10)
                return std::nullopt;
            const int lengthBytes = 1 << (m_bytes[c.refs] & 0x0F);
            if (lengthBytes > 8 || c.refs + 1 + quint64(lengthBytes) > m_end)
                return std::nullopt;
            c.items = readBigEndian(m_bytes + c.refs + 1, lengthBytes);
            c.refs += 1 + quint64(lengthBytes);
        }
        const quint64 references = c.kind == 0xD ? c.items * 2 : c.items;
        if (c.items > m_end || references > (m_end - c.refs) / quint64(m_refSize))
            return std::nullopt;
        return c;
    }

    std::optional<quint64> valuesOf(quint64 object, int depth)
    {
        if (object >= m_objects || depth > 512)
            return std::nullopt;
        if (const auto known = m_memo.find(object); known != m_memo.end()) {
            if (known->second == kVisiting)
                return std::nullopt; // a container inside itself
            return known->second;
        }
        // Each object looked at makes at least one value: past the budget's
        // count of them the list is too great, whatever the table claims.
        if (m_memo.size() > m_budget)
            return m_budget + 1;
        const auto c = containerAt(object);
        if (!c)
            return std::nullopt;
        const quint64 references = c->kind == 0xD ? c->items * 2 : c->items;
        m_memo.emplace(object, kVisiting);
        quint64 total = 1;
        for (quint64 i = 0; i < references && total <= m_budget; ++i) {
            const auto child = valuesOf(readBigEndian(m_bytes + c->refs + i * quint64(m_refSize), m_refSize), depth + 1);
            if (!child)
                return std::nullopt;
            total += std::min(*child, m_budget + 1);
        }
        m_memo[object] = total;
        return total;
    }

    const uchar* m_bytes;
    quint64 m_size;
    bool m_valid = false;
    int m_offsetSize = 0;
    int m_refSize = 0;
    quint64 m_objects = 0;
    quint64 m_top = 0;
    quint64 m_table = 0;
    quint64 m_end = 0;
    quint64 m_budget = 0;
    // The values of the objects looked at so far: no more entries than the
    // budget, however many objects the table claims.
    std::unordered_map<quint64, quint64> m_memo;
};

QVariant toVariant(plist_t node, int depth)
{
    if (!node || depth > 512)
        return {};
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t v = 0;
        plist_get_bool_val(node, &v);
        return bool(v);
    }
    case PLIST_UINT: {
        uint64_t v = 0;
        plist_get_uint_val(node, &v);
        // Integers are signed 64-bit values in both encodings.
        return qlonglong(int64_t(v));
    }
    case PLIST_REAL: {
        double v = 0;
        plist_get_real_val(node, &v);
        return v;
    }
    case PLIST_STRING: {
        // Read in place: a copy for each text of a long list adds up.
        uint64_t len = 0;
        const char* s = plist_get_string_ptr(node, &len);
        return s ? QString::fromUtf8(s, qsizetype(len)) : QString();
    }
    case PLIST_KEY: {
        char* s = nullptr;
        plist_get_key_val(node, &s);
        QString out = s ? QString::fromUtf8(s) : QString();
        std::free(s);
        return out;
    }
    case PLIST_DATA: {
        uint64_t len = 0;
        const char* bytes = plist_get_data_ptr(node, &len);
        return QByteArray(bytes, bytes ? qsizetype(len) : 0);
    }
    case PLIST_DATE: {
        int32_t sec = 0, usec = 0;
        plist_get_date_val(node, &sec, &usec);
        qint64 ms = (qint64(sec) + kReferenceEpoch) * 1000 + usec / 1000;
        return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
    }
    case PLIST_UID: {
        uint64_t v = 0;
        plist_get_uid_val(node, &v);
        QVariantMap uid;
        uid.insert(QStringLiteral("CF$UID"), qlonglong(v));
        return uid;
    }
    case PLIST_ARRAY: {
        // Walked with the library's iterator: reaching an item by its index
        // walks the array from its start each time.
        QVariantList list;
        list.reserve(qsizetype(plist_array_get_size(node)));
        plist_array_iter it = nullptr;
        plist_array_new_iter(node, &it);
        for (;;) {
            plist_t item = nullptr;
            plist_array_next_item(node, it, &item);
            if (!item)
                break;
            list.append(toVariant(item, depth + 1));
        }
        std::free(it);
        return list;
    }
    case PLIST_DICT: {
        QVariantMap map;
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        for (;;) {
            char* key = nullptr;
            plist_t value = nullptr;
            plist_dict_next_item(node, it, &key, &value);
            if (!key)
                break;
            map.insert(QString::fromUtf8(key), toVariant(value, depth + 1));
            std::free(key);
        }
        std::free(it);
        return map;
    }
    default:
        return {};
    }
}

plist_t fromVariant(const QVariant& value, bool& ok)
{
    switch (value.typeId()) {
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        // A lone "CF$UID" integer is a UID, as the reader gives it.
        if (map.size() == 1 && map.contains(QStringLiteral("CF$UID"))) {
            const QVariant uid = map.first();
            if (uid.typeId() == QMetaType::LongLong || uid.typeId() == QMetaType::Int
                || uid.typeId() == QMetaType::ULongLong || uid.typeId() == QMetaType::UInt) {
                if (uid.toLongLong() < 0) {
                    ok = false;
                    return nullptr;
                }
                return plist_new_uid(uint64_t(uid.toLongLong()));
            }
        }
        plist_t dict = plist_new_dict();
        for (auto it = map.begin(); it != map.end() && ok; ++it) {
            plist_t child = fromVariant(it.value(), ok);
            if (child)
                plist_dict_set_item(dict, it.key().toUtf8().constData(), child);
        }
        return dict;
    }
    case QMetaType::QVariantHash: {
        QVariantMap map;
        const QVariantHash hash = value.toHash();
        for (auto it = hash.begin(); it != hash.end(); ++it)
            map.insert(it.key(), it.value());
        return fromVariant(map, ok);
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        plist_t array = plist_new_array();
        const QVariantList list = value.toList();
        for (const QVariant& item : list) {
            if (!ok)
                break;
            plist_t child = fromVariant(item, ok);
            if (child)
                plist_array_append_item(array, child);
        }
        return array;
    }
    case QMetaType::QString:
        return plist_new_string(value.toString().toUtf8().constData());
    case QMetaType::Bool:
        return plist_new_bool(value.toBool() ? 1 : 0);
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
        return plist_new_uint(uint64_t(int64_t(value.toLongLong())));
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::ULong:
    case QMetaType::UShort:
    case QMetaType::UChar:
        return plist_new_uint(value.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return plist_new_real(value.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return plist_new_data(bytes.constData(), uint64_t(bytes.size()));
    }
    case QMetaType::QDateTime: {
        const qint64 ms = value.toDateTime().toMSecsSinceEpoch() - kReferenceEpoch * 1000;
        qint64 sec = ms / 1000;
        qint64 rem = ms % 1000;
        if (rem < 0) {
            rem += 1000;
            sec -= 1;
        }
        return plist_new_date(int32_t(sec), int32_t(rem * 1000));
    }
    default:
        ok = false;
        return nullptr;
    }
}

// The library's tree of the data; none when it is not a property list.
NodePtr parseTree(const QByteArray& data)
{
    if (data.isEmpty() || data.size() > std::numeric_limits<int32_t>::max())
        return nullptr;
    plist_t root = nullptr;
    if (plist_is_binary(data.constData(), uint32_t(data.size()))) {
        if (binaryHoldsNulText(data))
            return nullptr;
        plist_from_bin(data.constData(), uint32_t(data.size()), &root);
    } else {
        // Only a complete document is accepted: a file cut short loses its
        // closing tag even where the parser would take the rest.
        if (!data.contains("<plist") || !data.trimmed().endsWith("</plist>") || xmlHoldsNul(data))
            return nullptr;
        plist_from_xml(data.constData(), uint32_t(data.size()), &root);
    }
    return NodePtr(root);
}

} // namespace

std::optional<QVariant> parse(const QByteArray& data)
{
    const NodePtr root = parseTree(data);
    if (!root)
        return std::nullopt;
    QVariant v = toVariant(static_cast<plist_t>(root.get()), 0);
    if (!v.isValid())
        return std::nullopt;
    return v;
}

namespace {

// Whether data that is not a binary list, or a binary list whose top object
// is a container of `kind` with at most `maxItems` items and `maxValues`
// values in all, counted before anything is made: a small table can stand
// for a great many values.
bool binaryWithinBounds(const QByteArray& data, int kind, quint64 maxItems, quint64 maxValues)
{
    if (data.size() < 8 || data.size() > std::numeric_limits<int32_t>::max()
        || !plist_is_binary(data.constData(), uint32_t(data.size())))
        return true;
    BinaryObjectTable table(data);
    const auto items = table.topItems(kind);
    if (!items || *items > maxItems)
        return false;
    const auto values = table.valuesWithin(maxValues);
    return values && *values <= maxValues;
}

} // namespace

std::optional<QVariantList> parseList(const QByteArray& data, qsizetype maxItems)
{
    const quint64 items = quint64(std::max<qsizetype>(maxItems, 0));
    if (!binaryWithinBounds(data, 0xA, items, std::max<quint64>(items, 1) * kValuesPerListItem))
        return std::nullopt;
    const NodePtr root = parseTree(data);
    const auto node = static_cast<plist_t>(root.get());
    if (!node || plist_get_node_type(node) != PLIST_ARRAY || plist_array_get_size(node) > items)
        return std::nullopt;
    return toVariant(node, 0).toList();
}

std::optional<QVariantMap> parseDictionary(const QByteArray& data, quint64 maxValues)
{
    if (!binaryWithinBounds(data, 0xD, maxValues, maxValues))
        return std::nullopt;
    const NodePtr root = parseTree(data);
    const auto node = static_cast<plist_t>(root.get());
    if (!node || plist_get_node_type(node) != PLIST_DICT)
        return std::nullopt;
    return toVariant(node, 0).toMap();
}

std::optional<QByteArray> serialize(const QVariant& value, Format format)
{
    bool ok = true;
    NodePtr root(fromVariant(value, ok));
    if (!ok || !root)
        return std::nullopt;
    char* out = nullptr;
    uint32_t len = 0;
    if (format == Format::Xml) {
        plist_to_xml(static_cast<plist_t>(root.get()), &out, &len);
        QByteArray bytes(out, qsizetype(len));
        plist_to_xml_free(out);
        return bytes;
    }
    plist_to_bin(static_cast<plist_t>(root.get()), &out, &len);
    QByteArray bytes(out, qsizetype(len));
    plist_to_bin_free(out);
    if (bytes.isEmpty())
        return std::nullopt;
    return bytes;
}

std::optional<QVariant> readFile(const QString& path)
{
    auto data = readWholeFile(path);
    if (!data)
        return std::nullopt;
    auto value = parse(*data);
    if (!value)
        setDamagedFileAside(path);
    return value;
}

bool writeFile(const QString& path, const QVariant& value, Format format)
{
    auto data = serialize(value, format);
    if (!data)
        return false;
    return writeFileAtomically(path, *data);
}

bool writeFileOrWarn(const QLoggingCategory& category, const QString& path, const QVariant& value, Format format)
{
    if (writeFile(path, value, format))
        return true;
    qCWarning(category).noquote() << "could not write" << QFileInfo(path).fileName();
    return false;
}

} // namespace platform::plist

/*
 * Writes and reads keyed archives: a flat list of objects that point to one another by index,
 * wrapped in a dictionary naming the root. The writer appends entries to the list and hands back
 * their indexes, children before the parents that refer to them, and archive() wraps the finished
 * list. The reader checks the outer shape once, then follows references on demand, either field by
 * field for objects with a class of their own or through resolve() for whole trees of plain
 * values. Damaged references and fields give null, zero or empty results, not errors.
 */
#include "platform/foundation/KeyedArchive.h"

#include <QDateTime>
#include <QFile>

namespace platform::keyed {

namespace {

const QString kKeyedUidKey = QStringLiteral("CF$UID");
const QString kKeyedClassKey = QStringLiteral("$class");
const QString kKeyedNull = QStringLiteral("$null");
// Archives nest a few levels; deeper ones are treated as damaged.
constexpr int kKeyedMaxDepth = 32;
// Dates of archived date objects count seconds from 2001-01-01 UTC.
constexpr qint64 kKeyedReferenceEpoch = 978307200;

// A reference is a dictionary with this single entry; refOf() accepts no other shape.
QVariantMap keyedUid(ObjectRef ref)
{
    return {{kKeyedUidKey, qlonglong(ref)}};
}

bool keyedIsCollection(const QVariant& value)
{
    return value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QStringList
        || value.typeId() == QMetaType::QVariantMap;
}

} // namespace

// ---------------------------------------------------------------- writer

void ArchiveWriter::Coder::encodeObject(const QString& key, const QVariant& value)
{
    // A null value leaves the key out altogether, so containsValueForKey() answers false for it
    // later.
    if (!value.isNull())
        m_fields.insert(key, keyedUid(m_writer.addValue(value)));
}

void ArchiveWriter::Coder::encodeObjectRef(const QString& key, ObjectRef ref)
{
    m_fields.insert(key, keyedUid(ref));
}

ArchiveWriter::ArchiveWriter()
{
    // Index 0 is taken by the null marker, so reference 0 means null on both the writing and the
    // reading side.
    m_objects << kKeyedNull;
}

ObjectRef ArchiveWriter::classRef(const QStringList& classes)
{
    const QString name = classes.value(0);
    // Class entries are shared by their first name alone: the chain given with the first use is
    // the one stored.
    if (const auto found = m_classRefs.constFind(name); found != m_classRefs.cend())
        return found.value();
    const ObjectRef ref = m_objects.size();
    m_objects << QVariantMap{{QStringLiteral("$classname"), name}, {QStringLiteral("$classes"), classes}};
    m_classRefs.insert(name, ref);
    return ref;
}

ObjectRef ArchiveWriter::addObject(const QStringList& classes, const Coder& coder)
{
    QVariantMap fields = coder.m_fields;
    // classRef() may append an entry itself, so it has to run before the object is appended. In a
    // new writer the first object's class gets index 1 and the object index 2.
    fields.insert(kKeyedClassKey, keyedUid(classRef(classes)));
    m_objects << fields;
    return m_objects.size() - 1;
}

ObjectRef ArchiveWriter::addArray(const QList<ObjectRef>& items, const QString& className)
{
    QVariantList uids;
    for (const ObjectRef item : items)
        uids << keyedUid(item);
    Coder coder(*this);
    coder.m_fields.insert(QStringLiteral("NS.objects"), uids);
    return addObject({className, QStringLiteral("NSArray"), QStringLiteral("NSObject")}, coder);
}

ObjectRef ArchiveWriter::addValue(const QVariant& value)
{
    if (value.isNull())
        return 0;
    if (value.typeId() == QMetaType::QVariantMap) {
        const QVariantMap map = value.toMap();
        QVariantList keys, objects;
        // Keys and values go into two parallel lists matched by position. In a new writer {"a": 5}
        // puts "a" at 1, 5 at 2, the class at 3 and the dictionary at 4.
        for (auto it = map.begin(); it != map.end(); ++it) {
            keys << keyedUid(addValue(it.key()));
            objects << keyedUid(addValue(it.value()));
        }
        Coder coder(*this);
        coder.m_fields.insert(QStringLiteral("NS.keys"), keys);
        coder.m_fields.insert(QStringLiteral("NS.objects"), objects);
        return addObject({QStringLiteral("NSMutableDictionary"), QStringLiteral("NSDictionary"), QStringLiteral("NSObject")},
                         coder);
    }
    if (keyedIsCollection(value)) {
        // Null items become reference 0 and so keep their place in the list.
        QList<ObjectRef> items;
        for (const QVariant& item : value.toList())
            items << addValue(item);
        return addArray(items);
    }
    if (value.typeId() == QMetaType::QDateTime) {
        Coder coder(*this);
        // Stored as seconds with a fraction: 2001-01-01 00:01:30.5 UTC is 978307290500 ms, which
        // gives 90.5.
        coder.m_fields.insert(QStringLiteral("NS.time"),
                              double(value.toDateTime().toMSecsSinceEpoch()) / 1000.0 - double(kKeyedReferenceEpoch));
        return addObject({QStringLiteral("NSDate"), QStringLiteral("NSObject")}, coder);
    }
    // Plain values carry no class and are not shared; equal ones each take an entry.
    m_objects << value;
    return m_objects.size() - 1;
}

QVariantMap ArchiveWriter::archive(ObjectRef root) const
{
    return {{QStringLiteral("$archiver"), QStringLiteral("NSKeyedArchiver")},
            {QStringLiteral("$version"), qlonglong(100000)},
            {QStringLiteral("$top"), QVariantMap{{QStringLiteral("root"), keyedUid(root)}}},
            {QStringLiteral("$objects"), m_objects}};
}

std::optional<QByteArray> ArchiveWriter::data(ObjectRef root, plist::Format format) const
{
    return plist::serialize(archive(root), format);
}

// ---------------------------------------------------------------- reader

std::optional<ArchiveReader> ArchiveReader::fromData(const QByteArray& data)
{
    const std::optional<QVariant> parsed = plist::parse(data);
    if (!parsed || parsed->typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap top = parsed->toMap();
    const QVariant objects = top.value(QStringLiteral("$objects"));
    const QVariant roots = top.value(QStringLiteral("$top"));
    if (top.value(QStringLiteral("$archiver")).toString() != QLatin1String("NSKeyedArchiver")
        || objects.typeId() != QMetaType::QVariantList || roots.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    ArchiveReader reader;
    reader.m_objects = objects.toList();
    // refOf() checks the index against m_objects, so the list must be set first. A root that is
    // missing or out of range becomes 0, the null object.
    reader.m_root = reader.refOf(roots.toMap().value(QStringLiteral("root"))).value_or(0);
    return reader;
}

std::optional<ArchiveReader> ArchiveReader::fromFile(const QString& path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return fromData(file.readAll());
}

std::optional<ObjectRef> ArchiveReader::refOf(const QVariant& value) const
{
    if (value.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap map = value.toMap();
    // Exactly one entry is required, so that an ordinary dictionary is not taken for a reference.
    if (map.size() != 1 || !map.contains(kKeyedUidKey))
        return std::nullopt;
    bool ok = false;
    const qlonglong ref = map.first().toLongLong(&ok);
    if (!ok || ref < 0 || ref >= m_objects.size())
        return std::nullopt;
    return ref;
}

QVariantMap ArchiveReader::fieldsOf(ObjectRef ref) const
{
    // Null, out-of-range and non-dictionary objects all give an empty map, which lets the decoding
    // methods look up fields without checks of their own.
    if (ref <= 0 || ref >= m_objects.size())
        return {};
    const QVariant object = m_objects.at(ref);
    return object.typeId() == QMetaType::QVariantMap ? object.toMap() : QVariantMap();
}

QString ArchiveReader::className(ObjectRef ref) const
{
    const std::optional<ObjectRef> classRef = refOf(fieldsOf(ref).value(kKeyedClassKey));
    return classRef ? fieldsOf(*classRef).value(QStringLiteral("$classname")).toString() : QString();
}

QList<ObjectRef> ArchiveReader::arrayItems(ObjectRef ref) const
{
    QList<ObjectRef> items;
    const QVariantMap fields = fieldsOf(ref);
    // Dictionaries have an "NS.objects" list too; "NS.keys" tells them apart from arrays.
    if (!fields.contains(kKeyedClassKey) || fields.contains(QStringLiteral("NS.keys")))
        return items;
    // Items that are not valid references are skipped here, so later ones move up; resolve() keeps
    // a null in their place instead.
    for (const QVariant& item : fields.value(QStringLiteral("NS.objects")).toList())
        if (const std::optional<ObjectRef> child = refOf(item))
            items << *child;
    return items;
}

bool ArchiveReader::containsValueForKey(ObjectRef ref, const QString& key) const
{
    return fieldsOf(ref).contains(key);
}

qint64 ArchiveReader::decodeInt(ObjectRef ref, const QString& key) const
{
    // A missing key, a string or a reference gives 0, the same as a stored 0;
    // containsValueForKey() tells a missing key apart. Doubles lose their fraction: 2.9 gives 2.
    const QVariant value = fieldsOf(ref).value(key);
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Int:
    case QMetaType::Bool:
        return value.toLongLong();
    case QMetaType::Double:
        return qint64(value.toDouble());
    default:
        return 0;
    }
}

bool ArchiveReader::decodeBool(ObjectRef ref, const QString& key) const
{
    return decodeInt(ref, key) != 0;
}

QVariant ArchiveReader::decodeObject(ObjectRef ref, const QString& key) const
{
    const std::optional<ObjectRef> child = refOf(fieldsOf(ref).value(key));
    return child ? resolve(*child, 0) : QVariant();
}

QVariant ArchiveReader::decodeValue(ObjectRef ref, const QString& key) const
{
    const QVariant value = fieldsOf(ref).value(key);
    if (const std::optional<ObjectRef> child = refOf(value))
        return resolve(*child, 0);
    // Takes values stored directly in the field as well as references, but a dictionary that is
    // not a valid reference gives null.
    return value.typeId() == QMetaType::QVariantMap ? QVariant() : value;
}

QVariant ArchiveReader::resolve(ObjectRef ref, int depth) const
{
    // The depth limit also ends reference cycles: an object that contains itself is followed down
    // to depth 32, and the next level is null.
    if (ref <= 0 || ref >= m_objects.size() || depth > kKeyedMaxDepth)
        return {};
    const QVariant object = m_objects.at(ref);
    if (object.typeId() != QMetaType::QVariantMap)
        return object;
    // From here on only objects with a class count. One without any of the "NS." fields below
    // gives null; its fields are read through the decode methods.
    const QVariantMap fields = object.toMap();
    if (!fields.contains(kKeyedClassKey))
        return {};
    // The reverse of addValue(): 90.5 becomes 978307290500 ms.
    if (fields.contains(QStringLiteral("NS.time")))
        return QDateTime::fromMSecsSinceEpoch(
            qint64((fields.value(QStringLiteral("NS.time")).toDouble() + double(kKeyedReferenceEpoch)) * 1000.0),
            Qt::UTC);
    if (fields.contains(QStringLiteral("NS.string")))
        return fields.value(QStringLiteral("NS.string")).toString();
    const QVariant objects = fields.value(QStringLiteral("NS.objects"));
    if (objects.typeId() != QMetaType::QVariantList)
        return {};
    QVariantList values;
    for (const QVariant& item : objects.toList()) {
        const std::optional<ObjectRef> child = refOf(item);
        // An unreadable item stays as null so that positions still match those in "NS.keys".
        values << (child ? resolve(*child, depth + 1) : QVariant());
    }
    if (!fields.contains(QStringLiteral("NS.keys")))
        return values;
    const QVariantList keys = fields.value(QStringLiteral("NS.keys")).toList();
    QVariantMap map;
    // Lists of unequal length are paired up to the end of the shorter one.
    for (qsizetype i = 0; i < keys.size() && i < values.size(); ++i) {
        const std::optional<ObjectRef> keyRef = refOf(keys.at(i));
        const QVariant name = keyRef ? resolve(*keyRef, depth + 1) : QVariant();
        // Entries with a null value or a key that is not text are dropped, so a null written into
        // a dictionary does not come back. Of two equal keys the later one wins.
        if (name.typeId() == QMetaType::QString && !values.at(i).isNull())
            map.insert(name.toString(), values.at(i));
    }
    return map;
}

} // namespace platform::keyed

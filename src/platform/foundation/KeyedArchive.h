#pragma once
// Keyed archives: an object graph stored as a property list
// {"$archiver": "NSKeyedArchiver", "$version": 100000, "$top": {"root": UID},
//  "$objects": ["$null", ...]}. Every object is an entry of "$objects" and
// is referred to by its index (a UID); plain values (texts, numbers, data,
// dates) stored as objects are entries of their own, integers and flags
// coded inline sit in their object's dictionary. A class is a dictionary
// {"$classname": name, "$classes": [name, superclasses...]} that an object
// names under "$class". Arrays keep their items under "NS.objects",
// dictionaries their keys and values under "NS.keys" and "NS.objects".
//
// The reader takes archives from outside (files left on the device): it
// checks every reference and answers empty values for what it cannot read.
#include "platform/foundation/PropertyList.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

namespace platform::keyed {

// The index of an object in "$objects"; 0 is the null object.
using ObjectRef = qint64;

// Builds an archive object by object; children are added before the
// objects that refer to them.
class ArchiveWriter {
public:
    // The keyed values of one object.
    class Coder {
    public:
        void encodeInt(const QString& key, qint64 value) { m_fields.insert(key, value); }
        void encodeBool(const QString& key, bool value) { m_fields.insert(key, value); }
        // A text, number, data, date, or an array or dictionary of them,
        // stored as an object of its own; a null value stores nothing.
        void encodeObject(const QString& key, const QVariant& value);
        void encodeObjectRef(const QString& key, ObjectRef ref);

    private:
        friend class ArchiveWriter;
        explicit Coder(ArchiveWriter& writer) : m_writer(writer) {}
        ArchiveWriter& m_writer;
        QVariantMap m_fields;
    };

    ArchiveWriter();
    Coder coder() { return Coder(*this); }
    // An object of the class (its name first, then its superclasses).
    ObjectRef addObject(const QStringList& classes, const Coder& coder);
    // An array object ("NSMutableArray" unless named) of the objects.
    ObjectRef addArray(const QList<ObjectRef>& items, const QString& className = QStringLiteral("NSMutableArray"));
    // A plain value or a collection of plain values as an object.
    ObjectRef addValue(const QVariant& value);
    // The archive with that root.
    QVariantMap archive(ObjectRef root) const;
    std::optional<QByteArray> data(ObjectRef root, plist::Format format = plist::Format::Binary) const;

private:
    ObjectRef classRef(const QStringList& classes);

    QVariantList m_objects;
    QMap<QString, ObjectRef> m_classRefs;
};

class ArchiveReader {
public:
    // Nothing when the data is no keyed archive.
    static std::optional<ArchiveReader> fromData(const QByteArray& data);
    // Nothing when the file is missing or no keyed archive.
    static std::optional<ArchiveReader> fromFile(const QString& path);

    // The "root" object of "$top"; 0 (null) when there is none.
    ObjectRef root() const { return m_root; }
    // The class name of an object; empty for plain values and the null object.
    QString className(ObjectRef ref) const;
    // Items of an array object (or set); empty for anything else.
    QList<ObjectRef> arrayItems(ObjectRef ref) const;

    // Keyed values of an object.
    bool containsValueForKey(ObjectRef ref, const QString& key) const;
    // Inline integers and flags; 0 or NO when absent or of another kind.
    qint64 decodeInt(ObjectRef ref, const QString& key) const;
    bool decodeBool(ObjectRef ref, const QString& key) const;
    // The object stored under the key as a plain value (texts, numbers,
    // data, dates, arrays and dictionaries of them); null when there is
    // none, when an inline value is stored there, or for other objects.
    QVariant decodeObject(ObjectRef ref, const QString& key) const;
    // The value under the key as stored: inline values as they are, objects
    // resolved as decodeObject does.
    QVariant decodeValue(ObjectRef ref, const QString& key) const;

private:
    ArchiveReader() = default;
    QVariantMap fieldsOf(ObjectRef ref) const;
    std::optional<ObjectRef> refOf(const QVariant& value) const;
    QVariant resolve(ObjectRef ref, int depth) const;

    QVariantList m_objects;
    ObjectRef m_root = 0;
};

} // namespace platform::keyed

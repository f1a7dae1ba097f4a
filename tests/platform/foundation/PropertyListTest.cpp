/*
 * Checks property lists from bytes to the stores built on them: values are serialized and parsed
 * in both formats, damaged or oversized input is refused, and files are written, read back and set
 * aside when damaged. UserDefaults is then tested over such files, with a LogCapture counting what
 * it reports. The tests that write real files mostly do so under a TemporaryHome. Two smaller
 * tests cover logged addresses and bundle values. Binary lists that the serializer would not
 * produce are put together byte by byte near the end, by binaryList() and utf16Text().
 */
#include "platform/foundation/AppFolders.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/LoggedAddress.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"
#include "support/LogCapture.h"
#include "support/RepeatedReferenceList.h"
#include "support/TestEnvironment.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <gtest/gtest.h>

namespace plist = platform::plist;

namespace {
// One value for each case a format may treat differently: 1 << 40 does not fit in 32 bits, the
// 1990 date lies before the 2001 epoch and so counts negative, and the data has an explicit length
// because it starts with a zero byte, where a C string would end.
QVariantMap everyKind()
{
    QVariantMap nested{{"list", QVariantList{1, "two", 3.5, false}}, {"empty", QVariantMap()}};
    return QVariantMap{
        {"text", QStringLiteral("频道 channel")},
        {"empty text", QString("")},
        {"int", 42},
        {"negative", -17},
        {"big", qlonglong(1) << 40},
        {"big negative", -(qlonglong(1) << 40)},
        {"real", 2.25},
        {"yes", true},
        {"no", false},
        {"date", QDateTime(QDate(2013, 5, 17), QTime(8, 30, 15), Qt::UTC)},
        {"old date", QDateTime(QDate(1990, 1, 1), QTime(0, 0), Qt::UTC)},
        {"data", QByteArray("\x00\x01\xff binary", 11)},
        {"nested", nested},
    };
}

// Walks both values together and compares the leaves. It has to return void for the ASSERT macros,
// which leave only the current call: after a mismatch in a nested value the outer loops go on with
// the next one.
void expectSame(const QVariant& a, const QVariant& b)
{
    // Integers come back as 64-bit values; compare by meaning.
    if (a.typeId() == QMetaType::QVariantMap) {
        ASSERT_EQ(b.typeId(), QMetaType::QVariantMap);
        const auto ma = a.toMap(), mb = b.toMap();
        // Equal key lists come first, so the lookups in the loop below cannot miss.
        ASSERT_EQ(ma.keys(), mb.keys());
        for (auto it = ma.begin(); it != ma.end(); ++it) {
            SCOPED_TRACE(it.key().toStdString());
            expectSame(it.value(), mb.value(it.key()));
        }
    } else if (a.typeId() == QMetaType::QVariantList) {
        const auto la = a.toList(), lb = b.toList();
        ASSERT_EQ(la.size(), lb.size());
        for (int i = 0; i < la.size(); ++i)
            expectSame(la[i], lb[i]);
    } else if (a.typeId() == QMetaType::Int || a.typeId() == QMetaType::LongLong) {
        EXPECT_EQ(b.typeId(), QMetaType::LongLong);
        EXPECT_EQ(a.toLongLong(), b.toLongLong());
    } else {
        // The type is compared apart from the value because QVariant calls numbers of different
        // types equal: a real that came back as an integer would pass the second check alone.
        EXPECT_EQ(a.typeId(), b.typeId());
        EXPECT_EQ(a, b);
    }
}
} // namespace

TEST(PropertyList, EveryValueKindRoundTripsInBothFormats)
{
    for (auto format : {plist::Format::Xml, plist::Format::Binary}) {
        SCOPED_TRACE(format == plist::Format::Xml ? "xml" : "binary");
        auto data = plist::serialize(everyKind(), format);
        ASSERT_TRUE(data);
        auto back = plist::parse(*data);
        ASSERT_TRUE(back);
        expectSame(everyKind(), *back);
    }
    // Dates are written in the format's own epoch (2001-01-01).
    auto xml = plist::serialize(QVariantMap{{"d", QDateTime(QDate(2001, 1, 1), QTime(0, 0, 1), Qt::UTC)}});
    EXPECT_TRUE(xml->contains("<date>2001-01-01T00:00:01Z</date>")) << xml->constData();
    // Binary dates keep fractions of a second; XML dates are whole seconds.
    const QDateTime precise(QDate(2013, 5, 17), QTime(8, 30, 15, 250), Qt::UTC);
    // A quarter of a second is exact in the floating-point number a binary date is stored as, so
    // the comparison needs no tolerance.
    auto bin = plist::serialize(QVariantMap{{"d", precise}}, plist::Format::Binary);
    EXPECT_EQ(plist::parse(*bin)->toMap().value("d").toDateTime(), precise);
    // Values a property list cannot hold are refused.
    EXPECT_FALSE(plist::serialize(QVariantMap{{"x", QVariant::fromValue(QSize(1, 2))}}));
}

TEST(PropertyList, DamagedOrTruncatedFilesReadAsAbsent)
{
    testing_support::TemporaryHome home;
    const QString path = home.path() + "/p.plist";
    for (auto format : {plist::Format::Xml, plist::Format::Binary}) {
        auto data = plist::serialize(everyKind(), format);
        ASSERT_TRUE(data);
        // From an empty file to one that lacks just its end. The last cut takes 10 bytes, which in
        // a binary list falls within the 32-byte trailer, so the objects are whole but the table
        // cannot be found.
        for (qsizetype cut : {qsizetype(0), qsizetype(1), data->size() / 3, data->size() / 2, data->size() - 10}) {
            SCOPED_TRACE(cut);
            // Written again in each round, since the read of the round before has moved the file
            // away.
            ASSERT_TRUE(platform::writeFileAtomically(path, data->left(cut)));
            EXPECT_FALSE(plist::readFile(path));
            // The damaged file is set aside, not left to be read again.
            EXPECT_FALSE(QFile::exists(path));
        }
    }
    ASSERT_TRUE(platform::writeFileAtomically(path, "not a property list at all"));
    EXPECT_FALSE(plist::readFile(path));
    EXPECT_FALSE(plist::readFile(home.path() + "/missing.plist"));
}

TEST(PropertyList, LongListsReadWholeAndAreBoundedBeforeReading)
{
    // 60,000 entries. (How fast they read, against libplist's own reading,
    // is bench/PropertyListBench.cpp's.)
    QVariantList entries;
    for (int i = 0; i < 60000; ++i)
        entries.append(QVariantMap{{"n", i}});
    const auto data = plist::serialize(entries, plist::Format::Binary);
    ASSERT_TRUE(data);
    const auto back = plist::parse(*data);
    ASSERT_TRUE(back);
    const QVariantList list = back->toList();
    ASSERT_EQ(list.size(), 60000);
    EXPECT_EQ(list.last().toMap().value("n").toLongLong(), 59999);

    // The limit counts the entries of the top list and not the keys and numbers inside them:
    // 60,000 dictionaries pass at exactly 60,000 and fail at one less.
    EXPECT_EQ(plist::parseList(*data, 60000)->size(), 60000);
    EXPECT_FALSE(plist::parseList(*data, 59999));
    // A dictionary at the top is no list, however small it is.
    EXPECT_FALSE(plist::parseList(*plist::serialize(QVariantMap{{"a", 1}}), 10));
    EXPECT_FALSE(plist::parseList("not a list", 10));

    // A binary list of 3 arrays of 3 dictionaries is 13 values; one that is
    // small on disk but stands for 8 million is refused before any is made.
    const auto nested = plist::parseList(testing_support::repeatedReferenceList(3, 2), 3);
    ASSERT_TRUE(nested);
    ASSERT_EQ(nested->size(), 3);
    EXPECT_EQ(nested->at(2).toList().size(), 3);
    // The top list has 200 entries, far below the 10,000 allowed, so it is the count of all
    // values, 200 x 200 x 200, that gets it refused.
    EXPECT_FALSE(plist::parseList(testing_support::repeatedReferenceList(200, 3), 10000));

    // A dictionary is bounded by all its values: the top, three keys and three values.
    const QVariantMap three{{"a", 1}, {"b", "two"}, {"c", QVariantList{}}};
    const auto binary = *plist::serialize(three, plist::Format::Binary);
    // The 1 reads back as a 64-bit integer, yet the maps compare equal because QVariant compares
    // numbers by value.
    EXPECT_EQ(plist::parseDictionary(binary, 7), three);
    EXPECT_FALSE(plist::parseDictionary(binary, 6));
    // The top is a list here, so even a generous budget does not let it through.
    EXPECT_FALSE(plist::parseDictionary(*data, 1000000));
}

TEST(PropertyList, AFailedWriteLeavesTheOldFileIntact)
{
    testing_support::TemporaryHome home;
    const QString path = home.path() + "/sub/folder/state.plist";
    // The test makes no folder beforehand, so the write has to create sub/folder itself.
    ASSERT_TRUE(plist::writeFile(path, QVariantMap{{"version", 1}}));
    // A value that cannot be written aborts the write before anything is replaced.
    EXPECT_FALSE(plist::writeFile(path, QVariantMap{{"bad", QVariant::fromValue(QSize(1, 1))}}));
    // A writer that died midway leaves only its temporary file behind.
    QFile stale(path + ".tmp123");
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("<?xml version=\"1.0\"?><plist><dict><key>version</key><integer>2");
    stale.close();
    // Still version 1: neither the refused value nor the half-written version 2 beside the file
    // has reached it.
    auto back = plist::readFile(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->toMap().value("version").toInt(), 1);
    // Writing to a folder that cannot be created fails without a trace.
    EXPECT_FALSE(plist::writeFile("/proc/nope/x.plist", QVariantMap{{"a", 1}}));
}

TEST(UserDefaults, TypedValuesPersistAcrossInstances)
{
    testing_support::TemporaryHome home;
    const QString path = platform::folders::preferences() + "/defaults.plist";
    {
        platform::UserDefaults defaults(path);
        defaults.setObject("hello", "s");
        defaults.setInteger(-5, "i");
        defaults.setDouble(1.5, "d");
        defaults.setBool(true, "b");
        defaults.setObject(QVariantMap{{"x", 1}}, "m");
        defaults.setObject("gone", "r");
        defaults.removeObjectForKey("r");
        EXPECT_TRUE(defaults.synchronize());
    }
    // The first instance is gone, so what this one knows comes from the file.
    platform::UserDefaults again(path);
    EXPECT_EQ(again.stringForKey("s"), "hello");
    EXPECT_EQ(again.integerForKey("i"), -5);
    EXPECT_DOUBLE_EQ(again.doubleForKey("d"), 1.5);
    EXPECT_TRUE(again.boolForKey("b"));
    EXPECT_EQ(again.dictionaryForKey("m").value("x").toInt(), 1);
    EXPECT_FALSE(again.objectForKey("r").isValid());
    EXPECT_EQ(again.integerForKey("missing"), 0);
    // The key exists but holds a dictionary; asking for a string gives an empty one, not a
    // conversion.
    EXPECT_TRUE(again.stringForKey("m").isEmpty());

    // The standard store follows the application home.
    auto& standard = platform::UserDefaults::standard();
    EXPECT_TRUE(standard.path().startsWith(home.path()));
    standard.setObject(3, "launches");
    // Nothing calls synchronize() here: once the work posted to the main thread has run, the
    // change must be on disk.
    platform::mainthread::drain();
    EXPECT_TRUE(QFile::exists(standard.path()));
}

TEST(UserDefaults, ADamagedSettingsFileGivesOneWarningNamingItAndIsKeptAside)
{
    testing_support::TemporaryHome home;
    const QString path = platform::folders::preferences() + "/damaged.plist";
    QDir().mkpath(platform::folders::preferences());
    ASSERT_TRUE(platform::writeFileAtomically(path, "<?xml version=\"1.0\"?><plist><dict><key>a"));

    // Stands before the store, so that a warning given while it is constructed is caught too.
    testing_support::LogCapture log;
    platform::UserDefaults defaults(path);
    EXPECT_FALSE(defaults.objectForKey("a").isValid());
    const auto warnings = log.lines(QtWarningMsg);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].category, "nimb.foundation");
    EXPECT_TRUE(warnings[0].text.contains("damaged.plist"));
    // The personal part of the path (the home folder) stays out of the log.
    EXPECT_FALSE(warnings[0].text.contains(home.path()));
    EXPECT_TRUE(QFile::exists(path + ".damaged"));

    // A write that cannot happen is logged too, and reported.
    platform::UserDefaults unwritable("/proc/nope/settings.plist");
    unwritable.setObject(1, "x");
    EXPECT_FALSE(unwritable.synchronize());
    // The capture keeps adding up: one warning from the damaged file and one from this store, so
    // setting the value and failing to write it log once between them.
    EXPECT_EQ(log.lines(QtWarningMsg).size(), 2u);
    EXPECT_TRUE(log.lines(QtWarningMsg).back().text.contains("settings.plist"));

    // A store that is there but cannot be read (here a folder in its place)
    // reads as nothing, is left where it is, and is logged by its name.
    const QString blocked = platform::folders::preferences() + "/blocked.plist";
    // A folder under the file's name makes reading fail without any damaged content. Unlike the
    // damaged file above, it must not be renamed.
    ASSERT_TRUE(QDir().mkpath(blocked));
    platform::UserDefaults unreadable(blocked);
    EXPECT_FALSE(unreadable.objectForKey("a").isValid());
    ASSERT_EQ(log.lines(QtWarningMsg).size(), 3u);
    EXPECT_TRUE(log.lines(QtWarningMsg).back().text.startsWith("could not read blocked.plist"));
    EXPECT_FALSE(log.lines(QtWarningMsg).back().text.contains(home.path()));
    EXPECT_TRUE(QFileInfo(blocked).isDir());
}

TEST(LoggedAddress, KeepsNeitherQueriesNorUsersNorTheHomeFolder)
{
    // Web addresses lose user, password, query and fragment but keep port and path. A file address
    // keeps its last name only, as the folders above it can name the user. For data and javascript
    // addresses the rest is content, so just the scheme stays.
    const std::pair<const char*, const char*> cases[] = {
        {"http://fan:pw@m.tv.example:8080/a/b.json?passport=fan%40tv.example&token=t#frag",
         "http://m.tv.example:8080/a/b.json"},
        {"https://m.tv.example/", "https://m.tv.example/"},
        {"file:///home/fan/Library/Caches/page.html", "page.html"},
        {"data:text/html;charset=UTF-8,%3Cp%3Esecret", "data:"},
        {"javascript:fetch('http://x.example/?'+document.cookie)", "javascript:"},
    };
    for (const auto& [address, logged] : cases)
        EXPECT_EQ(platform::loggedAddress(QUrl(QString::fromUtf8(address))), QString::fromUtf8(logged)) << address;
}

TEST(Bundle, InformationValuesExpandTheServiceBase)
{
    auto& bundle = platform::Bundle::main();
    // The main bundle is shared by the whole process, so the base is kept here and put back at the
    // end for the tests that follow.
    const QString saved = bundle.serviceBase();
    bundle.setServiceBase("http://127.0.0.1:4321");
    EXPECT_EQ(bundle.stringForInfoDictionaryKey("basepath"), "http://127.0.0.1:4321/mobile/");
    EXPECT_FALSE(bundle.stringForInfoDictionaryKey("APP_PUBLISH_PARTNER").isEmpty());
    bundle.setInfoValue("poidKey", "99");
    EXPECT_EQ(bundle.infoDictionary().value("poidKey").toString(), "99");
    bundle.setInfoValue("poidKey", QVariant());
    EXPECT_FALSE(bundle.pathForResource("Info", "plist").isEmpty());
    // A name that climbs out of the resource folder must find nothing.
    EXPECT_TRUE(bundle.pathForResource("../CMakeLists", "txt").isEmpty());
    bundle.setServiceBase(saved);
}

namespace {
// A binary list of the given objects (object 0 is the root), with one-byte
// offsets and references.
QByteArray binaryList(const QList<QByteArray>& objects)
{
    // The 8-byte header puts object 0 at offset 8. For objects of 3, 5 and 2 bytes the table reads
    // 8, 11, 16 and itself starts at 18.
    QByteArray out("bplist00");
    QByteArray table;
    for (const QByteArray& object : objects) {
        table.append(char(out.size()));
        out.append(object);
    }
    const int tableOffset = int(out.size());
    out.append(table);
    QByteArray trailer(32, '\0');
    trailer[6] = 1; // offset size
    trailer[7] = 1; // reference size
    // The count and the table offset are 8-byte big-endian numbers, of which only the lowest byte
    // is set here. Objects and header together must therefore stay below 256 bytes. The root index
    // between them stays zero, which makes object 0 the root.
    trailer[15] = char(objects.size());
    trailer[31] = char(tableOffset);
    return out + trailer;
}

QByteArray utf16Text(const char16_t* units, int count)
{
    // The low half of the marker holds the number of units, so count must stay below 15, the value
    // that announces a separate length. Units follow high byte first: "ab" becomes 62 00 61 00 62
    // in hex.
    QByteArray object(1, char(0x60 | count));
    for (int i = 0; i < count; ++i) {
        object.append(char(units[i] >> 8));
        object.append(char(units[i] & 0xFF));
    }
    return object;
}
} // namespace

TEST(PropertyList, TextsHoldingNulAreDamagedInBothFormatsAndSetAside)
{
    testing_support::TemporaryHome home;
    const QString path = home.path() + "/Preferences.plist";
    const char16_t good[] = {u'a', u'b'};
    const char16_t nul[] = {u'a', 0};
    // A dictionary of one pair: its key is object 1 and its value object 2, so the lists below
    // must give their objects in that order.
    const QByteArray dictOf = QByteArray("\xD1\x01\x02", 3);
    // An ASCII string of one character, the short form beside the UTF-16 one.
    const QByteArray value("\x51v", 2);
    // The well-formed twins read, so the damaged ones fail for their NUL alone.
    ASSERT_EQ(plist::parse(binaryList({dictOf, utf16Text(good, 2), value})),
              QVariant(QVariantMap{{"ab", "v"}}));
    ASSERT_EQ(plist::parse(binaryList({utf16Text(good, 2)})), QVariant("ab"));

    // Lengths are given explicitly, since a plain C string would end at the very NUL under test.
    const struct {
        const char* name;
        QByteArray data;
    } damaged[] = {
        {"xml string", QByteArray("<plist><string>\0</string></plist>", 33)},
        {"xml key", QByteArray("<plist><dict><key>a\0b</key><string>x</string></dict></plist>", 61)},
        {"xml cdata", QByteArray("<plist><string><![CDATA[x\0]]></string></plist>", 46)},
        {"binary string", binaryList({utf16Text(nul, 2)})},
        {"binary key", binaryList({dictOf, utf16Text(nul, 2), value})},
        {"binary value", binaryList({dictOf, QByteArray("\x51k", 2), utf16Text(nul, 2)})},
    };
    for (const auto& c : damaged) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(plist::parse(c.data));
        ASSERT_TRUE(platform::writeFileAtomically(path, c.data));
        // From the second round on, a ".damaged" file of the round before is already there, and
        // the path must be cleared all the same.
        EXPECT_FALSE(plist::readFile(path));
        EXPECT_FALSE(QFile::exists(path));
        EXPECT_TRUE(QFile::exists(path + ".damaged"));
    }
}

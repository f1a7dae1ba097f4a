/*
 * Checks the store through the file it leaves on disk: one instance writes, then a fresh one on
 * the same path must read the same items. The file's mode and the other files in its folder are
 * looked at as well, since items hold passwords. Opening a store also has to clear away leftovers
 * of interrupted writes, but only those of its own file.
 */
#include "platform/foundation/Keychain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <gtest/gtest.h>

TEST(Keychain, ItemsPersistInAFileOnlyTheUserCanRead)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Library/Keychain.plist");
    {
        platform::Keychain keychain(path);
        ASSERT_TRUE(keychain.setItem("server|h|80", {{"username", "u"}, {"password", "p"}}));
        ASSERT_TRUE(keychain.setItem("other", {{"password", "q"}}));
        ASSERT_TRUE(keychain.removeItem("other"));
    }
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    // The mask drops the file type bits that st_mode also carries.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(dir.filePath("Library")).entryList(QDir::Files), QStringList{"Keychain.plist"});

    platform::Keychain again(path);
    EXPECT_EQ(again.item("server|h|80")->value("password").toString(), "p");
    EXPECT_FALSE(again.item("other"));
    EXPECT_FALSE(platform::Keychain(dir.filePath("missing.plist")).item("x"));
}

TEST(Keychain, OpeningRemovesTemporaryCopiesACrashedWriteLeft)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Keychain.plist");
    // The temporary instance is gone after this line, so the leftovers are planted beside a
    // finished file.
    ASSERT_TRUE(platform::Keychain(path).setItem("k", {{"password", "p"}}));
    for (const char* name : {"Keychain.plist.tmp-0123abcd", "Keychain.plist.tmp-ffff"}) {
        QFile stale(dir.filePath(name));
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        // Same key as the real item but another value, so a leftover taken for the store would
        // show in the lookup below.
        stale.write("<plist><dict><key>k</key><string>secret</string></dict></plist>");
    }
    // Has the same kind of suffix but another base name, so a cleanup matching on ".tmp-" alone
    // would wrongly take it.
    QFile unrelated(dir.filePath("Other.plist.tmp-1"));
    ASSERT_TRUE(unrelated.open(QIODevice::WriteOnly));
    unrelated.close();

    platform::Keychain reopened(path);
    EXPECT_EQ(reopened.item("k")->value("password").toString(), "p");
    QStringList left = QDir(dir.path()).entryList(QDir::Files);
    left.sort();
    EXPECT_EQ(left, (QStringList{"Keychain.plist", "Other.plist.tmp-1"}));
}

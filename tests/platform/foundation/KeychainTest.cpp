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
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(dir.filePath("Library")).entryList(QDir::Files), QStringList{"Keychain.plist"});

    platform::Keychain again(path);
    EXPECT_EQ(again.item("server|h|80")->value("password").toString(), "p");
    EXPECT_FALSE(again.item("other"));
    EXPECT_FALSE(platform::Keychain(dir.filePath("missing.plist")).item("x"));
}

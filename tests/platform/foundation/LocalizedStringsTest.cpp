// The string table: texts by key from the resources folder, with the key or
// the caller's default for a missing key.
#include "platform/foundation/Bundle.h"
#include "platform/foundation/LocalizedStrings.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(LocalizedStrings, TableTextKeyOrDefault)
{
    QTemporaryDir dir;
    QFile f(dir.filePath("Localizable.plist"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>Known</key><string>已知</string></dict></plist>)");
    f.close();
    auto& bundle = platform::Bundle::main();
    const QString previous = bundle.resourcePath();
    bundle.setResourcePath(dir.path());
    EXPECT_EQ(platform::localizedString("Known"), QStringLiteral("已知"));
    EXPECT_EQ(platform::localizedString("Missing"), "Missing");
    EXPECT_EQ(platform::localizedString("Missing", QString()), "");
    EXPECT_EQ(platform::localizedString("Missing", "default"), "default");
    bundle.setResourcePath(previous);
    EXPECT_EQ(platform::localizedString("Known"), "Known");
}

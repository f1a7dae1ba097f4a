#include "platform/media/SharedLibrary.h"

#include "support/ChildProcess.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The player and FFmpeg libraries bring some two hundred libraries with
// them; a process loads them only when it first plays or reads a video.
// The dynamic loader lists what this test program loads at its start
// without running it.
TEST(SharedLibrary, ThePlayerAndFfmpegLibrariesAreNotLoadedAtTheStart)
{
    QTemporaryDir folder;
    const QString listed = folder.filePath(QStringLiteral("loaded.txt"));
    testing_support::ChildSetup setup;
    setup.environment << QStringLiteral("LD_TRACE_LOADED_OBJECTS=1");
    setup.standardOutputFile = listed;
    ASSERT_TRUE(testing_support::runProgram(QCoreApplication::applicationFilePath(), {}, 30000, setup));
    QFile file(listed);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray libraries = file.readAll();
    EXPECT_TRUE(libraries.contains("libQt6Core")) << libraries.constData();
    for (const char* late : {"libmpv", "libavformat", "libavcodec", "libswscale"})
        EXPECT_FALSE(libraries.contains(late)) << late << " is loaded at the start";
}

TEST(SharedLibrary, FindsFunctionsAndEndsTheProcessNamingWhatIsMissing)
{
    const platform::media::SharedLibrary libc("libc.so.6");
    EXPECT_EQ(libc.resolve<decltype(::strlen)>("strlen")("four"), 4u);

    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(platform::media::SharedLibrary("libnimb-nowhere.so.1"), "cannot load libnimb-nowhere.so.1");
    EXPECT_DEATH(libc.function("nimb_no_such_function"), "libc.so.6 has no function nimb_no_such_function");
}

} // namespace

/*
 * Checks the application's folders, its product facts, the stored device identifier, device and
 * process facts, and the two ways of reporting network status. Much of this reads state shared by
 * the whole process: the device, the main bundle, the network monitor and the recorded origin of
 * the identifier. The tests therefore set that state by hand, and several put it back so that a
 * later test does not inherit it. The identifier tests go through one file in a temporary home,
 * which they write, damage and read back to show when it is believed and when it is made anew.
 */
#include "modules/Utility/Classes/Additions/AppInfoAdditions.h"
#include "modules/Utility/Classes/Additions/DeviceAdditions.h"
#include "modules/Utility/Classes/Additions/StringAdditions.h"
#include "modules/Utility/Classes/Reachability.h"
#include "platform/foundation/AppFolders.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/FileAttributes.h"
#include "platform/foundation/IdleTimer.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/PropertyList.h"
#include "platform/net/NetworkMonitor.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace AppInfoAdditions;
using namespace UniqueIdentifier;

namespace {

// A fresh home, interface facts set by the test, and a fresh origin record.
class DeviceIdentity : public ::testing::Test {
protected:
    // The recorded origin outlives a test, and the first one recorded wins. Without this reset, a
    // test would see the origin left by an earlier one.
    void SetUp() override { resetUniqueGlobalDeviceIdentifierGenerateType(); }
    void TearDown() override
    {
        platform::Device::current().clearInterfaceOverrides();
        resetUniqueGlobalDeviceIdentifierGenerateType();
    }
    // The address is left empty and just the MAC is set. An empty MAC acts as a device that has
    // none.
    static void setMac(const QString& mac) { platform::Device::current().setInterfaceOverride("en0", "", mac); }
    QString idFile() const { return userInfoPath() + "/id1.spdat"; }
    // A missing file, or content that is not a list, comes out as an empty list, so comparisons
    // fail cleanly instead of crashing.
    QVariantList fileContent() const { return platform::plist::readFile(idFile()).value_or(QVariant()).toList(); }

    testing_support::TemporaryHome home;
};

} // namespace

TEST(AppFolders, LayoutCreationAndBackupMarks)
{
    testing_support::TemporaryHome home;
    const QString library = platform::folders::library();
    EXPECT_EQ(documentPath(), home.path() + "/Documents");
    EXPECT_EQ(cachesPath(), library + "/Caches");
    EXPECT_EQ(temporaryPath(), home.path() + "/tmp");

    // A plain file in the way is replaced by the folder.
    ASSERT_TRUE(platform::writeFileAtomically(library + "/PrivateDocuments", "in the way"));
    // Asking for the path is what creates the folder, and here it also has to clear the file out
    // of the way.
    EXPECT_EQ(offlineDataPath(), library + "/PrivateDocuments");
    EXPECT_TRUE(QFileInfo(library + "/PrivateDocuments").isDir());
    EXPECT_EQ(upLoadVideoDataPath(), library + "/PrivateDocuments/UploadVideo");
    EXPECT_EQ(personalSpaceDataPath(), library + "/PrivateDocuments/PersonalSpace");
    EXPECT_TRUE(QFileInfo(personalSpaceDataPath()).isDir());
    EXPECT_EQ(userInfoPath(), library + "/UserInfo");
    EXPECT_TRUE(QFileInfo(library + "/UserInfo").isDir());
    // Some file systems hold no extended attributes. A trial write finds out first, so the backup
    // marks are checked just where they can be stored.
    if (platform::files::setExtendedAttribute(home.path(), "probe", "1")) {
        EXPECT_TRUE(platform::files::isExcludedFromBackup(library + "/PrivateDocuments"));
        EXPECT_TRUE(platform::files::isExcludedFromBackup(library + "/PrivateDocuments/UploadVideo"));
        EXPECT_TRUE(platform::files::isExcludedFromBackup(library + "/UserInfo"));
    }

    // A folder that cannot be made answers nothing, the user-info path its path.
    testing_support::TemporaryHome blocked;
    const QString lib = platform::folders::library();
    // With a plain file in the place of Library, no folder can be created below it, which makes
    // each of the following calls fail.
    QDir(lib).removeRecursively();
    ASSERT_TRUE(platform::writeFileAtomically(blocked.path() + "/Library", "a file where Library should be"));
    EXPECT_TRUE(offlineDataPath().isNull());
    EXPECT_TRUE(upLoadVideoDataPath().isNull());
    // This path comes back although its folder does not exist, so a caller cannot take the answer
    // as proof that it can write there.
    EXPECT_EQ(userInfoPath(), lib + "/UserInfo");
}

TEST(AppInfo, ProductIdFallsBackThroughTheBundleKeys)
{
    auto& bundle = platform::Bundle::main();
    EXPECT_EQ(productId(), "100000001"); // appid_iPad of the information file
    auto& facts = platform::Device::current().mutableFacts();
    facts.idiom = platform::InterfaceIdiom::Phone;
    // The interface idiom chooses which bundle key is read, so the same bundle gives another id on
    // a phone.
    EXPECT_EQ(productId(), "100000002");
    facts.idiom = platform::InterfaceIdiom::Pad;
    // An id set by hand goes before the bundle's keys. Setting a null string below takes it away
    // again.
    setProductId("42");
    EXPECT_EQ(productId(), "42");
    setProductId(QString());

    QTemporaryDir resources;
    // This information file has a version and a name but no application id, which leads productId
    // to its last fallback, "000000".
    EXPECT_TRUE(platform::plist::writeFile(resources.path() + "/Info.plist",
                                           QVariantMap{{"CFBundleVersion", "9.9"}, {"CFBundleDisplayName", "Name"}}));
    const QString savedPath = bundle.resourcePath();
    bundle.setResourcePath(resources.path());
    EXPECT_EQ(productId(), "000000");
    EXPECT_EQ(productVersion(), "9.9");
    EXPECT_EQ(displayName(), "Name");
    // The main bundle is shared, and its temporary folder is deleted at the end of this test, so
    // the old path has to go back.
    bundle.setResourcePath(savedPath);
}

TEST(AppInfo, IdleTimerReasonsNeverCancelEachOther)
{
    idleTimerDisabled(true, IdleTimerReasonPlayer);
    idleTimerDisabled(true, IdleTimerReasonWirelessShare);
    idleTimerDisabled(false, IdleTimerReasonPlayer);
    // Each reason is a bit in one mask. Clearing the player's bit leaves 8, the bit of wireless
    // sharing, so the idle timer stays disabled until that goes too.
    EXPECT_EQ(idleTimerReasonMask(), 8u);
    EXPECT_TRUE(platform::idletimer::isDisabled());
    idleTimerDisabled(false, IdleTimerReasonWirelessShare);
    EXPECT_EQ(idleTimerReasonMask(), 0u);
    EXPECT_FALSE(platform::idletimer::isDisabled());
}

TEST_F(DeviceIdentity, MadeFromTheMacStoredWithItsCheckAndReadBack)
{
    setMac("A4:5E:60:C1:22:0B");
    // Asking for the saved identifier never creates one, even with a MAC at hand. The next call is
    // the one that makes and stores it.
    EXPECT_TRUE(savedUniqueGlobalDeviceIdentifier().isNull()); // nothing saved yet, nothing made
    EXPECT_FALSE(QFile::exists(idFile()));

    const QString id = uniqueGlobalDeviceIdentifier();
    // The MAC is hashed as the text it was given in, colons included.
    EXPECT_EQ(id, StringAdditions::md5Hash("A4:5E:60:C1:22:0B"));
    EXPECT_EQ(uniqueGlobalDeviceIdentifierGenerateType(), GeneratedFromMACAddress);
    // The file is a list of two: the MD5 of the identifier, then the identifier. Reading
    // recomputes the first from the second to detect changes.
    EXPECT_EQ(fileContent(), (QVariantList{StringAdditions::md5Hash(id), id}));

    resetUniqueGlobalDeviceIdentifierGenerateType(); // as in a new process
    setMac(QString());                                // the MAC no longer matters
    // With the MAC gone, the same answer can come from nowhere but the file.
    EXPECT_EQ(uniqueGlobalDeviceIdentifier(), id);
    EXPECT_EQ(savedUniqueGlobalDeviceIdentifier(), id);
    EXPECT_EQ(uniqueGlobalDeviceIdentifierGenerateType(), ReadFromFile);
    // No MAC is set at this point, and the application's identifier is then the MD5 of the bundle
    // identifier alone.
    EXPECT_EQ(uniqueApplicationDeviceIdentifier(), StringAdditions::md5Hash(platform::Bundle::main().bundleIdentifier()));
}

TEST_F(DeviceIdentity, WithoutMacMadeFromAUuidAndTheFirstOriginWins)
{
    setMac(QString());
    const QString id = uniqueGlobalDeviceIdentifier();
    // A UUID differs on each run, so the form is checked instead of the value: 32 lower-case
    // hexadecimal digits.
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{32}$").match(id).hasMatch());
    EXPECT_EQ(uniqueGlobalDeviceIdentifierGenerateType(), GeneratedFromUUID);
    EXPECT_EQ(uniqueGlobalDeviceIdentifier(), id); // now read from the file
    // The second call read the file, yet the origin stays as first recorded. An explicit set just
    // below is ignored in the same way.
    EXPECT_EQ(uniqueGlobalDeviceIdentifierGenerateType(), GeneratedFromUUID);
    setUniqueGlobalDeviceIdentifierGenerateType(ReadFromFile);
    EXPECT_EQ(uniqueGlobalDeviceIdentifierGenerateType(), GeneratedFromUUID);
}

TEST_F(DeviceIdentity, TamperedOrDamagedFilesAreReplaced)
{
    setMac("02:00:00:00:00:01");
    const QString expected = StringAdditions::md5Hash("02:00:00:00:00:01");
    // Each entry breaks a different rule. In the third, the check value does match the text "1",
    // but the element is a number, so it is refused for its type.
    const std::vector<std::pair<const char*, QVariant>> damaged{
        {"check value not the MD5", QVariantList{"x", "y"}},
        {"three elements", QVariantList{StringAdditions::md5Hash("y"), "y", "z"}},
        {"wrong element type", QVariantList{StringAdditions::md5Hash("1"), 1}},
        {"a dictionary", QVariantMap{{"id", "y"}}},
    };
    for (const auto& [name, content] : damaged) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(platform::plist::writeFile(idFile(), content));
        const QByteArray before = *platform::readWholeFile(idFile());
        // The saved-only call has to come first, because uniqueGlobalDeviceIdentifier replaces the
        // damaged file with a new pair made from the MAC.
        EXPECT_TRUE(savedUniqueGlobalDeviceIdentifier().isNull());
        EXPECT_EQ(*platform::readWholeFile(idFile()), before); // saved-only leaves the file alone
        EXPECT_EQ(uniqueGlobalDeviceIdentifier(), expected);
        EXPECT_EQ(fileContent(), (QVariantList{StringAdditions::md5Hash(expected), expected}));
    }
    // Bytes that are no property list at all.
    ASSERT_TRUE(platform::writeFileAtomically(idFile(), "garbage"));
    EXPECT_TRUE(savedUniqueGlobalDeviceIdentifier().isNull());
    EXPECT_EQ(*platform::readWholeFile(idFile()), "garbage");
    EXPECT_EQ(uniqueGlobalDeviceIdentifier(), expected);
    EXPECT_EQ(savedUniqueGlobalDeviceIdentifier(), expected);
}

TEST(DeviceFacts, AddressesMachineNameAndProcesses)
{
    auto& device = platform::Device::current();
    device.setInterfaceOverride("en0", "192.168.1.20", "A4:5E:60:C1:22:0B");
    device.setInterfaceOverride("pdp_ip0", "127.0.0.1", "");
    EXPECT_EQ(deviceWiFiIPAddr(), "192.168.1.20");
    EXPECT_TRUE(device3GIPAddr().isNull()); // loopback addresses never count
    EXPECT_EQ(wifiMACAddress(), "A4:5E:60:C1:22:0B");
    device.clearInterfaceOverrides();
    // This comes from the machine running the test, so no particular value can be expected.
    EXPECT_FALSE(hardwarePlatform().isEmpty());

    const auto processes = ProcessesAdditions::runningProcesses();
    ASSERT_TRUE(processes);
    ASSERT_FALSE(processes->isEmpty());
    // Last process of the table first.
    EXPECT_GT(processes->first().toMap().value("ProcessID").toString().toLongLong(),
              processes->last().toMap().value("ProcessID").toString().toLongLong());
    // The test's own process is sure to be in the table. Looking it up by number gives its name as
    // the table spells it, without assuming what the program is called.
    const QString self = QString::number(QCoreApplication::applicationPid());
    QString selfName;
    for (const QVariant& p : *processes)
        if (p.toMap().value("ProcessID") == self)
            selfName = p.toMap().value("ProcessName").toString();
    ASSERT_FALSE(selfName.isEmpty());
    const auto filtered = ProcessesAdditions::runningProcessesFilterSomeProcesses({selfName});
    ASSERT_TRUE(filtered);
    // The filter works on names, so other processes that share this name have to be gone as well.
    for (const QVariant& p : *filtered)
        EXPECT_NE(p.toMap().value("ProcessName").toString(), selfName);
}

TEST(NetworkStatus, TheTwoEncodingsStayApart)
{
    auto& monitor = platform::NetworkMonitor::shared();
    // The same numbers mean different things: 0 is no network in the first encoding but Wi-Fi in
    // the second. Passing one where the other is expected would turn a lost connection into Wi-Fi.
    const std::vector<std::tuple<int, int, int>> table{
        // platform status, currentReachabilityStatus, getReachabilityStatus
        {platform::NotReachable, 0, 2},
        {platform::ReachableViaWiFi, 1, 0},
        {platform::ReachableViaWWAN, 2, 1},
    };
    for (const auto& [status, shared, simple] : table) {
        monitor.setStatus(status);
        EXPECT_EQ(Reachability::currentReachabilityStatus(), shared);
        EXPECT_EQ(DeviceStatus::getReachabilityStatus(), simple);
    }
    EXPECT_EQ(&Reachability::sharedReachability(), &Reachability::sharedReachability());
    EXPECT_TRUE(DeviceStatus::startReachabilityNotifer());
    DeviceStatus::stopReachabilityNotifer();
    // The loop ended on the mobile network, so 1 is still the right answer after the stop.
    EXPECT_EQ(DeviceStatus::getReachabilityStatus(), 1); // a new status monitor on next use
    monitor.setStatus(platform::ReachableViaWiFi);
    // Main-thread work queued by the status changes runs here rather than during a later test.
    platform::mainthread::drain();
}

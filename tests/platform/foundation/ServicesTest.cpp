/*
 * Checks a process-wide registry that holds one object per interface type and answers with a
 * neutral default where nothing is installed. The small classes return different values, so each
 * result shows which object answered. The tests share the one root, so an installation left behind
 * would be seen by the next test; each test that installs something also empties the slot again,
 * by a null install, the shutdown or a reset.
 */
#include "platform/foundation/Services.h"
#include "platform/foundation/Shutdown.h"
#include "support/LogCapture.h"

#include <QLoggingCategory>

#include <gtest/gtest.h>

#include <string>

namespace {

class Greeter {
public:
    virtual ~Greeter() = default;
    virtual std::string greet() const { return "neutral"; }
};

class LoudGreeter : public Greeter {
public:
    std::string greet() const override { return "loud"; }
};

// An interface whose default is made by the interface itself.
class Counter {
public:
    virtual ~Counter() = default;
    virtual int start() const = 0;
    static std::shared_ptr<Counter> makeDefault();
};

class SevenCounter : public Counter {
public:
    int start() const override { return 7; }
};

// Counter is abstract, so a plain Counter could not serve as its default. The body stands after
// SevenCounter because make_shared needs the complete class.
std::shared_ptr<Counter> Counter::makeDefault()
{
    return std::make_shared<SevenCounter>();
}

TEST(Services, AnEmptySlotAnswersOneNeutralDefaultUntilSomethingIsInstalled)
{
    auto& root = platform::Services::root();
    EXPECT_EQ(root.installed<Greeter>(), nullptr);
    auto neutral = platform::service<Greeter>();
    ASSERT_NE(neutral, nullptr);
    EXPECT_EQ(neutral->greet(), "neutral");
    // The default is kept: state it holds survives between calls.
    EXPECT_EQ(platform::service<Greeter>(), neutral);

    // Installed under the interface, not under the subclass.
    root.install<Greeter>(std::make_shared<LoudGreeter>());
    EXPECT_EQ(platform::service<Greeter>()->greet(), "loud");
    EXPECT_EQ(root.installed<LoudGreeter>(), nullptr);

    // A caller keeps what it was given across a new installation.
    auto held = platform::service<Greeter>();
    // Installing null empties the slot. The same neutral object as before answers again, so the
    // installation in between did not discard it.
    root.install<Greeter>(nullptr);
    EXPECT_EQ(held->greet(), "loud");
    EXPECT_EQ(platform::service<Greeter>(), neutral);
}

TEST(Services, AnInterfaceMayMakeItsOwnDefault)
{
    EXPECT_EQ(platform::service<Counter>()->start(), 7);
}

TEST(Services, TheServicesStageOfShutdownEmptiesEverySlot)
{
    auto& root = platform::Services::root();
    auto loud = std::make_shared<LoudGreeter>();
    root.install<Greeter>(loud);
    // Held weakly, so that this test does not itself keep the default alive and expiry shows that
    // the registry let go of it.
    std::weak_ptr<Counter> neutralCounter = platform::service<Counter>();

    platform::shutdown::runAll();

    EXPECT_EQ(root.installed<Greeter>(), nullptr);
    EXPECT_EQ(platform::service<Greeter>()->greet(), "neutral");
    // Only the local pointer is left.
    EXPECT_EQ(loud.use_count(), 1);
    EXPECT_TRUE(neutralCounter.expired());
}

TEST(Services, StartUpLinesNameEachSlotOnlyWhenSwitchedOn)
{
    testing_support::LogCapture log;
    platform::Services::root().install<Greeter>(std::make_shared<LoudGreeter>());
    EXPECT_TRUE(log.lines(QtDebugMsg).empty()); // off by default

    QLoggingCategory::setFilterRules(QStringLiteral("nimb.*=true"));
    platform::Services::root().install<Greeter>(std::make_shared<LoudGreeter>());
    (void)platform::Services::root().get<Counter>();
    QLoggingCategory::setFilterRules(QString());
    const auto lines = log.lines(QtDebugMsg, QStringLiteral("nimb.foundation"));
    // The capture also spans the install made while logging was off, so two lines means that one
    // added nothing.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].text.contains("installed") && lines[0].text.contains("Greeter"));
    EXPECT_TRUE(lines[1].text.contains("neutral default") && lines[1].text.contains("Counter"));
    platform::Services::root().reset();
}

} // namespace

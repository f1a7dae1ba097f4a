/*
 * Checks who keeps an object alive in two singleton forms and in two holders that do not own what
 * they point to. The guarded form hands out references and keeps forgotten instances until the
 * shutdown run; the plain form hands out shared handles, so an instance lives until its last
 * holder lets go. The counters at namespace scope outlive a single test, which is why some tests
 * compare against a count taken at their start.
 */
#include "modules/Utility/Classes/M9/ARCWeakRef.h"
#include "modules/Utility/Classes/M9/M9ObserverWrapper.h"
#include "modules/Utility/Classes/M9/Singleton.h"

#include <QObject>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Atomic because the constructor may run on whichever of the eight threads arrives first.
std::atomic<int> g_guardedMade{0};

// A guarded singleton whose constructor asks its own accessor again and
// spends a while before it is complete.
class GuardedCentre : public m9::GuardedSingleton<GuardedCentre> {
    // The constructor and destructor are private, so the base needs friendship to make and destroy
    // the instance.
    friend class m9::GuardedSingleton<GuardedCentre>;
    GuardedCentre()
    {
        ++g_guardedMade;
        // Asks for the instance while it is still being built: the base must give this thread the
        // unfinished object instead of waiting for itself or making a second one.
        selfSeenDuringInit = &sharedInstance();
        // Stretches construction so that other threads arrive while `complete` is still false;
        // without it a premature hand-out could go unnoticed.
        for (int i = 0; i < 2000; ++i)
            std::this_thread::yield();
        complete = true;
    }
    ~GuardedCentre() = default;

public:
    static GuardedCentre& sharedCenter() { return sharedInstance(); }
    GuardedCentre* selfSeenDuringInit = nullptr;
    std::atomic<bool> complete{false};
    int value = 0;
};

int g_forgottenAlive = 0;
class ForgottenCentre : public m9::GuardedSingleton<ForgottenCentre> {
    friend class m9::GuardedSingleton<ForgottenCentre>;
    ForgottenCentre() { ++g_forgottenAlive; }
    ~ForgottenCentre() { --g_forgottenAlive; }
};

// A guarded class whose author left the constructor public by mistake.
class CarelessCentre : public m9::GuardedSingleton<CarelessCentre> {
public:
    // Anyone can construct this class directly, so the compiler cannot stop it and the base has to
    // refuse at run time.
    CarelessCentre() = default;
};

std::atomic<int> g_plainAlive{0};
class PlainController : public m9::PlainSingleton<PlainController> {
    friend class m9::PlainSingleton<PlainController>;
    PlainController() { ++g_plainAlive; }

public:
    ~PlainController() { --g_plainAlive; }
    int value = 0;
};

struct Observer {
    virtual ~Observer() = default;
};
struct QtObserver : QObject, Observer {};

} // namespace

TEST(Singleton, GuardedFormMakesOneCompleteInstanceAcrossThreadsAndReentry)
{
    const int madeBefore = g_guardedMade; // counts across repeated runs
    std::vector<std::thread> threads;
    std::vector<GuardedCentre*> seen(8, nullptr);
    // Uses char because vector<bool> packs its elements into shared bits, and threads writing
    // neighbouring entries would race.
    std::vector<char> completeWhenSeen(8, 0);
    std::atomic<bool> go{false};
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&, i] {
            // All threads wait here until the last one has been started, so they reach the
            // accessor close together.
            while (!go)
                std::this_thread::yield();
            GuardedCentre& c = GuardedCentre::sharedCenter();
            seen[i] = &c;
            completeWhenSeen[i] = c.complete;
        });
    go = true;
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(g_guardedMade - madeBefore, 1);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(seen[i], seen[0]);
        EXPECT_TRUE(completeWhenSeen[i]) << "thread " << i << " got an instance under construction";
    }
    // Re-entry from the constructor got the instance being made.
    EXPECT_EQ(seen[0]->selfSeenDuringInit, seen[0]);
    EXPECT_EQ(&GuardedCentre::sharedInstance(), seen[0]);

    // After autoreleaseSingleton the class forgets it; the old one stays usable.
    GuardedCentre& old = GuardedCentre::sharedCenter();
    old.value = 42;
    GuardedCentre::autoreleaseSingleton();
    GuardedCentre& fresh = GuardedCentre::sharedCenter();
    // The old object is still alive, so its address cannot have been reused and the comparison is
    // meaningful.
    EXPECT_NE(&fresh, &old);
    EXPECT_EQ(g_guardedMade - madeBefore, 2);
    EXPECT_EQ(old.value, 42);
    EXPECT_EQ(&GuardedCentre::sharedCenter(), &fresh);
}

TEST(Singleton, TheResetBetweenTestsDestroysForgottenInstancesToo)
{
    const int before = g_forgottenAlive;
    ForgottenCentre::sharedInstance();
    ForgottenCentre::autoreleaseSingleton();
    ForgottenCentre::sharedInstance();
    // Forgetting does not destroy: the forgotten instance and its successor are both counted.
    EXPECT_EQ(g_forgottenAlive, before + 2);
    platform::shutdown::runAll();
    // Expects zero and not `before`, since the reset also destroys instances left by earlier
    // tests.
    EXPECT_EQ(g_forgottenAlive, 0);
}

TEST(Singleton, GuardedFormRefusesAnInstanceMadeOutsideItsAccessor)
{
    auto makeOne = [] { CarelessCentre extra; };
    // Refused before this test has used the accessor and again afterwards, so the refusal does not
    // depend on a shared instance existing.
    EXPECT_THROW(makeOne(), std::logic_error);
    CarelessCentre& shared = CarelessCentre::sharedInstance();
    EXPECT_THROW(makeOne(), std::logic_error);
    EXPECT_EQ(&CarelessCentre::sharedInstance(), &shared);
}

TEST(Singleton, PlainFormIsReleasedByItsOwnerAndMadeAgainOnNextUse)
{
    PlainController::releaseInstance(); // never made: nothing happens
    EXPECT_FALSE(PlainController::hasInstance());
    auto first = PlainController::sharedInstance();
    first->value = 7;
    EXPECT_EQ(PlainController::sharedInstance(), first);
    PlainController::releaseInstance();
    EXPECT_FALSE(PlainController::hasInstance());
    // A caller still using it keeps it alive; the next use makes a new one.
    EXPECT_EQ(first->value, 7);
    auto second = PlainController::sharedInstance();
    EXPECT_NE(second, first);
    // `first` still holds the released instance while the class holds the new one, hence two
    // alive.
    EXPECT_EQ(g_plainAlive, 2);
    first.reset();
    EXPECT_EQ(g_plainAlive, 1);
    second.reset();
    // The class keeps its own hold after `second` is reset, so only this call brings the count to
    // zero.
    PlainController::releaseInstance();
    EXPECT_EQ(g_plainAlive, 0);
}

TEST(WeakBoxes, WeakRefReadsEmptyOnceTheObjectIsGone)
{
    auto object = std::make_shared<int>(5);
    auto box = m9::ARCWeakRef<int>::weakRefWithObject(object);
    ASSERT_TRUE(box->object());
    EXPECT_EQ(*box->object(), 5);
    // The handles returned by object() above were temporaries and are gone by now, leaving
    // `object` as the only owner.
    EXPECT_EQ(object.use_count(), 1); // the box does not keep it
    object.reset();
    EXPECT_EQ(box->object(), nullptr);
    // Read from another thread after the object died.
    std::shared_ptr<int> fromThread = std::make_shared<int>(1);
    std::thread([&] { fromThread = box->object(); }).join();
    EXPECT_EQ(fromThread, nullptr);
}

TEST(WeakBoxes, ObserverListKeepsOneEntryPerObserverAndDropsGoneQObjects)
{
    m9::ObserverList<Observer> list;
    Observer a, b;
    EXPECT_TRUE(list.addObserver(&a));
    EXPECT_FALSE(list.addObserver(&a));
    EXPECT_FALSE(list.addObserver(nullptr));
    EXPECT_TRUE(list.addObserver(&b));
    auto* qt = new QtObserver;
    EXPECT_TRUE(list.addObserver(qt));
    // Entries are listed in the order they were added, and the refused duplicate and null left no
    // trace.
    EXPECT_EQ(list.observers(), (std::vector<Observer*>{&a, &b, qt}));
    delete qt; // forgot to remove itself: its entry reads as empty
    EXPECT_EQ(list.observers(), (std::vector<Observer*>{&a, &b}));
    list.removeObserver(&a);
    EXPECT_FALSE(list.containsObserver(&a));
    EXPECT_EQ(list.observers(), (std::vector<Observer*>{&b}));

    m9::M9ObserverWrapper<Observer> wrapper(&b);
    EXPECT_EQ(wrapper.observer(), &b);
}

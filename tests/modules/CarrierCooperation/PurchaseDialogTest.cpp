// The purchase dialogue: the operator pages it offers for the subscriber's
// record, the page each of its buttons opens, and its closing by the user.
#include "modules/CarrierCooperation/CarrierCooperation/CarrierCooperationManager.h"
#include "modules/CarrierCooperation/CarrierCooperation/CarrierPurchaseDialog.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Testing.h"
#include "platform/ui/Window.h"
#include "support/ScreenPictures.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QPointer>
#include <QUrl>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Drives the purchase dialogue as a user would and records what comes out of it. setRecord changes
// the shared subscriber record and posts the end of a refresh, upon which the dialogue redraws its
// buttons. A tap on an offered button reaches the open-address handler, which notes the address in
// opened instead of leaving the test. The close notification is counted in closed. The window, the
// record and the animation switch are shared state, so TearDown puts them back.
class PurchaseDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::ui::Application::shared().resetForTesting();
        // Animations are off so that showing and closing take effect without waiting. The switch
        // is global, hence its return to true in TearDown.
        platform::ui::View::setAnimationsEnabled(false);
        window = std::make_unique<platform::ui::Window>();
        window->makeKeyAndVisible();
        // The handler removes one layer of escapes and answers true, which reports the address as
        // opened.
        platform::ui::Application::shared().setOpenURLHandler([this](const QString& url) {
            opened << QUrl::fromPercentEncoding(url.toUtf8());
            return true;
        });
        closedToken = platform::NotificationCenter::defaultCenter().addObserver(
            QString::fromUtf8(kCUPurchaseDialogDidCloseNotification), nullptr,
            [this](const platform::Notification&) { ++closed; });
    }
    void TearDown() override
    {
        // The observer goes first, so nothing the deletion below might post can reach this
        // fixture.
        closedToken.reset();
        // The pointer is already null when the dialogue was closed and destroyed in the test, and
        // deleting null does nothing.
        delete dialogue.data();
        window.reset();
        // No event loop runs here, so objects waiting for a deferred delete have to be destroyed
        // by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The record lives in this instance, so releasing it keeps one test's number and state
        // from the next.
        CarrierCooperationManager::releaseInstance();
        platform::ui::View::setAnimationsEnabled(true);
        platform::ui::Application::shared().resetForTesting();
    }
    static void setRecord(const QString& encryptedNumber, CarrierSubscribeState state)
    {
        const auto record = CarrierCooperationManager::sharedInstance()->currentMobilePhoneItem();
        // Both fields are set before the post, so the redraw never sees a new number with an old
        // state.
        record->mobilePhoneNumberEncrypted = encryptedNumber;
        record->mobilePhoneSubscribeState = state;
        // The end of a refresh redraws the dialogue.
        platform::NotificationCenter::defaultCenter().post(
            QString::fromUtf8(kNotificaitonMobilePhoneSubscribeStateUpdateFinsih));
    }

    testing_support::TemporaryHome home;
    std::unique_ptr<platform::ui::Window> window;
    // The dialogue is destroyed after it closes; a QPointer turns null then, which both the test
    // and TearDown rely on.
    QPointer<CarrierPurchaseDialog> dialogue;
    platform::ObserverToken closedToken;
    QStringList opened;
    int closed = 0;
};

} // namespace

// One index serves the offered flags, the page texts and the buttons, so the three lists must keep
// the same order.
TEST_F(PurchaseDialogTest, ItOffersThePagesTheRecordAllowsAndStaysOpenWhileOneRuns)
{
    struct Case {
        const char* name;
        QString encrypted;
        CarrierSubscribeState state;
        QList<bool> offered; // order, cancel, charging, SMS verification
    };
    // Without an encrypted number only the SMS verification is offered. A package cancelled this
    // month offers the same pages as none at all, so it can be ordered again.
    const QList<Case> cases = {
        {"no number yet", {}, CarrierSubscribeState::Unknown, {false, false, false, true}},
        {"not subscribed", u"ZW5j"_s, CarrierSubscribeState::NotSubscribed, {true, false, true, true}},
        {"subscribed", u"ZW5j"_s, CarrierSubscribeState::Subscribed, {false, true, true, true}},
        {"cancelled this month", u"ZW5j"_s, CarrierSubscribeState::Cancelled, {true, false, true, true}},
    };
    // What each button's page address holds (the action address decoded once).
    const QStringList pages = {u"/video/order.do?"_s, u"/video/cancelOrder.do?"_s, u"method=cardPreOrder"_s,
                               u"/video/smsNumber.do"_s};
    dialogue = new CarrierPurchaseDialog();
    dialogue->show();
    ASSERT_TRUE(dialogue->isVisible());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setRecord(c.encrypted, c.state);
        // Applies any layout still pending from the redraw before the buttons are tapped.
        dialogue->layoutIfNeeded();
        EXPECT_EQ(dialogue->message(), CarrierPurchaseDialog::stateMessage());
        if (c.state == CarrierSubscribeState::NotSubscribed) {
            ASSERT_FALSE(testing_support::saveScreenPicture(u"carrier-purchase-dialogue"_s).isEmpty());
        }
        for (int i = 0; i < pages.size(); ++i) {
            platform::ui::Button* button = dialogue->buttonAtIndex(i);
            ASSERT_TRUE(button);
            EXPECT_EQ(button->isEnabled(), c.offered[i]) << i;
            // Emptied before each tap, so the count belongs to this button alone.
            opened.clear();
            // A disabled button is tapped as well. With no number yet, button 0 must leave opened
            // empty, while button 3 adds one address.
            ASSERT_TRUE(platform::ui::uitest::tap(button));
            ASSERT_EQ(opened.size(), c.offered[i] ? 1 : 0) << i;
            if (c.offered[i]) {
                EXPECT_TRUE(opened[0].startsWith(u"qumavideo://action.cmd?action=1.18&urls="_s));
                EXPECT_TRUE(opened[0].contains(pages[i])) << opened[0].toStdString();
                // Ties the position to the enumerator: the card page must be behind ButtonCharge
                // and no other button.
                EXPECT_EQ(opened[0].contains(u"cardPreOrder"_s), i == CarrierPurchaseDialog::ButtonCharge);
            }
            EXPECT_TRUE(dialogue->isVisible());
        }
    }
    // Four states with four taps each have passed, and none of them closed the dialogue.
    EXPECT_EQ(closed, 0);

    // The user closes it: told once.
    ASSERT_TRUE(platform::ui::uitest::tap(platform::ui::uitest::findButtonWithTitle(u"关闭"_s)));
    // The dialogue may already be gone or only hidden at this point; either counts as closed.
    EXPECT_FALSE(dialogue && dialogue->isVisible());
    // Runs the deferred delete, after which the pointer must be null and the close still have been
    // told only once.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(dialogue);
    EXPECT_EQ(closed, 1);
}

#pragma once
// The purchase dialogue of the national programme's monthly package: it
// tells the subscriber where the package stands and offers the operator's
// pages: ordering, cancelling, charging with the service's prepaid video
// card and the SMS verification of the number. Every page but the SMS
// verification needs the subscriber's encrypted number; ordering is offered
// while the package is not in use, cancelling while it is. The pages answer
// through the client addresses, and the end of every refresh redraws the
// dialogue. However it closes (its close button, closeDialogue(),
// the dismissal of every shown alert), "kCUPurchaseDialogDidCloseNotification"
// is posted once. A shown dialogue belongs to its overlay and is deleted
// after it has closed. Main thread only.
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/AlertView.h"

class CarrierPurchaseDialog : public platform::ui::AlertView {
    Q_OBJECT
public:
    // The button indexes; the close button is the cancel button.
    enum Button { ButtonSubscribe = 0, ButtonDissubscribe = 1, ButtonCharge = 2, ButtonPhoneNumber = 3, ButtonClose = 4 };

    CarrierPurchaseDialog();
    ~CarrierPurchaseDialog() override;

    // Whether the button's page is offered for the current subscriber record.
    static bool offersPage(Button page);
    // What the dialogue says of the current subscriber record.
    static QString stateMessage();
    // Closes the dialogue as its close button does.
    void closeDialogue();

    void layoutSubviews() override;

protected:
    void buttonPressed(int index) override;
    void didDismiss(int index) override;

private:
    platform::ObserverToken m_refreshObserver;
};

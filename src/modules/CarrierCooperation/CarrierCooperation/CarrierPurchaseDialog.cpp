/*
 * Shows the purchase dialogue from the manager's current subscriber record and keeps no copy of
 * it. The record decides both the message text and which page buttons work, so the two change
 * together when a refresh ends. A page button goes through a last check of the record and then to
 * the manager, which opens the page while the dialogue stays up. Closing runs through the base
 * alert and ends in the closing notification.
 */
#include "modules/CarrierCooperation/CarrierCooperation/CarrierPurchaseDialog.h"

#include "modules/CarrierCooperation/CarrierCooperation/CarrierCooperationManager.h"
#include "platform/ui/Button.h"

using namespace Qt::StringLiterals;

CarrierPurchaseDialog::CarrierPurchaseDialog() : AlertView(u"Quma视频联通包月服务"_s, stateMessage())
{
    // The titles must stay in the order of the Button values, because layout and press handling
    // compare plain indexes with that enum. The close button is therefore added last.
    for (const QString& title : {u"订购包月"_s, u"退订包月"_s, u"一卡通充值"_s, u"短信验证"_s})
        addButtonWithTitle(title);
    setCancelButtonIndex(addButtonWithTitle(u"关闭"_s));
    // A page's result, a verified number and a refresh all end here.
    m_refreshObserver = platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromUtf8(kNotificaitonMobilePhoneSubscribeStateUpdateFinsih), nullptr,
        [this](const platform::Notification&) {
            // The new text may need another height, and the layout pass also brings the page
            // buttons in line with the new record.
            setMessage(stateMessage());
            setNeedsLayout();
        });
}

CarrierPurchaseDialog::~CarrierPurchaseDialog() = default;

bool CarrierPurchaseDialog::offersPage(Button page)
{
    const MobilePhoneItemPtr record = CarrierCooperationManager::sharedInstance()->currentMobilePhoneItem();
    const bool hasNumber = record && !record->mobilePhoneNumberEncrypted.isEmpty();
    // A missing record counts as Unknown with no number, which leaves only the SMS verification on
    // offer.
    const CarrierSubscribeState state = record ? record->mobilePhoneSubscribeState : CarrierSubscribeState::Unknown;
    switch (page) {
    case ButtonSubscribe:
        // Cancelled also passes here, so a package that was cancelled but still runs this month
        // can be ordered again.
        return hasNumber && state != CarrierSubscribeState::Subscribed;
    case ButtonDissubscribe:
        return hasNumber && state == CarrierSubscribeState::Subscribed;
    case ButtonCharge:
        return hasNumber;
    case ButtonPhoneNumber:
        return true;
    case ButtonClose:
        break;
    }
    return false;
}

QString CarrierPurchaseDialog::stateMessage()
{
    const MobilePhoneItemPtr record = CarrierCooperationManager::sharedInstance()->currentMobilePhoneItem();
    if (!record || record->mobilePhoneNumberEncrypted.isEmpty())
        return u"尚未获取您的手机号码，请先通过短信验证。"_s;
    switch (record->mobilePhoneSubscribeState) {
    case CarrierSubscribeState::Subscribed:
        return u"您已订购Quma视频联通包月服务，观看视频免流量。"_s;
    case CarrierSubscribeState::Cancelled:
        return u"您已退订Quma视频联通包月服务，本月内观看视频仍免流量。"_s;
    default:
        return u"视频达人享福啦！中国联通3G用户每月仅需15元即可畅享Quma视频，让您随时随地随心看！赶快行动吧！"_s;
    }
}

void CarrierPurchaseDialog::closeDialogue()
{
    dismissWithClickedButtonIndex(ButtonClose, false);
}

void CarrierPurchaseDialog::layoutSubviews()
{
    // The base class lays out first, so the enabled state and alpha set below are applied on top
    // of its result. The close button is outside the loop and stays as the base left it.
    AlertView::layoutSubviews();
    const auto& buttons = buttonViews();
    for (int i = ButtonSubscribe; i < ButtonClose && i < int(buttons.size()); ++i) {
        const bool offered = offersPage(Button(i));
        buttons[size_t(i)]->setEnabled(offered);
        buttons[size_t(i)]->setAlpha(offered ? 1.0 : 0.4);
    }
}

void CarrierPurchaseDialog::buttonPressed(int index)
{
    // The page buttons keep the dialogue open: their results come back to it.
    if (index < ButtonSubscribe || index == ButtonClose) {
        AlertView::buttonPressed(index);
        return;
    }
    // The record is read again at the press, since it may have changed after the last layout pass.
    if (!offersPage(Button(index)))
        return;
    CarrierCooperationManager& manager = *CarrierCooperationManager::sharedInstance();
    switch (index) {
    case ButtonSubscribe:
        manager.openCUMSubscribingPage();
        break;
    case ButtonDissubscribe:
        manager.openCUMDissubscribingPage();
        break;
    case ButtonCharge:
        manager.openCUMChargingPage();
        break;
    case ButtonPhoneNumber:
        manager.openCUMGettingPhoneNoPage();
        break;
    default:
        break;
    }
}

void CarrierPurchaseDialog::didDismiss(int index)
{
    // Observing ends before the base class finishes the dismissal, so a later refresh cannot touch
    // a closing dialogue. The notification goes out last, after the base has done its part.
    m_refreshObserver.reset();
    AlertView::didDismiss(index);
    platform::NotificationCenter::defaultCenter().post(QString::fromUtf8(kCUPurchaseDialogDidCloseNotification));
}

// The package offers: when a subscriber has not ordered the monthly package,
// it is offered while an address waits. The regional order runs inside the
// client (offer, confirmation, one order request to the partner); the
// national one asks the application's purchase dialogue to open and opens the
// operator's pages, whose results come back as client addresses.
#include "modules/CarrierCooperation/CarrierCooperation/CarrierCooperationManager.h"

#include "modules/CarrierCooperation/CarrierCooperation/CarrierSettings.h"
#include "modules/CarrierCooperation/CarrierCooperation/DataCenter+CarrierRegional.h"
#include "modules/CarrierCooperation/CarrierCooperation/OAuthManager.h"
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/NimbHTTPRequest/NimbHTTPRequest.h"
#include "modules/Utility/Classes/Additions/StringAdditions.h"
#include "modules/Utility/Classes/Additions/URLEncoding.h"
#include "modules/Utility/Classes/M9/M9AlertView.h"
#include "platform/foundation/Scheduler.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"

#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

const QString kOffersNationalTitle = u"Quma视频联通包月服务"_s;
const QString kOffersNationalMessage =
    u"视频达人享福啦！中国联通3G用户每月仅需15元即可畅享Quma视频，让您随时随地随心看！赶快行动吧！"_s;
const QString kOffersBoughtMessage = u"恭喜！您已成功购买此套餐，开始享受视频盛宴吧"_s;
const QString kOffersWelcomeKey = u"kChinaUnicomAlert"_s;

// Posts with a null sender, so observers have only the event name and the payload to go by.
void offersPost(const char* event, const QVariantMap& payload = {})
{
    platform::NotificationCenter::defaultCenter().post(QString::fromUtf8(event), nullptr, payload);
}

} // namespace

// Decides whether an offer may be shown now. The carrier's own refusal rules come first; the last
// condition is that at least one address is waiting for the answer.
bool CarrierCooperationManager::shouldRequestSubscribe() const
{
    // Only NotSubscribed leads to an offer. A subscriber whose state is Cancelled is therefore not
    // asked again here.
    if (m_current->mobilePhoneSubscribeState != CarrierSubscribeState::NotSubscribed)
        return false;
    if (m_current->currentCarrier == MobilePhoneItem::CarrierNational
        && ConfigurationCenter::sharedCenter().shouldNotShowCarrierSubscribeAlert())
        return false;
    if (m_current->currentCarrier == MobilePhoneItem::CarrierRegional) {
        if (m_notShowRegionalOffer)
            return false;
        // Both dates are turned into local time before they are compared, so "ask tomorrow" ends
        // at local midnight and not after 24 hours: put off at 23:50 on 03-04, the offer may
        // return at 00:10 on 03-05.
        const QString today = platform::Scheduler::shared().currentDate().toLocalTime().toString(u"MM-dd"_s);
        if (m_lastShowMobileSubscribeDate && m_lastShowMobileSubscribeDate->toLocalTime().toString(u"MM-dd"_s) == today)
            return false;
    }
    return !urlsShouldRequest().isEmpty();
}

// Starts the offer that fits the current carrier; for other carriers it does nothing, and the
// waiting addresses stay as they are.
void CarrierCooperationManager::requestSubscribe()
{
    if (m_current->currentCarrier == MobilePhoneItem::CarrierNational)
        requestSubscribeForCUM();
    else if (m_current->currentCarrier == MobilePhoneItem::CarrierRegional)
        requestSubscribeForCUShangHai();
}

// ------------------------------------------------------------ regional offer

void CarrierCooperationManager::requestSubscribeForCUShangHai()
{
    // One offer at a time. The flag stays set through both alerts and the order request, and is
    // cleared when the order fails or is declined, or when the subscriber confirms the success
    // alert.
    if (m_requestingSubscribe)
        return;
    m_requestingSubscribe = true;
    showMobilePhoneSubscribeStateAlert();
}

void CarrierCooperationManager::showMobilePhoneSubscribeStateAlert()
{
    auto* alert = new M9AlertView(
        u"提示"_s,
        u"尊敬的上海联通客户：您可以购买视频专享10元包月套餐，在观看Quma视频专享版时，免观看视频的所有3G流量。\n注：观看视频流量免费，但不包括加载图片和访问页面的流量。"_s);
    alert->addButtonWithTitle(u"购买"_s, [this](int, const QString&) { showCUSHSubscribeConfirmAlertView(); });
    // Only this button records the date that shouldRequestSubscribe compares with today. A null
    // response tells the failure method that the subscriber declined and no request was sent.
    alert->addButtonWithTitle(u"明天再询问我"_s, [this](int, const QString&) {
        m_lastShowMobileSubscribeDate = platform::Scheduler::shared().currentDate();
        didFailToSubscribeCUShangHai(nullptr);
    });
    // This refusal is held in a member of the manager, whereas the national one is handed to
    // ConfigurationCenter.
    alert->addCancelButtonWithTitle(u"不再询问"_s, [this](int, const QString&) {
        m_notShowRegionalOffer = true;
        didFailToSubscribeCUShangHai(nullptr);
    });
    showAlert(alert);
}

// Second step of the regional offer: it states the price and terms, and the order request goes out
// only after the subscriber agrees here. Cancelling ends the offer as declined, without recording
// a date or a lasting refusal.
void CarrierCooperationManager::showCUSHSubscribeConfirmAlertView()
{
    auto* alert = new M9AlertView(
        u"提示"_s,
        u"资费10元/月（手机账户中扣除）， 您确定购买此套餐吗？\n温馨提示：\n1、此订购仅限于Quma视频上海联通专享版；\n2、订购、使用业务以本机实际使用号码为准；\n3、订购成功后，业务功能费包含使用Quma视频上海联通版客户端观看视频流量及内容费用；\n4、客户端内页面访问流量仍按照用户套餐资费计费；\n5、建议在Wifi功能关闭下使用本视频业务，避免wifi和2G/3G无线网络频繁切换而产生高额的流量费；\n6、用户订购业务后，视频流量计入6G流量封顶信控策略。\n"_s);
    alert->addButtonWithTitle(u"确定"_s, [this](int, const QString&) { subscribeCUSH(); });
    alert->addCancelButtonWithTitle(u"取消"_s, [this](int, const QString&) { didFailToSubscribeCUShangHai(nullptr); });
    showAlert(alert);
}

void CarrierCooperationManager::subscribeCUSH()
{
    auto item = makeItem();
    // The guard is copied into both callbacks and tested before they touch the manager, because
    // the answer may arrive after the manager is gone.
    const platform::GuardRef guard = m_guard.ref();
    item->setDelegateTarget(
        RequestOwner(m_guard),
        [this, guard](const ResponseItemPtr&) {
            if (guard.alive())
                didSubscribeCUShangHai();
        },
        [this, guard](const ResponseItemPtr& r) {
            if (guard.alive())
                didFailToSubscribeCUShangHai(r);
        });
    CarrierRegional::requestSubscribeForCUShangHai(DataCenter::sharedCenter(), item);
}

// Reached from the success callback and also from the failure path, when the address there carries
// a positive verdict.
void CarrierCooperationManager::didSubscribeCUShangHai()
{
    auto* alert = new M9AlertView(u"提示"_s, kOffersBoughtMessage);
    // State, flag and waiting addresses change only when the alert is confirmed. Until then
    // m_requestingSubscribe stays true and keeps a second offer from starting.
    alert->addCancelButtonWithTitle(u"确定"_s, [this](int, const QString&) {
        m_current->mobilePhoneSubscribeState = CarrierSubscribeState::Subscribed;
        m_requestingSubscribe = false;
        convertWaitingUrls();
    });
    showAlert(alert);
}

// Ends a regional order in one of two ways. A null response means the subscriber declined in an
// alert; a response means the request ended in an error, which may still hide a completed
// purchase, so the address is read before the order counts as failed.
void CarrierCooperationManager::didFailToSubscribeCUShangHai(const ResponseItemPtr& response)
{
    if (response && response->responseNimbRequest) {
        // The partner ends at the back address "http://" with its verdict
        // appended, which cannot be opened: the verdict is in the address.
        QString verdict = response->responseNimbRequest->url().toString();
        verdict.remove(u"http://?"_s);
        // -1 stands for an address without a "pay" piece, because 0 is itself a verdict.
        int pay = -1;
        for (const QString& piece : verdict.split(u'&'))
            if (piece.startsWith(u"pay="_s)) {
                pay = piece.mid(4).toInt();
                break;
            }
        // Both 1 and 2 count as bought. The early return leaves m_requestingSubscribe set, since
        // the success alert clears it and converts the waiting addresses.
        if (pay == 1 || pay == 2) {
            didSubscribeCUShangHai();
            return;
        }
        if (pay == 0)
            showBuyFailAlert();
    }
    m_requestingSubscribe = false;
    // The reason tells a failed request from a subscriber who said no.
    failWaitingUrls(response ? ReasonOrderFailed : ReasonDeclined);
}

void CarrierCooperationManager::showBuySuccessAlert()
{
    auto* alert = new M9AlertView(u"提示"_s, kOffersBoughtMessage);
    alert->addCancelButtonWithTitle(u"确定"_s);
    showAlert(alert);
}

void CarrierCooperationManager::showBuyFailAlert()
{
    auto* alert = new M9AlertView(u"提示"_s, u"很抱歉！购买失败，请稍后重试"_s);
    alert->addCancelButtonWithTitle(u"确定"_s, [this](int, const QString&) { didFailToSubscribeCUShangHai(nullptr); });
    showAlert(alert);
}

// ------------------------------------------------------------ national offer

void CarrierCooperationManager::requestSubscribeForCUM()
{
    // Shares its flag with the regional offer, so the two cannot run at the same time. Here
    // didGetCUMSubscribeResult clears it.
    if (m_requestingSubscribe)
        return;
    m_requestingSubscribe = true;
    showCUMSubscribeAlert();
}

void CarrierCooperationManager::showCUMSubscribeAlert()
{
    auto* alert = new M9AlertView(kOffersNationalTitle, kOffersNationalMessage);
    alert->addButtonWithTitle(u"下次提示"_s, [this](int, const QString&) { didGetCUMSubscribeResult(false); });
    // The refusal is stored before the result is reported; shouldRequestSubscribe reads it and
    // then keeps the national offer from coming back.
    alert->addCancelButtonWithTitle(u"不再提示"_s, [this](int, const QString&) {
        ConfigurationCenter::sharedCenter().setShouldNotShowCarrierSubscribeAlert(true);
        didGetCUMSubscribeResult(false);
    });
    // This button reports no result yet: the offer stays open, with its flag set and the addresses
    // waiting, until didGetCUMSubscribeResult is called.
    alert->addButtonWithTitle(u"购买套餐"_s, [this](int, const QString&) { showCUMSubscribeViewController(); });
    showAlert(alert);
}

// The manager owns no dialogue; it posts an event and leaves the opening to whoever observes it.
// Closing works the same way.
void CarrierCooperationManager::showCUMSubscribeViewController()
{
    offersPost(kShowPurchaseDialogNotification);
}

void CarrierCooperationManager::closeCUMSubscribeViewController()
{
    offersPost(kClosePurchaseDialogNotification);
}

void CarrierCooperationManager::didGetCUMSubscribeResult(bool closed)
{
    m_requestingSubscribe = false;
    // Closing the dialogue does not prove a purchase, so the stored state must also count as
    // subscribed. Every other combination fails the waiting addresses as declined.
    if (closed && MobilePhoneItem::isSubscribed(m_current->mobilePhoneSubscribeState))
        convertWaitingUrls();
    else
        failWaitingUrls(ReasonDeclined);
}

// True until showChinaUnicomAlert has stored its mark; any stored value counts, as only its
// presence is tested.
bool CarrierCooperationManager::shouldShowChinaUnicomAlert() const
{
    return platform::UserDefaults::standard().objectForKey(kOffersWelcomeKey).isNull();
}

void CarrierCooperationManager::showChinaUnicomAlert()
{
    auto* alert = new M9AlertView(u"温馨提示"_s, kOffersNationalMessage);
    // Declining goes on with the normal update, with the cache allowed and the number not taken
    // from an SMS. The flags are set before startUpdating so that they hold when it runs.
    alert->addCancelButtonWithTitle(u"取消"_s, [this](int, const QString&) {
        m_withoutCache = false;
        showEnterPersonalCenterToSubscribeWeakTip();
        m_getNumFromSms = false;
        startUpdating();
    });
    // Choosing to buy or log in starts no update here: it marks the update as not running, asks
    // for the cache to be bypassed and opens the purchase dialogue.
    alert->addButtonWithTitle(u"购买/登录"_s, [this](int, const QString&) {
        m_updating = false;
        m_withoutCache = true;
        offersPost(kShowPurchaseDialogNotification);
    });
    showAlert(alert);
    // The mark is written as soon as the alert is handed over, not when a button is pressed, so an
    // alert left unanswered is not shown again at the next start.
    platform::UserDefaults::standard().setObject(u"done"_s, kOffersWelcomeKey);
    platform::UserDefaults::standard().synchronize();
}

// ------------------------------------------------------------ operator pages

QString CarrierCooperationManager::operatorPageActionUrl(const QString& pageAddress, const QString& title)
{
    // pageAddress must arrive percent-encoded; only the title is encoded here. Both values go into
    // one arg call because chained calls would take the "%2" of an encoded "%2F" in the address
    // for the title's placeholder.
    return u"qumavideo://action.cmd?action=1.18&urls=%1&ex2=0&ex3=%2"_s.arg(
        pageAddress, URLEncodeExtended::urlEncodedStringUsingEncoding(title, "UTF-8"));
}

void CarrierCooperationManager::openOperatorPage(const QString& path, const QString& pageAddress, const QString& title)
{
    // OAuthManager learns which page is being opened before control passes to the address.
    OAuthManager::defaultOAuthManager()->openedOperatorPage(path);
    platform::ui::Application::shared().openURL(operatorPageActionUrl(pageAddress, title));
}

namespace {

// Builds an operator page address from a template whose placeholders are, in order, provider id,
// encrypted number, sync address and callback. The two inner addresses are Base64 text, so their
// own "?" and "&" cannot split the outer query. The whole result is then percent-encoded, ready
// for operatorPageActionUrl.
QString offersOrderPage(const char* pathTemplate, const QString& encryptedNumber, const QString& callbackPath)
{
    const QString sync = StringAdditions::base64Encoding(CarrierSettings::storeHost() + u"/web/bj_syncorder.do"_s);
    const QString callback =
        StringAdditions::base64Encoding(CarrierSettings::callbackPageHost() + u"/cum/"_s + callbackPath);
    const QString page = CarrierSettings::gatewayHost()
                         + QString::fromUtf8(pathTemplate)
                               .arg(QString::fromLatin1(CarrierSettings::kContentProviderID), encryptedNumber, sync,
                                    callback);
    return URLEncodeExtended::urlEncodedStringUsingEncoding(page, "UTF-8");
}

} // namespace

void CarrierCooperationManager::openCUMSubscribingPage()
{
    // The same page constant goes to openOperatorPage and into the callback path. Keep the two
    // equal, so that the page noted as opened is the one the callback names.
    openOperatorPage(
        OAuthManager::kPageSubscribe,
        offersOrderPage("/video/order.do?cpid=%1&userid=%2&apptype=web&syncurl=%3&callback=%4&type=1",
                        m_current->mobilePhoneNumberEncrypted, OAuthManager::kPageSubscribe),
        kOffersNationalTitle);
}

void CarrierCooperationManager::openCUMDissubscribingPage()
{
    openOperatorPage(
        OAuthManager::kPageDissub,
        offersOrderPage("/video/cancelOrder.do?cpid=%1&userid=%2&syncurl=%3&callback=%4&apptype=web&type=1",
                        m_current->mobilePhoneNumberEncrypted, OAuthManager::kPageDissub),
        kOffersNationalTitle);
}

void CarrierCooperationManager::openCUMChargingPage()
{
    // Charging uses the order page too; the extra method parameter sets it apart from a plain
    // subscription.
    openOperatorPage(OAuthManager::kPageCharge,
                     offersOrderPage(
                         "/video/order.do?cpid=%1&userid=%2&apptype=web&syncurl=%3&callback=%4&type=1&method=cardPreOrder",
                         m_current->mobilePhoneNumberEncrypted, OAuthManager::kPageCharge),
                     u"Quma视频一卡通"_s);
}

void CarrierCooperationManager::openCUMGettingPhoneNoPage()
{
    // Carries no user number, unlike the order pages, and takes its parameters in another order,
    // so it is put together here and not by offersOrderPage. It still has to be encoded before it
    // is passed on.
    const QString callback =
        StringAdditions::base64Encoding(CarrierSettings::callbackPageHost() + u"/cum/"_s + OAuthManager::kPagePhoneNoQuery);
    const QString page = u"%1?url=%2&cpid=%3"_s.arg(CarrierSettings::gatewayHost() + u"/video/smsNumber.do"_s, callback,
                                                   QString::fromLatin1(CarrierSettings::kContentProviderID));
    openOperatorPage(OAuthManager::kPagePhoneNoQuery, URLEncoding::URLEncodedString(page), u"短信验证"_s);
}

// ------------------------------------------------------------ page results

void CarrierCooperationManager::pageResult(const QVariantMap& payload, CarrierSubscribeState state,
                                           const char* finishedEvent)
{
    // An empty payload means the page finished without a result: the state stays untouched and the
    // event goes out without the "Success" entry, which is how observers can tell the two apart.
    if (!payload.isEmpty()) {
        if (m_current->mobilePhoneSubscribeState != state)
            m_current->mobilePhoneSubscribeState = state;
        // Runs even when the state in memory already matched, so the record for the local number
        // is brought into line as well.
        setLocalNumberSubscribe(state);
        offersPost(finishedEvent, {{u"key"_s, u"Success"_s}});
    } else {
        offersPost(finishedEvent);
    }
    postCheckPhoneSubscribeStateFinishUpdateNotifciaton();
}

void CarrierCooperationManager::pageCancelled(const char* finishedEvent, bool failWaiting)
{
    // Waiting addresses are failed before the events go out, so observers of those events find
    // them already settled.
    if (failWaiting)
        failWaitingUrls(ReasonNoNumber);
    postCheckPhoneSubscribeStateFinishUpdateNotifciaton();
    offersPost(finishedEvent);
    closeCUMSubscribeViewController();
}

void CarrierCooperationManager::CUMSubscribeRequestFinish(const QVariantMap& payload)
{
    pageResult(payload, CarrierSubscribeState::Subscribed, kCUMSubscribeFinished);
}

void CarrierCooperationManager::cancelCUMSubscribeRequest()
{
    pageCancelled(kCUMSubscribeFinished, true);
}

void CarrierCooperationManager::CUMDissubscribeRequestFinish(const QVariantMap& payload)
{
    // A finished cancellation stores Cancelled, not NotSubscribed, so shouldRequestSubscribe will
    // not offer the package straight afterwards.
    pageResult(payload, CarrierSubscribeState::Cancelled, kCUMDissubscribeFinished);
}

void CarrierCooperationManager::cancelCUMDissubscribeRequest()
{
    // Giving up a cancellation leaves the package as it was, so waiting addresses are not failed,
    // unlike when ordering or charging is abandoned.
    pageCancelled(kCUMDissubscribeFinished, false);
}

void CarrierCooperationManager::CUMChargingRequestFinish(const QVariantMap& payload)
{
    // A successful charge also counts as a subscription, so it stores the same state as a finished
    // order and differs only in the event.
    pageResult(payload, CarrierSubscribeState::Subscribed, kCUMChargeFinished);
}

void CarrierCooperationManager::cancelCUMChargingRequest()
{
    pageCancelled(kCUMChargeFinished, true);
}

// The refresh: whether the SIM belongs to a cooperating programme, the
// subscriber's number and the package state, kept in a local cache so that
// most refreshes need no request; it ends by converting or failing the
// addresses that wait. The cached number is personal data: it is kept in the
// user defaults (a file the user alone may read) and never logged.
#include "modules/CarrierCooperation/CarrierCooperation/CarrierCooperationManager.h"

#include "modules/CarrierCooperation/CarrierCooperation/DataCenter+CarrierNational.h"
#include "modules/CarrierCooperation/CarrierCooperation/DataCenter+CarrierRegional.h"
#include "modules/CarrierCooperation/CarrierCooperation/OAuthManager.h"
#include "modules/CarrierCooperation/Logging.h"
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/Utility/Classes/GrowlView/GrowlView.h"
#include "modules/Utility/Classes/M9/M9AlertView.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/Scheduler.h"
#include "platform/foundation/UserDefaults.h"

using namespace Qt::StringLiterals;

namespace {

// These strings are the keys under which the values are kept between runs. Changing one would
// orphan what a device has already stored, so the next refresh would ask for everything again.
const QString kHasBeenCUIndeedKey = u"kHasBeenCUIndeedKey"_s;
const QString kLocalCUMNumber = u"kLocalCUMNumber"_s;
const QString kEncryptedLocalCUMNumber = u"kEncryptedLocalCUMNumber"_s;
// Holds the month in which the number was saved, as written by monthStamp. isLocalNumberExpired
// compares it as text, so the two formats must stay the same.
const QString kLocalCUMNumberSaveTime = u"kLocalCUMNumberSaveTime"_s;
const QString kLocalCUMNumberSubscribe = u"kLocalCUMNumberSubscribe"_s;
// Holds a day stamp rather than a month stamp, because the package state is trusted for one day
// while the number is kept for a month.
const QString kLocalCUMNumberSubscribeSaveTime = u"kLocalCUMNumberSubscribeSaveTime"_s;

const QString kRefreshRetryMessage = u"没有找到您的手机号码或订购状态，请点击重试"_s;

platform::UserDefaults& refreshDefaults()
{
    return platform::UserDefaults::standard();
}

// The callbacks of a request item of the manager, dropped once it is gone.
template <class Success, class Failure>
void refreshAnswerTo(RequestItem& item, const platform::Guard& guard, Success success, Failure failure)
{
    // The callbacks take a copy of the reference, not of the guard itself, and test it before
    // calling the handlers. The handlers capture the manager as a bare pointer, so an answer
    // arriving after its end must not reach them.
    const platform::GuardRef ref = guard.ref();
    // The owner is built from the same guard that endService uses, so its cancel call matches
    // these requests.
    item.setDelegateTarget(
        RequestOwner(guard),
        [ref, success](const ResponseItemPtr& r) {
            if (ref.alive())
                success(r);
        },
        [ref, failure](const ResponseItemPtr& r) {
            if (ref.alive())
                failure(r);
        });
}

} // namespace

// ------------------------------------------------------------ cache

QString CarrierCooperationManager::monthStamp() const
{
    // The month is taken in local time, so a number saved on 31 January is out of date from local
    // midnight on 1 February, after one day rather than thirty.
    return platform::Scheduler::shared().currentDate().toLocalTime().toString(u"yyyy-MM"_s);
}

// Gives the stamp that marks a package state as fresh for one calendar day. It is compared for
// equality and never parsed as a date.
QString CarrierCooperationManager::dayStamp() const
{
    // Year, month and the day of the year.
    const QDate today = platform::Scheduler::shared().currentDate().toLocalTime().date();
    // The last part counts from the start of the year and is padded to at least two digits: 3
    // January 2024 gives "2024-01-03", while 5 February 2024 gives "2024-02-36".
    return today.toString(u"yyyy-MM-"_s) + u"%1"_s.arg(today.dayOfYear(), 2, 10, QLatin1Char('0'));
}

bool CarrierCooperationManager::hasBeenCUM() const
{
    return refreshDefaults().boolForKey(kHasBeenCUIndeedKey);
}

// Remembers across launches that the provider request has confirmed the national carrier.
// startUpdating reads it to skip that request and go straight to the number.
void CarrierCooperationManager::setCUM(bool value)
{
    refreshDefaults().setBool(value, kHasBeenCUIndeedKey);
    refreshDefaults().synchronize();
}

// Tells from the SIM's network code whether a refresh is worth starting. The codes are compared as
// text, so the leading zero counts.
bool CarrierCooperationManager::isCUMSimCard() const
{
    const QString code = ConfigurationCenter::sharedCenter().providerMobileNetworkCode();
    // Under the Chinese country code 460, network codes 01 and 06 belong to China Unicom.
    return code == u"01"_s || code == u"06"_s;
}

QString CarrierCooperationManager::getLocalNumer() const
{
    return refreshDefaults().stringForKey(kLocalCUMNumber);
}

QString CarrierCooperationManager::getEncryptedLocalNumer() const
{
    return refreshDefaults().stringForKey(kEncryptedLocalCUMNumber);
}

// Stores both forms of the number together with the month stamp, so that the number and its age
// never drift apart. A caller has to pass both forms, since each call overwrites both.
void CarrierCooperationManager::setLocalNumber(const QString& number, const QString& encrypted)
{
    auto& defaults = refreshDefaults();
    defaults.setObject(number, kLocalCUMNumber);
    defaults.setObject(encrypted, kEncryptedLocalCUMNumber);
    defaults.setObject(monthStamp(), kLocalCUMNumberSaveTime);
    defaults.synchronize();
}

// Compares the saved month with the present one; with nothing saved the stamps differ and the
// number counts as expired. It is not a plain query, as it also marks the package state as stale.
bool CarrierCooperationManager::isLocalNumberExpired()
{
    const bool expired = refreshDefaults().stringForKey(kLocalCUMNumberSaveTime) != monthStamp();
    // A package state belongs to the number it was asked for, so an expired number makes the state
    // expire too, even if that was saved today. setLocalNumberSubscribe clears the flag once a new
    // state is stored.
    if (expired)
        m_numberSubscribeExpire = true;
    return expired;
}

CarrierSubscribeState CarrierCooperationManager::getLocalNumberSubscribe() const
{
    const QVariant value = refreshDefaults().objectForKey(kLocalCUMNumberSubscribe);
    // The validity test separates "nothing stored" from a stored zero, which toInt alone would
    // make look alike.
    return value.isValid() ? CarrierSubscribeState(value.toInt()) : CarrierSubscribeState::Unknown;
}

// Saves the state with today's stamp and clears the stale mark left by isLocalNumberExpired.
// Without that last step the state would be asked for again on each refresh.
void CarrierCooperationManager::setLocalNumberSubscribe(CarrierSubscribeState state)
{
    auto& defaults = refreshDefaults();
    defaults.setInteger(int(state), kLocalCUMNumberSubscribe);
    defaults.setObject(dayStamp(), kLocalCUMNumberSubscribeSaveTime);
    defaults.synchronize();
    m_numberSubscribeExpire = false;
}

// A state is fresh only if it was saved today, means subscribed, and its number has not expired
// since. A stored "not subscribed" is therefore asked for again on the same day, so a new purchase
// is noticed quickly.
bool CarrierCooperationManager::isLocalNumberSubscribeExpired() const
{
    const bool fresh = refreshDefaults().stringForKey(kLocalCUMNumberSubscribeSaveTime) == dayStamp()
                       && MobilePhoneItem::isSubscribed(getLocalNumberSubscribe()) && !m_numberSubscribeExpire;
    return !fresh;
}

// ------------------------------------------------------------ start and carrier

bool CarrierCooperationManager::shouldStartRefreshMobileInfo() const
{
    return !m_updating && m_masterSwitch;
}

// Entry point of a refresh. It settles the carrier first, then the number, then the package state,
// and skips each step whose cached value still holds. A call made while a refresh runs, or with
// the master switch off, does nothing.
void CarrierCooperationManager::startUpdating()
{
    if (!shouldStartRefreshMobileInfo())
        return;
    m_retryCount = 0;
    MobilePhoneItem& record = *m_current;
    // A SIM from another network ends the refresh here, before m_updating is set and without any
    // request.
    if (!isCUMSimCard()) {
        record.currentCarrier = MobilePhoneItem::CarrierNone;
        finishUpdateCurrentCarrier();
        return;
    }
    record.currentCarrier = MobilePhoneItem::CarrierNational;
    // Set before any step below, since those steps may finish at once and clear it again. Setting
    // it later would leave the manager marked as busy after the end.
    m_updating = true;
    if (!hasBeenCUM()) {
        getCUMServiceProvider();
        return;
    }
    const QString cached = getLocalNumer();
    if (!cached.isEmpty()) {
        // Number state 0 means a number is known, and requestSubscribeState refuses to work with
        // any other value. The cached number is put in place even if it has expired, so a failed
        // lookup can fall back on it.
        record.mobilePhoneNumberState = 0;
        record.mobilePhoneNumber = cached;
        record.mobilePhoneNumberEncrypted = getEncryptedLocalNumer();
    } else {
        record.mobilePhoneNumberState = 1;
    }
    record.mobilePhoneSubscribeState = getLocalNumberSubscribe();
    // isLocalNumberExpired has to stand first: its side effect on the package state must happen
    // even when m_withoutCache alone would force the lookup.
    if (isLocalNumberExpired() || m_withoutCache)
        startUpdateMobilePhoneNumber();
    else if (isLocalNumberSubscribeExpired())
        requestSubscribeState();
    else
        finishUpdateSubscribeState();
}

// Asks the server which carrier the subscriber belongs to. Success and final failure both end in
// finishUpdateCurrentCarrier, which reads the result from the record.
void CarrierCooperationManager::getCUMServiceProvider()
{
    auto item = makeItem();
    refreshAnswerTo(
        *item, m_guard,
        [this](const ResponseItemPtr& r) {
            m_current->currentCarrier = r->responseData.toInt();
            finishUpdateCurrentCarrier();
        },
        [this](const ResponseItemPtr&) {
            // The counter starts at 0 and lets 0, 1 and 2 through, so there are up to three
            // retries, 0.2 seconds apart, and four requests in all. After that the SIM is treated
            // as belonging to no programme.
            if (m_retryCount <= 2) {
                ++m_retryCount;
                platform::performAfterDelay(m_guard, 0.2, [this] { getCUMServiceProvider(); });
                return;
            }
            m_current->currentCarrier = MobilePhoneItem::CarrierNone;
            finishUpdateCurrentCarrier();
        });
    CarrierNational::requesCUMServiceProvider(DataCenter::sharedCenter(), item);
}

// Ends the carrier step. It announces the carrier, then either remembers the national one or
// closes the refresh as "not a subscriber" and fails the waiting addresses.
void CarrierCooperationManager::finishUpdateCurrentCarrier()
{
    m_retryCount = 0;
    const int carrier = m_current->currentCarrier;
    // Posted before the record is changed below, so observers see the carrier as it was found,
    // including a regional one that is then reset to none.
    platform::NotificationCenter::defaultCenter().post(QString::fromUtf8(kNotificationDidGotCarrierType), nullptr,
                                                       {{u"carrier"_s, carrier}});
    if (carrier == MobilePhoneItem::CarrierNational) {
        // With this stored and m_updating cleared, the next startUpdating passes its first check
        // and goes on to the number. This run does not look the number up itself.
        setCUM(true);
        m_updating = false;
        m_showLoginWeakTip = false;
        platform::performAfterDelay(m_guard, 2.0, [this] { showChinaUnicomAlert(); });
        return;
    }
    if (carrier == MobilePhoneItem::CarrierNone || carrier == MobilePhoneItem::CarrierRegional) {
        // Number state 2 keeps this case apart from 1, a lookup without result.
        // judgeToWaitChinaUnicomUrlNotificationWithUrl starts a new refresh for 1 but not for 2.
        m_current->mobilePhoneNumberState = 2;
        m_current->mobilePhoneSubscribeState = CarrierSubscribeState::Unknown;
        m_current->currentCarrier = MobilePhoneItem::CarrierNone;
        failWaitingUrls(ReasonNotSubscriber);
        postCheckPhoneSubscribeStateFinishUpdateNotifciaton();
    }
}

// ------------------------------------------------------------ number

void CarrierCooperationManager::startUpdateMobilePhoneNumber()
{
    // The counter is cleared here and not in updateMobilePhoneNumber, because the automatic retry
    // calls that method directly and would otherwise never run out of attempts.
    m_retryCount = 0;
    updateMobilePhoneNumber();
}

// Picks the lookup that fits the carrier in the record. A carrier without one goes straight to the
// "no result" ending, so the refresh is not left waiting for an answer.
void CarrierCooperationManager::updateMobilePhoneNumber()
{
    switch (m_current->currentCarrier) {
    case MobilePhoneItem::CarrierNational:
        getMobilePhoneNoForCUMFromNet();
        break;
    case MobilePhoneItem::CarrierRegional:
        getCUShangHaiMobilePhoneNumber();
        break;
    default:
        finishUpdateCurrentCarrierNumberButNoResult();
        break;
    }
}

void CarrierCooperationManager::getMobilePhoneNoForCUMFromNet()
{
    // A lookup still under way is cancelled first, so that a late answer cannot overwrite the
    // newer one. An ID of 0 means none is running, which is why both callbacks reset it.
    if (m_phoneRequestID != 0)
        DataCenter::sharedCenter().cancelDataRequestWithRequestID(m_phoneRequestID);
    auto item = makeItem();
    refreshAnswerTo(
        *item, m_guard,
        [this](const ResponseItemPtr& r) {
            m_phoneRequestID = 0;
            const QVariantMap number = r->responseDictionary();
            m_current->mobilePhoneNumber = number.value(u"DecryptedPhoneNo"_s).toString();
            // The encrypted form must be in the record before the finishing call, which takes it
            // from there when it writes the cache.
            m_current->mobilePhoneNumberEncrypted = number.value(u"EncryptedPhoneNo"_s).toString();
            finishUpdateCurrentCarrierWithMobilePhoneNumber(m_current->mobilePhoneNumber, false);
        },
        [this](const ResponseItemPtr&) {
            m_phoneRequestID = 0;
            finishUpdateCurrentCarrierWithMobilePhoneNumber(QString(), true);
        });
    m_phoneRequestID = CarrierNational::requesCUMPhoneNumberFromNetWithRequestItem(DataCenter::sharedCenter(), item);
}

// First of up to two steps for the regional carrier. The answer holds either the number itself,
// which ends the lookup, or an address for a second request; a number wins if both are present.
void CarrierCooperationManager::getCUShangHaiMobilePhoneNumber()
{
    auto item = makeItem();
    refreshAnswerTo(
        *item, m_guard,
        [this](const ResponseItemPtr& r) {
            const QVariantMap answer = r->responseDictionary();
            const QString mob = answer.value(u"mob"_s).toString();
            const QString url = answer.value(u"url"_s).toString();
            if (!mob.isEmpty()) {
                m_current->isWapNetwork = true;
                finishUpdateCurrentCarrierWithMobilePhoneNumber(mob, false);
            } else if (!url.isEmpty()) {
                // The address has to be in the record before the second step begins.
                m_current->netPhoneNumberReuqestBaseUrl = url;
                getShangHaiNetMobilePhone();
            } else {
                finishUpdateCurrentCarrierWithMobilePhoneNumber(QString(), true);
            }
        },
        [this](const ResponseItemPtr&) { finishUpdateCurrentCarrierWithMobilePhoneNumber(QString(), true); });
    CarrierRegional::requestCUShangHaiWapPhoneOrNetUrlRequestWithRequestItem(DataCenter::sharedCenter(), item);
}

void CarrierCooperationManager::getShangHaiNetMobilePhone()
{
    auto item = makeItem();
    refreshAnswerTo(
        *item, m_guard,
        [this](const ResponseItemPtr& r) {
            const QVariantMap answer = r->responseDictionary();
            const QString mob = answer.value(u"mob"_s).toString();
            // Any answer but "0" with a number counts as no number, so the
            // refresh always reaches its end.
            const bool found = answer.value(u"retCode"_s).toString() == u"0"_s && !mob.isEmpty();
            finishUpdateCurrentCarrierWithMobilePhoneNumber(found ? mob : QString(), !found);
        },
        [this](const ResponseItemPtr&) { finishUpdateCurrentCarrierWithMobilePhoneNumber(QString(), true); });
    // An ID of 0 is taken to mean that no request went out, so no callback is awaited and the
    // lookup is finished here as failed.
    if (CarrierRegional::requestCUSHangHaiNetPhoneNumberRequestWithRequestItem(DataCenter::sharedCenter(), item) == 0)
        finishUpdateCurrentCarrierWithMobilePhoneNumber(QString(), true);
}

// Common end of the number lookups. The unnamed flag is not read: an empty number alone marks a
// failure, so an answer without a number is retried just like a failed request.
void CarrierCooperationManager::finishUpdateCurrentCarrierWithMobilePhoneNumber(const QString& number, bool)
{
    if (!number.isEmpty()) {
        // Must come before requestSubscribeState, which returns without a word unless this state
        // is 0.
        m_current->mobilePhoneNumberState = 0;
        setLocalNumber(number, m_current->mobilePhoneNumberEncrypted);
        m_current->mobilePhoneNumber = number;
        m_retryCount = 0;
        if (m_current->currentCarrier == MobilePhoneItem::CarrierNational) {
            requestSubscribeState();
        } else if (m_current->currentCarrier == MobilePhoneItem::CarrierRegional) {
            requestSubscribeState();
            showMobilePhoneUserLoginSuccessAlert();
        }
        return;
    }
    // One automatic retry: the first empty result raises the counter from 0 to 1 and asks again
    // after 0.1 seconds, and the second falls through to the ending without a number.
    if (m_retryCount < 1) {
        ++m_retryCount;
        platform::performAfterDelay(m_guard, 0.1, [this] { updateMobilePhoneNumber(); });
        return;
    }
    platform::mainthread::async(m_guard.ref(), [this] { finishUpdateCurrentCarrierNumberButNoResult(); });
}

// Chooses what to do once the lookup has given up. The national carrier tries the SMS page, then
// the cached number, then fails the waiting addresses; the regional one offers a retry or fails
// them.
void CarrierCooperationManager::finishUpdateCurrentCarrierNumberButNoResult()
{
    m_retryCount = 0;
    m_current->mobilePhoneNumberState = 1;
    const bool cached = !getLocalNumer().isEmpty();
    if (m_current->currentCarrier == MobilePhoneItem::CarrierNational) {
        // The SMS page opens only if a caller allowed it, and only if there is no cached number or
        // the caller refused the cache. The refresh stays open meanwhile and is resumed or closed
        // by the SMS notifications.
        if ((!cached || m_withoutCache) && m_getNumFromSms) {
            GrowlView::showMessage(u"用户状态获取失败，尝试短信验证"_s, true);
            openCUMGettingPhoneNoPage();
            return;
        }
        if (cached) {
            // Undoes the "no number" mark set above, since the cached number will serve and the
            // package state can then be requested.
            m_current->mobilePhoneNumberState = 0;
            requestSubscribeState();
            return;
        }
        failWaitingUrls(ReasonNoNumber);
        m_updating = false;
    } else if (m_current->currentCarrier == MobilePhoneItem::CarrierRegional) {
        if (shouldShowLoginFailedAlert()) {
            showLoginFaliedAlert();
        } else {
            m_updating = false;
            failWaitingUrls(ReasonNoNumber);
        }
    }
    postCheckPhoneSubscribeStateFinishUpdateNotifciaton();
}

bool CarrierCooperationManager::shouldShowLoginFailedAlert() const
{
    const int carrier = m_current->currentCarrier;
    // The number state is tested too, so finishUpdateCurrentCarrierNumberButNoResult must set it
    // to 1 before asking. Off the cellular network the user is not bothered with the alert.
    return (carrier == 1 || carrier == 2) && isCellular() && m_masterSwitch && m_current->mobilePhoneNumberState == 1;
}

// Takes the result of the SMS page. A payload with content rejoins the normal path through
// finishUpdateCurrentCarrierWithMobilePhoneNumber, and an empty one means that no number was
// obtained.
void CarrierCooperationManager::didGetCUMMobilePhoneNumberFromSms(const QVariantMap& payload)
{
    if (!payload.isEmpty()) {
        const QString number = payload.value(u"DecryptedPhoneNo"_s).toString();
        m_current->mobilePhoneNumberEncrypted = payload.value(u"EncryptedPhoneNo"_s).toString();
        setLocalNumber(number, m_current->mobilePhoneNumberEncrypted);
        m_current->mobilePhoneNumber = number;
        finishUpdateCurrentCarrierWithMobilePhoneNumber(number, false);
        return;
    }
    // When the cache was refused, the user chooses between another try and giving up. The waiting
    // addresses are kept until then, and cancelling fails them.
    if (m_withoutCache) {
        showRetryAlert([this] { cancelGetCUMMobilePhoneNumberFromSms(); }, [this] { openCUMGettingPhoneNoPage(); });
        return;
    }
    failWaitingUrls(ReasonNoNumber);
    postCheckPhoneSubscribeStateFinishUpdateNotifciaton();
}

void CarrierCooperationManager::cancelGetCUMMobilePhoneNumberFromSms()
{
    // A cached number remains usable although the user left the SMS page, so the record is marked
    // as having one again.
    if (!getLocalNumer().isEmpty())
        m_current->mobilePhoneNumberState = 0;
    failWaitingUrls(ReasonNoNumber);
    postCheckPhoneSubscribeStateFinishUpdateNotifciaton();
    closeCUMSubscribeViewController();
}

void CarrierCooperationManager::showRetryAlert(std::function<void()> onCancel, std::function<void()> onRetry)
{
    auto* alert = new M9AlertView(u"提示"_s, kRefreshRetryMessage);
    // Each handler keeps its own copy of the function, because the parameters are gone by the time
    // a button is pressed.
    alert->addCancelButtonWithTitle(u"取消"_s, [onCancel](int, const QString&) { onCancel(); });
    alert->addButtonWithTitle(u"重试"_s, [onRetry](int, const QString&) { onRetry(); });
    showAlert(alert);
}

// ------------------------------------------------------------ package state

void CarrierCooperationManager::requestSubscribeState()
{
    // Without a known number there is nothing to ask about. No notification is posted in this
    // case, so callers set the number state first.
    if (m_current->mobilePhoneNumberState != 0)
        return;
    switch (m_current->currentCarrier) {
    case MobilePhoneItem::CarrierNational:
        requestNationalSubscribeState();
        break;
    case MobilePhoneItem::CarrierRegional:
        requestRegionalSubscribeState();
        break;
    default:
        postCheckPhoneSubscribeStateFinishUpdateNotifciaton();
        break;
    }
}

// Asks for the national package state and stores a usable answer in the cache. A failed request
// and an answer lacking either expected field are handled alike, by the fallback below.
void CarrierCooperationManager::requestNationalSubscribeState()
{
    // Falls back on the cached state, or asks the user if the cache was refused. Both callbacks
    // hold a copy that outlives this call, so it captures nothing but the manager.
    const auto unknown = [this] {
        m_current->mobilePhoneSubscribeState = getLocalNumberSubscribe();
        if (m_withoutCache) {
            showRetryAlert(
                [this] {
                    finishUpdateSubscribeState();
                    closeCUMSubscribeViewController();
                },
                [this] { requestNationalSubscribeState(); });
            return;
        }
        finishUpdateSubscribeState();
    };
    auto item = makeItem();
    refreshAnswerTo(
        *item, m_guard,
        [this, unknown](const ResponseItemPtr& r) {
            const QVariantMap answer = r->responseDictionary();
            if (!answer.contains(u"play"_s) || !answer.contains(u"payresult"_s)) {
                unknown();
                return;
            }
            const CarrierSubscribeState cached = getLocalNumberSubscribe();
            const auto pay = CarrierSubscribeState(answer.value(u"payresult"_s).toInt());
            // "play" decides first: if false, the result is "not subscribed" whatever "payresult"
            // says. If true, a "payresult" that means subscribed is taken, and otherwise the
            // cached state is kept.
            CarrierSubscribeState state = CarrierSubscribeState::NotSubscribed;
            if (answer.value(u"play"_s).toBool())
                state = MobilePhoneItem::isSubscribed(pay) ? pay : cached;
            setLocalNumberSubscribe(state);
            m_current->mobilePhoneSubscribeState = state;
            finishUpdateSubscribeState();
        },
        [unknown](const ResponseItemPtr&) { unknown(); });
    CarrierNational::requestCUMMobileSubscirbeState(DataCenter::sharedCenter(), item);
}

// Unlike the national request this neither reads nor writes the cached state. A failure gives
// Unknown, and finishUpdateSubscribeState then fails the waiting addresses.
void CarrierCooperationManager::requestRegionalSubscribeState()
{
    auto item = makeItem();
    refreshAnswerTo(
        *item, m_guard,
        [this](const ResponseItemPtr& r) {
            m_current->mobilePhoneSubscribeState =
                CarrierSubscribeState(r->responseDictionary().value(u"payresult"_s).toInt());
            finishUpdateSubscribeState();
        },
        [this](const ResponseItemPtr&) {
            m_current->mobilePhoneSubscribeState = CarrierSubscribeState::Unknown;
            finishUpdateSubscribeState();
        });
    CarrierRegional::requestCUShangHaiMobileSubscirbeState(DataCenter::sharedCenter(), item);
}

void CarrierCooperationManager::requestSubscribeStateWithoutCache()
{
    if (!m_masterSwitch) {
        postCheckPhoneSubscribeStateFinishUpdateNotifciaton();
        return;
    }
    if (isCellular()) {
        // Both flags are set before startUpdating, which reads the first one. If a refresh is
        // already running, that call returns at once and the flags take effect on the running one.
        m_withoutCache = true;
        m_getNumFromSms = true;
        startUpdating();
        return;
    }
    if (m_current->hasNumber())
        requestSubscribeState();
    else
        finishUpdateSubscribeState();
}

// Last step of a refresh: keeps the record if it has a number, then converts, fails or offers a
// subscription for the waiting addresses according to the state, and finally posts the end.
void CarrierCooperationManager::finishUpdateSubscribeState()
{
    if (m_current->hasNumber()) {
        // Both pointers now share one record, so later changes to m_current also show through
        // m_lastLogined.
        m_lastLogined = m_current;
        m_current->saveAsLastLoginedMobilePhoneItem();
    }
    const CarrierSubscribeState state = m_current->mobilePhoneSubscribeState;
    if (MobilePhoneItem::isSubscribed(state)) {
        if (m_masterSwitch && m_showLoginWeakTip && isCellular()) {
            showTip(QString(), nationalPackageTip());
            // Cleared after use, so the tip does not reappear with each refresh.
            m_showLoginWeakTip = false;
        }
        // While a subscription request is under way the addresses stay in the list and are not
        // converted yet.
        if (!urlsShouldRequest().isEmpty() && !m_requestingSubscribe)
            convertWaitingUrls();
    } else if (state == CarrierSubscribeState::Unknown) {
        failWaitingUrls(ReasonNoPackageState);
    } else if (state == CarrierSubscribeState::NotSubscribed && shouldRequestSubscribe()) {
        requestSubscribe();
    }
    postCheckPhoneSubscribeStateFinishUpdateNotifciaton();
}

void CarrierCooperationManager::postCheckPhoneSubscribeStateFinishUpdateNotifciaton()
{
    // Both flags are cleared before the post, so an observer may start a new refresh from its
    // handler without being turned away as busy.
    m_updating = false;
    m_withoutCache = false;
    platform::NotificationCenter::defaultCenter().post(
        QString::fromUtf8(kNotificaitonMobilePhoneSubscribeStateUpdateFinsih), m_current.get());
}

// ------------------------------------------------------------ regional notices

void CarrierCooperationManager::showMobilePhoneUserLoginSuccessAlert()
{
    if (m_current->mobilePhoneNumberState != 0) {
        m_updating = false;
        return;
    }
    if (m_lastShowLoginAlertDate) {
        const qint64 since = platform::Scheduler::shared().currentDate().toSecsSinceEpoch()
                             - m_lastShowLoginAlertDate->toSecsSinceEpoch();
        // 86400 seconds are one day: a login an hour after the alert (3600) gives a brief message
        // instead of a second alert.
        if (since < 86400) {
            GrowlView::showMessage(u"您已登录上海联通专享客户端"_s, true);
            m_updating = false;
        }
        return;
    }
    showLoginSuccessAlert();
    m_lastShowLoginAlertDate = platform::Scheduler::shared().currentDate();
}

void CarrierCooperationManager::showLoginSuccessAlert()
{
    auto* alert = new M9AlertView(u"提示"_s, u"亲爱的用户,您已通过手机登陆Quma视频上海联通专享客户端。"_s);
    alert->addCancelButtonWithTitle(u"确定"_s, [this](int, const QString&) { m_updating = false; });
    showAlert(alert);
}

// Offers another try after a failed regional lookup. The waiting addresses are untouched while the
// alert is open and are failed if the user cancels.
void CarrierCooperationManager::showLoginFaliedAlert()
{
    auto* alert = new M9AlertView(u"提示"_s, u"亲爱的用户,上海联通免流量服务登陆失败，是否重试"_s);
    alert->addCancelButtonWithTitle(u"取消"_s, [this](int, const QString&) {
        m_updating = false;
        failWaitingUrls(ReasonNoNumber);
    });
    alert->addButtonWithTitle(u"重试"_s, [this](int, const QString&) {
        m_updating = false;
        // Enters at the number step, because the carrier is already known. The counter was reset
        // before the alert was shown, so this attempt has its own automatic retry.
        updateMobilePhoneNumber();
    });
    showAlert(alert);
}

void CarrierCooperationManager::showRequireCUSHAnd3GAlert()
{
    auto* alert = new M9AlertView(u"提示"_s, u"只有在3G网络下才能使用上海联通免流量服务"_s);
    alert->addCancelButtonWithTitle(u"确定"_s, [this](int, const QString&) { m_updating = false; });
    showAlert(alert);
}

/*
 * Builds the settings page as a grouped table whose rows carry switches, the push period, and the
 * clearing of the cache. Two switches write straight to ConfigurationCenter; the push switch and
 * the period go to the server first and are stored when a good answer arrives. A row shows a
 * spinner as long as its spinner pointer is set, so the handlers change that pointer first and
 * reload the row afterwards. Switches, spinners and the period button belong to the page and are
 * lent to cells inside throwaway holders, so a reload must take them out before the cell deletes
 * its accessory. The push switch and the period share one request id and one running flag, and the
 * period popover stays open while that flag is set.
 */
#include "Class/Controller/viewController/PersonalSettingViewController.h"

#include "Class/Utility/UnavailablePages.h"
#include "Class/Utility/userDefaultUtility.h"
#include "Class/View/CustomView/CustomLabel.h"
#include "modules/DataCenter/DataCenter/DataCenter+PushExtend.h"
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/LogCenter/LogCenter+PersonalCenter.h"
#include "modules/UserCenter/UserCenter/UserCenter.h"
#include "modules/Utility/Classes/GrowlView/GrowlView.h"
#include "modules/Utility/Classes/GrowlView/QVLoadingView.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/Scheduler.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

using namespace platform::ui;

namespace {
const QColor kSettingTextColour(99, 100, 104);
// The two alerts report to the same delegate method; these tags, carried as the alert's user info,
// tell it which question was answered.
const QString kSettingJumpToSetting = QStringLiteral("jumpToSetting");
const QString kSettingClearImageCache = QStringLiteral("clearImageCache");

// Gives an empty string when no user is signed in, so the push request can be filled in either
// way.
QString settingCurrentPassport()
{
    const UserInterfacePtr user = UserCenter::shareInstance().getCurrentUser();
    return user ? user->getModelPassport() : QString();
}
} // namespace

PersonalSettingViewController::PersonalSettingViewController() = default;

// Observers, delayed calls and data requests are dropped first, so that none of them reaches a
// page that is half gone. The shell was handed a bare pointer to the popover, so it is cleared
// before the popover is destroyed. The dismissal is not animated, as the popover object goes right
// after it.
PersonalSettingViewController::~PersonalSettingViewController()
{
    m_configurationObserver.reset();
    m_clearCacheObserver.reset();
    platform::cancelPreviousPerformRequests(this);
    DataCenter::sharedCenter().cancelDataRequest(RequestOwner(this));
    if (m_popTimeSettingVC) {
        platform::service<PersonalCenterShell>()->setCurrentPopover(nullptr);
        m_popTimeSettingVC->dismissPopoverAnimated(false);
    }
    m_popTimeSettingVC.reset();
    deleteLooseViews();
}

// A lent view can be without a parent between two reloads: while the push spinner is shown, for
// instance, the holder of the push switch sits in no cell. No parent would delete such a view, so
// the page does. A view that has a superview is left alone, as its parent deletes it.
void PersonalSettingViewController::deleteLooseViews()
{
    // Views the page lends to its cells go with the table; the others are deleted here.
    for (View* v : {static_cast<View*>(m_pushInd), static_cast<View*>(m_clearCacheInd), static_cast<View*>(m_pushTimeBt)})
        if (v && !v->superview())
            delete v;
    for (auto& [key, v] : *m_settingViewDict)
        if (v && !v->superview())
            delete v.data();
}

// Reads the stored hours, not those picked in an open period page, so the title changes once a new
// period has been saved.
QString PersonalSettingViewController::getPushTimeButtonTitle()
{
    auto& config = ConfigurationCenter::sharedCenter();
    return PushHourSelectionViewController::periodText(config.pushStartHour(), config.pushEndHour());
}

// The table is itself the page's view; 823 by 640 is the size of the page area in
// PersonalCenterViewController::kPageFrame.
void PersonalSettingViewController::loadView()
{
    auto* table = new TableView(Rect(0, 0, 823, 640), TableViewStyle::Grouped);
    m_tableView = table;
    setView(table);
}

void PersonalSettingViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    m_tableView->setDataSource(this, this);
    m_tableView->setDelegate(this, this);
    m_tableView->setBackgroundColor(Qt::transparent);
    m_tableView->setBackgroundView(nullptr);
    m_tableView->setOpaque(true);
    m_tableView->setSeparatorStyle(TableViewCellSeparatorStyle::SingleLine);
    m_tableView->setSeparatorColor(QColor(201, 201, 201));
    m_tableView->setAllowsSelection(true);

    const Image logo = Image::named(QStringLiteral("Default-Logo.png"));
    m_logoView = new ImageView(logo);
    // The logo lies above the first row, at a negative y, so it comes into sight when the table is
    // pulled down past its top. Its lower edge ends 10 points above the content: a logo 100 wide
    // and 40 high gets x (823 - 100) / 2 = 361.5 and y -50.
    m_logoView->setFrame(Rect((m_tableView->bounds().width() - logo.size().width) / 2, -10 - logo.size().height,
                              logo.size().width, logo.size().height));
    m_logoView->setUserInteractionEnabled(false);
    m_tableView->addSubview(m_logoView);

    // The switches are made in the off position; myViewWillAppear below gives them their stored
    // values. They are made once per loaded view and not per cell, so a switch keeps its position
    // when its row scrolls away or is reloaded.
    for (QPointer<CustomSwitch>* slot : {&m_skipVideoTitlesSwitch, &m_allowHugeFlowActionSwitch, &m_receivePushSwitch}) {
        CustomSwitch* sw = CustomSwitch::initWithOn(false);
        sw->setDelegate(this);
        *slot = sw;
    }
    myViewWillAppear();
    makePeriodButton();
}

void PersonalSettingViewController::makePeriodButton()
{
    // The row lays the button out at its right edge; its label reaches out
    // to the left of it, its text ending 16 points before the arrow.
    m_pushTimeBt = new Button(Rect(0, 0, 156, 36));
    m_pushTimeBt->setBackgroundColor(Qt::transparent);
    const Image arrow = Image::named(QStringLiteral("MyspaceSetting-Arrow.png"));
    auto* arrowView = new ImageView(arrow);
    arrowView->setFrame(Rect(136, 6, arrow.size().width, arrow.size().height));
    m_pushTimeBt->addSubview(arrowView);
    // The label spans x -120 to 120 in the button and is right aligned, which leaves 16 points
    // before the arrow at 136. The part left of 0 lies outside the button's bounds; a tap on the
    // row there opens the period page through didSelectRowAtIndexPath.
    m_timeLabel = new Label(Rect(-120, 0, 240, 36));
    m_timeLabel->setTextAlignment(TextAlignment::Right);
    m_timeLabel->setTextColor(kSettingTextColour);
    m_timeLabel->setFont(fonts::systemFont(18));
    m_timeLabel->setBackgroundColor(Qt::transparent);
    m_timeLabel->setUserInteractionEnabled(false);
    m_pushTimeBt->addSubview(m_timeLabel);
    m_pushTimeBt->addTarget(this, &PersonalSettingViewController::pushTimeSettingTapped, ControlEventTouchUpInside);
    setPeriodText();
}

void PersonalSettingViewController::viewDidUnload()
{
    ViewController::viewDidUnload();
    m_configurationObserver.reset();
    m_clearCacheObserver.reset();
    closePeriodPopover();
    // Has to come before the pointers are cleared below, because the period button is found
    // through m_pushTimeBt.
    deleteLooseViews();
    m_tableView = nullptr;
    m_logoView = nullptr;
    m_pushTimeBt = nullptr;
    m_timeLabel = nullptr;
}

// Brings the switches back in line with the stored configuration and then reloads, in that order,
// because the row count of section 1 depends on the push switch. The null checks let it be called
// while no view is loaded.
void PersonalSettingViewController::myViewWillAppear()
{
    auto& config = ConfigurationCenter::sharedCenter();
    if (m_skipVideoTitlesSwitch)
        m_skipVideoTitlesSwitch->setOn(config.shouldSkipHeadAndTail());
    if (m_allowHugeFlowActionSwitch)
        m_allowHugeFlowActionSwitch->setOn(config.shouldProcessHugeFlowActionWhenWiFiTo3G());
    if (m_receivePushSwitch)
        m_receivePushSwitch->setOn(config.wantReceivePush());
    if (m_tableView)
        m_tableView->reloadData();
}

void PersonalSettingViewController::setPeriodText()
{
    if (m_timeLabel)
        m_timeLabel->setText(getPushTimeButtonTitle());
}

// ------------------------------------------------------------ the table

int PersonalSettingViewController::numberOfSectionsInTableView(TableView*)
{
    return 3;
}

int PersonalSettingViewController::numberOfRowsInSection(TableView*, int section)
{
    switch (section) {
    case 0:
        return 2;
    case 1:
        // The period row exists while the push switch is on. The count follows the switch itself
        // and not the stored setting, so code that inserts or deletes that row must set the switch
        // first, or the table's edit and this answer disagree.
        return m_receivePushSwitch && m_receivePushSwitch->on() ? 2 : 1;
    default:
        return 1;
    }
}

// Tells the views the page keeps (spinners, period button, switch holders) from those made for one
// cell, which may be deleted with it.
bool PersonalSettingViewController::isPageView(View* view) const
{
    if (!view)
        return false;
    if (view == m_pushInd || view == m_clearCacheInd || view == m_pushTimeBt)
        return true;
    for (const auto& [key, v] : m_settingViewDict.get())
        if (v == view)
            return true;
    return false;
}

void PersonalSettingViewController::releaseAccessory(TableViewCell* cell)
{
    // The cell deletes its accessory; the page's own views are taken out of
    // the holder first.
    if (View* holder = cell->accessoryView()) {
        // Works on a copy of the list, since removeFromSuperview changes the holder's children
        // during the loop.
        const std::vector<View*> inside = holder->subviews();
        for (View* v : inside)
            if (isPageView(v))
                v->removeFromSuperview();
    }
    cell->setAccessoryView(nullptr);
}

// A holder of the view's size that the cell may own and delete.
static View* settingAccessoryHolder(View* content, const Size& size)
{
    auto* holder = new View(Rect(0, 0, size.width, size.height));
    holder->setBackgroundColor(Qt::transparent);
    // The view may still sit in the holder of another cell. Taking it out first leaves that holder
    // empty, so deleting it later does not take the view along.
    content->removeFromSuperview();
    holder->addSubview(content);
    return holder;
}

// Builds the holder for a switch once, under a key such as "1-0" for section 1, row 0, and lends
// the same one again on later calls. The switch starts at x 73 and is 75 wide, so it ends at 148
// of the 160 points; the height of 36 at y 4 centres it in 44.
View* PersonalSettingViewController::switchAccessory(int section, int row, CustomSwitch* sw)
{
    const QString key = QStringLiteral("%1-%2").arg(section).arg(row);
    QPointer<View>& slot = (*m_settingViewDict)[key];
    if (!slot) {
        slot = new View(Rect(0, 0, 160, 44));
        slot->setBackgroundColor(Qt::transparent);
        auto* inner = new View(Rect(73, 4, 102, 36));
        inner->setBackgroundColor(Qt::transparent);
        slot->addSubview(inner);
        sw->setFrame(Rect(0, 0, 75, 36));
        inner->addSubview(sw);
    }
    return settingAccessoryHolder(slot, Size(160, 44));
}

// The slot is passed by reference so that a new spinner is kept by the page. The row goes on
// showing it through reloads until the owner of the slot deletes it and sets the pointer to null.
View* PersonalSettingViewController::spinnerAccessory(QPointer<ImageView>& slot)
{
    if (!slot) {
        slot = ImageViewAdditions::activityIndicatorView();
        slot->startAnimating();
    }
    slot->setFrame(Rect(0, 0, 30, 30));
    return settingAccessoryHolder(slot, Size(30, 30));
}

// Made anew for each call and holding none of the page's own views, so the cell can delete it
// whole.
View* PersonalSettingViewController::arrowAccessory()
{
    auto* acc = new View(Rect(0, 0, 160, 44));
    acc->setBackgroundColor(Qt::transparent);
    const Image arrow = Image::named(QStringLiteral("MyspaceSetting-Arrow.png"));
    auto* arrowView = new ImageView(arrow);
    arrowView->setFrame(Rect(124, 10, arrow.size().width, arrow.size().height));
    acc->addSubview(arrowView);
    return acc;
}

TableViewCell* PersonalSettingViewController::cellForRowAtIndexPath(TableView* table, const IndexPath& indexPath)
{
    const QString identifier = QStringLiteral("CellIdentifier");
    // The rows share one identifier, so a cell taken from the queue may still carry the text and
    // accessory of a different row. Both are cleared before the new ones are set.
    TableViewCell* cell = table->dequeueReusableCellWithIdentifier(identifier);
    if (!cell) {
        cell = new TableViewCell(TableViewCellStyle::Default, identifier);
        cell->setBackgroundColor(QColor(235, 235, 236));
        cell->textLabel()->setBackgroundColor(Qt::transparent);
        cell->textLabel()->setTextColor(QColor(99, 100, 104));
        cell->textLabel()->setFont(fonts::systemFont(18));
        cell->setSelectionStyle(TableViewCellSelectionStyle::None);
    }
    cell->textLabel()->setText(QString());
    // Must come before a new accessory is made. When the push row changes to its spinner, this
    // takes the "1-0" switch holder out of the old accessory and keeps it alive; once m_pushInd is
    // null again, switchAccessory lends that same holder back.
    releaseAccessory(cell);
    QString title;
    View* accessory = nullptr;
    if (indexPath.section == 0 && indexPath.row == 0) {
        title = QStringLiteral("播放时跳过片头片尾");
        accessory = switchAccessory(0, 0, m_skipVideoTitlesSwitch);
    } else if (indexPath.section == 0 && indexPath.row == 1) {
        title = QStringLiteral("在3G/2G网络下允许播放/缓存/上传视频");
        accessory = switchAccessory(0, 1, m_allowHugeFlowActionSwitch);
    } else if (indexPath.section == 1 && indexPath.row == 0) {
        title = QStringLiteral("接收来自Quma视频的通知");
        accessory = m_pushInd ? spinnerAccessory(m_pushInd) : switchAccessory(1, 0, m_receivePushSwitch);
    } else if (indexPath.section == 1 && indexPath.row == 1) {
        title = QStringLiteral("通知时间段");
        // The button outlives its cells, so its text is read again from the stored hours when the
        // row is built.
        setPeriodText();
        accessory = settingAccessoryHolder(m_pushTimeBt, Size(156, 36));
    } else if (indexPath.section == 2) {
        title = QStringLiteral("清除应用缓存");
        accessory = m_clearCacheInd ? spinnerAccessory(m_clearCacheInd) : arrowAccessory();
    }
    cell->textLabel()->setText(title);
    cell->setAccessoryView(accessory);
    return cell;
}

double PersonalSettingViewController::heightForRowAtIndexPath(TableView*, const IndexPath&)
{
    return kRowHeight;
}

double PersonalSettingViewController::heightForHeaderInSection(TableView*, int section)
{
    return section == 0 ? 64 : 0;
}

double PersonalSettingViewController::heightForFooterInSection(TableView*, int section)
{
    return section == 0 || section == 1 ? 40 : 0;
}

View* PersonalSettingViewController::viewForHeaderInSection(TableView*, int)
{
    auto* clear = new View();
    clear->setBackgroundColor(Qt::transparent);
    return clear;
}

View* PersonalSettingViewController::viewForFooterInSection(TableView* table, int section)
{
    // Matches heightForFooterInSection, which gives 40 points to sections 0 and 1 and none to the
    // last.
    if (section != 0 && section != 1)
        return nullptr;
    auto* footer = new CustomLabel(Rect(0, 0, table->bounds().width(), 40));
    footer->setTextInsets(EdgeInsets(0, 54, 0, 54));
    footer->setTextColor(QColor(137, 138, 140));
    footer->setFont(fonts::systemFont(15));
    footer->setBackgroundColor(Qt::transparent);
    footer->setText(section == 0 ? QStringLiteral("在3G/2G网络下播放/离线缓存/上传视频,可能会产生流量费用")
                                 : QStringLiteral("请确认已在\"系统设置\" -> \"通知\"中开启Quma视频"));
    return footer;
}

// The switch rows do nothing here; they act through customSwitchChanged.
void PersonalSettingViewController::didSelectRowAtIndexPath(TableView*, const IndexPath& indexPath)
{
    if (indexPath.section == 1 && indexPath.row == 1)
        pushTimeSettingTapped();
    else if (indexPath.section == 2)
        showClearCacheAlert();
}

// ------------------------------------------------------------ switches

void PersonalSettingViewController::customSwitchChanged(CustomSwitch* sw)
{
    // The switch has already moved when this runs, so on() is the new wish. The sender is told
    // apart by pointer. The first two settings are stored at once, while the push switch hands
    // over to receivePushChanged, which waits for the server.
    auto& config = ConfigurationCenter::sharedCenter();
    const bool on = sw->on();
    if (sw == m_skipVideoTitlesSwitch) {
        LogCenterPersonalSetting::loggingSkipMovieHeadSettingWithSettingString(on ? QStringLiteral("跳过")
                                                                                  : QStringLiteral("不跳过"));
        config.setShouldSkipHeadAndTail(on);
    } else if (sw == m_allowHugeFlowActionSwitch) {
        config.setShouldAllowHugeFlowActionVia3G(on);
        // Done for both positions of the switch: having chosen here, on or off, also turns the
        // alert setting off.
        config.setShouldShowHugeFlowActionAlert(false);
        LogCenterPersonalSetting::loggingSettingHugeFlowActionVia3GWithSettingValue(on);
    } else if (sw == m_receivePushSwitch) {
        receivePushChanged(on);
    }
}

// Takes the position the user just chose and asks the server for it. Without a network the switch
// goes back and nothing is sent. Otherwise the row changes to a spinner until
// pushSwitchSettingSuccess or pushSwitchSettingFailed runs; the stored setting is not touched
// here.
void PersonalSettingViewController::receivePushChanged(bool wish)
{
    auto& config = ConfigurationCenter::sharedCenter();
    if (config.currentReachabilityStatus() == platform::NotReachable) {
        m_receivePushSwitch->setOn(!wish);
        GrowlView::showPageToast(kSettingFailed, this);
        return;
    }
    // Asks the table what it shows and not the switch, which the tap has already moved. When push
    // is being turned on, the switch says on but the period row is not there yet, so there is
    // nothing to delete.
    const bool periodRowShown = m_tableView && m_tableView->numberOfRowsInSection(1) > 1;
    // Off even when the wish is on: with the switch off, section 1 counts one row, which is what
    // the deletion below needs. The answer sets the final position.
    m_receivePushSwitch->setOn(false);
    m_receivePushSwitch->setUserInteractionEnabled(false);
    if (periodRowShown)
        m_tableView->deleteRowsAtIndexPaths({IndexPath::forRow(1, 1)}, TableViewRowAnimation::Fade);
    LogCenterPersonalSetting::loggingSettingEnableRemoteNotification(wish);
    if (!m_pushInd) {
        m_pushInd = ImageViewAdditions::activityIndicatorView();
        m_pushInd->startAnimating();
    }
    if (m_tableView)
        m_tableView->reloadRowsAtIndexPaths({IndexPath::forRow(0, 1)}, TableViewRowAnimation::None);
    // An earlier request must not answer into the state of the new one, so it is cancelled before
    // its id is overwritten.
    cancelPushRequest();

    auto item = PushRequestItem::requestItemWithOwner(RequestOwner(this));
    item->token = userDefaultUtility::getDeviceToken();
    item->passport = settingCurrentPassport();
    item->sandBox = false;
    item->beginTime = PushHourSelectionViewController::timeNumber(config.pushStartHour());
    item->endTime = PushHourSelectionViewController::timeNumber(config.pushEndHour());
    // The inverse of the wish. The request item comes back with the response, and settingDisables
    // reads this field to learn what had been asked, so the page keeps no copy of the wish.
    item->shouldDisable = !wish;
    // The weak pointer makes an answer that arrives after the page is deleted do nothing.
    QPointer<PersonalSettingViewController> self(this);
    item->setDelegateTarget(
        RequestOwner(this),
        [self](const ResponseItemPtr& r) { if (self) self->pushSwitchSettingSuccess(r); },
        [self](const ResponseItemPtr& r) { if (self) self->pushSwitchSettingFailed(r); });
    m_pushRequestRunning = true;
    m_pushConfigReuqestID = PushExtend::sendRemoteNotificationConfigurationWithRequestItem(DataCenter::sharedCenter(), item);
}

// An id of 0 means that no request is known, so calling this twice is harmless. Clearing the flag
// also lets closePeriodPopover work again.
void PersonalSettingViewController::cancelPushRequest()
{
    if (m_pushConfigReuqestID != 0)
        DataCenter::sharedCenter().cancelDataRequestWithRequestID(m_pushConfigReuqestID);
    m_pushConfigReuqestID = 0;
    m_pushRequestRunning = false;
}

// Run this before reloading the push row: cellForRowAtIndexPath picks the spinner over the switch
// as long as m_pushInd is set.
void PersonalSettingViewController::resetPushIndicator()
{
    if (m_pushInd) {
        m_pushInd->stopAnimating();
        m_pushInd->removeAndDelete();
        m_pushInd = nullptr;
    }
}

// The switch was locked when the request was sent and stays locked for another half second after
// the answer. Both answer handlers must call this, or the switch stays dead.
void PersonalSettingViewController::enableReceivePushSwitchLater()
{
    QPointer<PersonalSettingViewController> self(this);
    platform::performAfterDelay(this, 0.5, [self] {
        if (self && self->m_receivePushSwitch)
            self->m_receivePushSwitch->setUserInteractionEnabled(true);
    });
}

// A missing response, a request item of another type or an unset field counts as not disabling.
static bool settingDisables(const ResponseItemPtr& response)
{
    const auto* item = response ? dynamic_cast<const PushRequestItem*>(response->requestItem.get()) : nullptr;
    return item && item->shouldDisable.value_or(false);
}

void PersonalSettingViewController::pushSwitchSettingSuccess(const ResponseItemPtr& response)
{
    // A response can arrive here and still carry an error code; it then takes the failure path, so
    // nothing is stored.
    if (!response || response->returnCode != 0) {
        pushSwitchSettingFailed(response);
        return;
    }
    m_pushConfigReuqestID = 0;
    m_pushRequestRunning = false;
    const bool on = !settingDisables(response);
    // Set before the insertion below, because numberOfRowsInSection must already answer 2 when the
    // table adds the period row. Turning push off gives shouldDisable true, so on is false, no row
    // is added and the section stays at one.
    m_receivePushSwitch->setOn(on);
    ConfigurationCenter::sharedCenter().setWantReceivePush(on);
    resetPushIndicator();
    if (m_tableView) {
        if (on && m_tableView->numberOfRowsInSection(1) < 2)
            m_tableView->insertRowsAtIndexPaths({IndexPath::forRow(1, 1)}, TableViewRowAnimation::Fade);
        m_tableView->reloadRowsAtIndexPaths({IndexPath::forRow(0, 1)}, TableViewRowAnimation::None);
    }
    enableReceivePushSwitchLater();
}

void PersonalSettingViewController::pushSwitchSettingFailed(const ResponseItemPtr& response)
{
    m_pushConfigReuqestID = 0;
    m_pushRequestRunning = false;
    // Back to the state before the tap; the stored setting stays.
    m_receivePushSwitch->setOn(settingDisables(response));
    resetPushIndicator();
    enableReceivePushSwitchLater();
    // This code brings up the notification alert in place of the toast. The reload waits with it
    // for 0.3 seconds, so the spinner's row is rebuilt just before the alert shows.
    if (response && response->returnCode == -8) {
        QPointer<PersonalSettingViewController> self(this);
        platform::performAfterDelay(this, 0.3, [self] {
            if (!self)
                return;
            if (self->m_tableView)
                self->m_tableView->reloadData();
            self->showNotificationAlert();
        });
        return;
    }
    // The whole table is reloaded and not one row, since a switch that is back on also brings back
    // the period row, and section 1 grows from one row to two.
    if (m_tableView)
        m_tableView->reloadData();
    GrowlView::showPageToast(kSettingFailed, this);
}

// ------------------------------------------------------------ alerts

void PersonalSettingViewController::showNotificationAlert()
{
    CustomAlertViewController* alert = nullptr;
    if (Application::shared().canOpenURL(kNotificationSettingsURL))
        alert = new CustomAlertViewController(QStringLiteral("通知提醒"), platform::localizedString(QStringLiteral("Jump to setting")),
                                              this, QStringLiteral("取消"), QStringLiteral("设置"));
    else
        // Sending the user to settings that do not exist would leave him
        // nowhere: the alert says what is missing instead.
        alert = new CustomAlertViewController(QStringLiteral("通知提醒"), UnavailablePages::systemSettingsMissingText(),
                                              this, QStringLiteral("确定"), QString());
    alert->setDelegate(this, this);
    alert->setUserInfo(kSettingJumpToSetting);
    m_alert = alert;
    alert->showAlertView();
}

// Nothing is cleared here; the work starts in customAlertViewControllerClickedButtonAtIndex once
// the user confirms.
void PersonalSettingViewController::showClearCacheAlert()
{
    auto* alert = new CustomAlertViewController(QStringLiteral("清除应用缓存"),
                                                platform::localizedString(QStringLiteral("Clear image cache")), this,
                                                QStringLiteral("取消"), QStringLiteral("确定"));
    alert->setDelegate(this, this);
    alert->setUserInfo(kSettingClearImageCache);
    m_alert = alert;
    alert->showAlertView();
}

void PersonalSettingViewController::customAlertViewControllerClickedButtonAtIndex(CustomAlertViewController* alert,
                                                                                  int index)
{
    if (index != CustomAlertViewController::kConfirmButtonIndex)
        return;
    const QString info = alert->userInfo().toString();
    if (info == kSettingJumpToSetting) {
        // Opening can fail even though the address was checked when the alert was made, and the
        // alert without a settings button carries the same tag; the user is then told in words.
        if (!Application::shared().openURL(kNotificationSettingsURL))
            UnavailablePages::saySystemSettingsAreMissing();
        return;
    }
    if (info != kSettingClearImageCache)
        return;
    LogCenterPersonalSetting::loggingClearCacheData();
    if (!m_clearCacheInd) {
        m_clearCacheInd = ImageViewAdditions::activityIndicatorView();
        m_clearCacheInd->startAnimating();
    }
    if (m_tableView)
        m_tableView->reloadRowsAtIndexPaths({IndexPath::forRow(0, 2)}, TableViewRowAnimation::None);
    QPointer<PersonalSettingViewController> self(this);
    // Registered before clearCache is called, so that a notification posted during that call is
    // not missed.
    m_clearCacheObserver = platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromUtf8(kNotificationDidClearCache), nullptr, [self](const platform::Notification&) {
            if (self)
                self->didClearCache();
        });
    platform::service<PersonalCenterShell>()->clearCache();
}

// Ends the observation after one notification, then removes the spinner before the reload, so that
// the row gets its arrow back.
void PersonalSettingViewController::didClearCache()
{
    m_clearCacheObserver.reset();
    if (m_clearCacheInd) {
        m_clearCacheInd->stopAnimating();
        m_clearCacheInd->removeAndDelete();
        m_clearCacheInd = nullptr;
    }
    if (m_tableView)
        m_tableView->reloadRowsAtIndexPaths({IndexPath::forRow(0, 2)}, TableViewRowAnimation::None);
}

// ------------------------------------------------------------ the period page

void PersonalSettingViewController::pushTimeSettingTapped()
{
    // The period is registered for a device token. Without one there is nothing to send, so the
    // user sees the notification alert, the app asks to be registered, and the period page stays
    // closed.
    if (userDefaultUtility::getDeviceToken().isEmpty()) {
        showNotificationAlert();
        Application::shared().registerForRemoteNotificationTypes(RemoteNotificationTypeBadge | RemoteNotificationTypeSound
                                                                 | RemoteNotificationTypeAlert);
        return;
    }
    closePeriodPopover();
    auto* page = new PushHourSelectionViewController();
    page->setDelegate(this, this);
    page->view()->setFrame(Rect(0, 0, 320, 353));
    // (The kit's navigation controller lays its bar and page out by
    // resizing them with its view, so its view keeps resizing its subviews.)
    auto* nav = new NavigationController(page);
    // A second pointer to the page inside the popover, used to read the chosen hours. It is set to
    // null wherever the popover goes, and a null here means that the period page is closed.
    m_hourSelection = page;
    m_popTimeSettingVC = std::make_unique<PopoverController>(nav);
    m_popTimeSettingVC->setDelegate(this, this);
    m_popTimeSettingVC->setPopoverContentSize(Size(320, 353));
    const auto shell = platform::service<PersonalCenterShell>();
    // The shell gets a bare pointer while this page keeps ownership, so the shell must be cleared
    // whenever the popover goes.
    shell->setCurrentPopover(m_popTimeSettingVC.get());
    double y = 0;
    double offset = 0;
    if (m_tableView) {
        // The row's place is given in the table's content, so the scroll offset is taken off to
        // get where it stands on screen. A row at y 300 in a table scrolled by 50 gives 300 - 77 -
        // 50 = 173.
        y = m_tableView->rectForRowAtIndexPath(IndexPath::forRow(1, 1)).y();
        offset = m_tableView->contentOffset().y;
    }
    View* root = shell->rootView();
    // If the shell has no root view, the popover is presented in the page's window, and without a
    // window in the page's own view.
    if (!root)
        root = view()->window() ? static_cast<View*>(view()->window()) : view();
    m_popTimeSettingVC->presentPopoverFromRect(Rect(793, y - 77 - offset, 320, 360), root,
                                               PopoverArrowDirectionRight, true);
}

void PersonalSettingViewController::didClickDoneBt()
{
    if (!m_hourSelection)
        return;
    // The push switch and this page share one id and one flag, so a running request is dropped
    // before a new one takes its place.
    if (m_pushRequestRunning)
        cancelPushRequest();
    // Unlike the switch, which gets its answer through the item's delegate, the period is answered
    // by a notification. The observer is added before sending and is not added again if it is
    // still active from an earlier press.
    if (!m_configurationObserver.isActive()) {
        QPointer<PersonalSettingViewController> self(this);
        m_configurationObserver = platform::NotificationCenter::defaultCenter().addObserver(
            QString::fromUtf8(kNotificationDidGetRemoteNotificationConfiguration), nullptr,
            [self](const platform::Notification& note) {
                if (self)
                    self->didGetRemoteNotificationConfiguration(note);
            });
    }
    m_hourSelection->showIndView();
    // From here until the answer or a cancel, closePeriodPopover refuses to close the popover. The
    // hours are not stored yet.
    m_pushRequestRunning = true;
    m_pushConfigReuqestID = PushExtend::sendRemoteNotificationConfiguration(
        DataCenter::sharedCenter(), userDefaultUtility::getDeviceToken(),
        platform::service<PersonalCenterShell>()->passport(), false,
        PushHourSelectionViewController::timeNumber(m_hourSelection->startHour()),
        PushHourSelectionViewController::timeNumber(m_hourSelection->endHour()));
}

void PersonalSettingViewController::didGetRemoteNotificationConfiguration(const platform::Notification& note)
{
    const ResponseItemPtr response = responseItemFromUserInfo(note.userInfo);
    // Another part's registration answering meanwhile is not this page's answer.
    if (response && response->requestItem && m_pushConfigReuqestID != 0
        && response->requestItem->requestID != m_pushConfigReuqestID)
        return;
    if (m_hourSelection)
        m_hourSelection->hideIndView();
    stopObservingConfiguration();
    // The id and the flag are cleared before closePeriodPopover is called further down, which
    // would otherwise return without closing.
    m_pushConfigReuqestID = 0;
    m_pushRequestRunning = false;
    // On failure the stored hours stay as they were, and a period page that is still open remains
    // so with a hint, letting the user press again.
    if (!response || response->returnCode != 0) {
        if (m_hourSelection)
            m_hourSelection->showHintViewWithText(kSettingFailed);
    } else {
        auto& config = ConfigurationCenter::sharedCenter();
        if (m_hourSelection) {
            config.setPushStartHour(m_hourSelection->startHour());
            config.setPushEndHour(m_hourSelection->endHour());
        } else if (const auto* item = dynamic_cast<const PushRequestItem*>(response->requestItem.get())) {
            // The popover was closed by a tap outside: the answer still stores the period.
            config.setPushStartHour(QStringLiteral("%1:%2").arg(item->beginTime / 100).arg(item->beginTime % 100, 2, 10, QLatin1Char('0')));
            // The request carries the time as hour times 100 plus minutes. 2205 splits into 2205 /
            // 100 = 22 and 2205 % 100 = 5, and padding the minutes to two digits gives "22:05".
            // The hour is not padded, so 800 becomes "8:00".
            config.setPushEndHour(QStringLiteral("%1:%2").arg(item->endTime / 100).arg(item->endTime % 100, 2, 10, QLatin1Char('0')));
        }
        closePeriodPopover();
    }
    setPeriodText();
}

void PersonalSettingViewController::stopObservingConfiguration()
{
    m_configurationObserver.reset();
}

void PersonalSettingViewController::didClickCancelBt()
{
    // A running request is cancelled and its observer removed before the popover is closed, since
    // closePeriodPopover does nothing while the flag is set. The stored period is left as it was.
    if (m_pushRequestRunning) {
        if (m_hourSelection)
            m_hourSelection->hideIndView();
        stopObservingConfiguration();
        cancelPushRequest();
    }
    closePeriodPopover();
}

// Closes the popover from code. It does nothing when none is open or while a request runs, so
// callers that mean to close it must clear m_pushRequestRunning first.
void PersonalSettingViewController::closePeriodPopover()
{
    if (m_pushRequestRunning || !m_popTimeSettingVC)
        return;
    platform::service<PersonalCenterShell>()->setCurrentPopover(nullptr);
    m_popTimeSettingVC->dismissPopoverAnimated(true);
    m_popTimeSettingVC.reset();
    m_hourSelection = nullptr;
}

void PersonalSettingViewController::popoverControllerDidDismissPopover(PopoverController* popover)
{
    // By the time a late call arrives, the page may have opened another popover, which must not be
    // dropped here.
    if (popover != m_popTimeSettingVC.get())
        return;
    // The period page goes with the popover; a running request goes on and
    // its answer still stores the chosen period.
    std::unique_ptr<PopoverController> closing = std::move(m_popTimeSettingVC);
    m_hourSelection = nullptr;
    // The popover is still inside its own callback, so it cannot be deleted on the spot. Ownership
    // is released from the smart pointer, and deleteLater removes the object once control is back
    // in the event loop.
    QPointer<PopoverController> gone = closing.release();
    if (gone)
        gone->deleteLater();
    platform::performAfterDelay(this, 0, [] { platform::service<PersonalCenterShell>()->setCurrentPopover(nullptr); });
}

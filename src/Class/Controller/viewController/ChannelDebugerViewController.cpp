/*
 * Lays a debug screen over the running app, where a tester picks channels from a debug source,
 * publishes them to the channel manager, and reads or mails logs. Providers set from outside
 * supply the host controller, the passport and the log forms; the host is asked for once, when the
 * shared instance is built, so its provider has to be set before the first sharedInstance() call.
 * Tapped buttons toggle channels in the selection, which reaches the app only through
 * updateCustomChannelData(). Failed requests and captured console output both append to m_logText,
 * and the text view shows that buffer when one of the refresh methods copies it over. Appearing
 * starts the error observation, and disappearing ends it together with the capture.
 */
#include "Class/Controller/viewController/ChannelDebugerViewController.h"

#include "Class/Utility/userDefaultUtility.h"
#include "modules/DataCenter/DataCenter/DataCenter.h"
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/Utility/Classes/Additions/ViewAdditions.h"
#include "modules/Utility/Classes/QVDDLog.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Scheduler.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"

#include <QDir>
#include <QFile>

#include <mutex>

using namespace platform::ui;

namespace {
// The one screen lives for the process: it is not destroyed at exit, after
// the application's objects have gone.
ChannelDebugerViewController*& instanceSlot()
{
    static ChannelDebugerViewController* instance = nullptr;
    return instance;
}
std::mutex& instanceLock()
{
    static std::mutex lock;
    return lock;
}
std::function<ViewController*()>& rootProvider()
{
    static std::function<ViewController*()> provider;
    return provider;
}
std::function<QString()>& passportProvider()
{
    static std::function<QString()> provider;
    return provider;
}
std::function<void(ViewController*)>& logFormsPresenter()
{
    static std::function<void(ViewController*)> presenter;
    return presenter;
}
// Both grids share this column count. Rows are 57 points apart and 37 high, so two rows of debug
// buttons from 15 end at 109, above the selected grid's start at 155.
constexpr int kColumns = 6;
constexpr double kDebugGridTop = 15;
constexpr double kSelectedGridTop = 155;
} // namespace

ChannelDebugerViewController& ChannelDebugerViewController::sharedInstance()
{
    // The lock covers the whole construction, including the call to the root provider. The mutex
    // is not recursive, so that provider must not call sharedInstance() itself.
    std::lock_guard<std::mutex> lock(instanceLock());
    if (!instanceSlot())
        instanceSlot() = new ChannelDebugerViewController();
    return *instanceSlot();
}

// Clearing the slot after the delete makes the next sharedInstance() build a new screen and ask
// the root provider again. References obtained earlier are dangling from here on.
void ChannelDebugerViewController::releaseInstanceForTesting()
{
    std::lock_guard<std::mutex> lock(instanceLock());
    delete instanceSlot();
    instanceSlot() = nullptr;
}

void ChannelDebugerViewController::setRootControllerProvider(std::function<ViewController*()> provider)
{
    rootProvider() = std::move(provider);
}

// Read again each time a register URL is built, so it may be set or replaced at any moment; with
// none set the passport stays empty.
void ChannelDebugerViewController::setPassportProvider(std::function<QString()> provider)
{
    passportProvider() = std::move(provider);
}

void ChannelDebugerViewController::setLogFormsPresenter(std::function<void(ViewController*)> presenter)
{
    logFormsPresenter() = std::move(presenter);
}

ChannelDebugerViewController::ChannelDebugerViewController() : m_debuger(std::make_unique<ChannelDataDebuger>())
{
    // Asked for once: a provider set later does not change the host of an existing screen. Without
    // a host, showDeveloperViewController() does nothing.
    m_persentViewController = rootProvider() ? rootProvider()() : nullptr;
    m_isShowingNSLog = true;
}

ChannelDebugerViewController::~ChannelDebugerViewController()
{
    // The observer and the console capture both call back into this object, so they end before its
    // members go. The delayed step of a tip still waiting is cancelled for the same reason.
    m_errorObserver.reset();
    m_capture.stop();
    platform::cancelPreviousPerformRequests(this);
    if (isViewLoaded() && view()->superview())
        view()->removeFromSuperview();
}

void ChannelDebugerViewController::loadView()
{
    auto* root = new View(Rect(0, 0, 1024, 748));
    root->setBackgroundColor(QColor(40, 44, 52));
    auto* channelView = new View(Rect(0, 0, 1024, 300));
    root->addSubview(channelView);
    m_channelView = channelView;
    auto* topicView = new View(Rect(0, 300, 1024, 40));
    root->addSubview(topicView);
    m_topicView = topicView;
    m_logView = new TextView(Rect(15, 420, 700, 310));
    m_logView->setBackgroundColor(Qt::black);
    m_logView->setTextColor(QColor(180, 230, 180));
    m_logView->setFont(fonts::systemFont(12));
    root->addSubview(m_logView);

    struct Action { const char* title; std::function<void()> run; };
    // One entry per button, in display order; a new entry takes the next free place in the
    // two-column grid below. The error log entry rebuilds the buffer first and then shows it.
    const std::vector<Action> actions = {
        {"应用频道", [this] { updateCustomChannelData(); }},
        {"更新频道", [this] { updateOnLineData(); }},
        {"错误日志", [this] { reloadErrorLogs(); refreshLogView(); }},
        {"记录输出", [this] { startRecordNSLog(); }},
        {"停止记录", [this] { stopRecordNSLog(); }},
        {"显示输出", [this] { showNSLogResult(); }},
        {"发送日志", [this] { sendErrorLogToMail(); }},
        {"发送Token", [this] { sendDeviceTokenToMail(); }},
        {"播放日志", [this] { sendPlayingViaServerLogWithButton(nullptr); }},
        {"内存警告", [this] { simulateMemoryWarningAction(); }},
        {"统计日志", [this] { showLogForms(); }},
    };
    auto* closeButton = new Button(Rect(1024 - 100, 10, 80, 40));
    closeButton->setTitle(QStringLiteral("关闭"));
    closeButton->setBackgroundImage(Image::named("downloadBt_Bg.png"));
    closeButton->addTarget(this, [this](Control*, const Event*) { closeDeveloperViewController(); },
                           ControlEventTouchUpInside);
    root->addSubview(closeButton);
    for (size_t i = 0; i < actions.size(); ++i) {
        // Two columns 140 apart and rows 50 apart: entry 3 lands at x 870, y 470, and the
        // eleventh, entry 10, at x 730, y 670, ending at 710 within the 748-point page.
        auto* b = new Button(Rect(730 + (i % 2) * 140, 420 + (i / 2) * 50, 130, 40));
        b->setTitle(QString::fromUtf8(actions[i].title));
        b->setBackgroundImage(Image::named("downloadBt_Bg.png"));
        // Copied out because the actions vector is local and gone by the time a button is tapped.
        const auto run = actions[i].run;
        b->addTarget(this, [run](Control*, const Event*) { run(); }, ControlEventTouchUpInside);
        root->addSubview(b);
    }
    setView(root);
}

void ChannelDebugerViewController::viewDidLoad()
{
    createAllChannelButton();
}

void ChannelDebugerViewController::viewDidUnload()
{
    // The arrays, areas and the debug source go; a later load builds no
    // debug channel buttons.
    m_allChannelBt.clear();
    // Only the pointers are dropped here; the buttons belong to the view tree. The collected
    // m_logText is not touched and outlives the view.
    m_selectedChannelBt.clear();
    m_selectedChannelArray.clear();
    m_channelView = nullptr;
    m_topicView = nullptr;
    // With the source gone, createAllChannelButton(), addHomeBt() and didSelectedChannelBt()
    // return early.
    m_debuger.reset();
    m_logView = nullptr;
}

bool ChannelDebugerViewController::shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation) const
{
    return orientation == InterfaceOrientation::LandscapeLeft || orientation == InterfaceOrientation::LandscapeRight;
}

// The tag is the channel's index in the debug list and tells the tap handler which channel is
// meant; place is only the position in the grid. Place 7 with y0 at 15 gives column 1, row 1, so x
// 122 and y 72. A null channel gets an empty title.
Button* ChannelDebugerViewController::makeChannelButton(const ChannelItemPtr& channel, int tag, int place, double y0)
{
    auto* b = new Button(Rect(15 + 107 * (place % kColumns), y0 + 57 * (place / kColumns), 87, 37));
    b->setTitle(channel ? channel->channelName : QString());
    b->setTitleColor(Qt::white);
    b->titleLabel()->setFont(fonts::systemFont(15));
    b->setBackgroundImage(Image::named("downloadBt_Bg.png"));
    b->setTag(tag);
    b->addTarget(this, [this](Control* sender, const Event*) {
        didSelectedChannelBt(qobject_cast<Button*>(sender));
    }, ControlEventTouchUpInside);
    return b;
}

// Rebuilds the upper grid from the debug source, deleting earlier buttons first, then selects the
// first channel. Place and tag are the same number here, unlike in the selected grid.
void ChannelDebugerViewController::createAllChannelButton()
{
    for (Button* b : m_allChannelBt)
        b->removeAndDelete();
    m_allChannelBt.clear();
    if (!m_debuger || !m_channelView)
        return;
    const ChannelList list = m_debuger->channelList();
    for (int i = 0; i < list.size(); ++i) {
        Button* b = makeChannelButton(list[i], i, i, kDebugGridTop);
        m_channelView->addSubview(b);
        m_allChannelBt.push_back(b);
    }
    addHomeBt();
}

// addSelectedChannel() does not look for duplicates, so the selection should be empty when this
// runs.
void ChannelDebugerViewController::addHomeBt()
{
    if (m_debuger && !m_debuger->channelList().isEmpty())
        addSelectedChannel(m_debuger->channelList().first(), 0);
}

// Buttons of both grids arrive here, since makeChannelButton() wires them alike. Tapping channel 3
// in the upper grid adds it below; tapping either of its two buttons then takes it out again.
void ChannelDebugerViewController::didSelectedChannelBt(Button* button)
{
    if (!button || !m_debuger)
        return;
    const int t = button->tag();
    const ChannelList list = m_debuger->channelList();
    // The range check guards against a tag that no longer fits the list the source returns now.
    if (t == 0 || t < 0 || t >= list.size())
        return;  // the first channel always stays selected
    const ChannelItemPtr channel = list[t];
    if (m_selectedChannelArray.contains(channel))
        removeSelectedChannel(channel, t);
    else
        addSelectedChannel(channel, t);
}

void ChannelDebugerViewController::addSelectedChannel(const ChannelItemPtr& channel, int index)
{
    m_selectedChannelArray.append(channel);
    // The new button goes to the end of the selected grid, so its place is the current count,
    // while its tag keeps the debug index for removal.
    Button* b = makeChannelButton(channel, index, int(m_selectedChannelBt.size()), kSelectedGridTop);
    if (m_channelView)
        m_channelView->addSubview(b);
    m_selectedChannelBt.push_back(b);
}

void ChannelDebugerViewController::removeSelectedChannel(const ChannelItemPtr& channel, int index)
{
    m_selectedChannelArray.removeOne(channel);
    // Matched by tag rather than by position, because the order of selection differs from the
    // order of the debug list.
    for (auto it = m_selectedChannelBt.begin(); it != m_selectedChannelBt.end(); ++it)
        if ((*it)->tag() == index) {
            // The button may be the one tapped: it goes once the tap is over.
            (*it)->removeFromSuperview();
            (*it)->deleteLater();
            // Erasing invalidates the iterator, so the loop has to stop right after it.
            m_selectedChannelBt.erase(it);
            break;
        }
    resetSelectedBtFrame();
}

// Closes the gap a removal leaves by placing the remaining buttons by their new positions. With
// the second of four removed, the former third moves from x 229 to x 122. Tags stay as they are.
void ChannelDebugerViewController::resetSelectedBtFrame()
{
    for (size_t k = 0; k < m_selectedChannelBt.size(); ++k)
        m_selectedChannelBt[k]->setFrame(
            Rect(15 + 107 * (int(k) % kColumns), kSelectedGridTop + 57 * (int(k) / kColumns), 87, 37));
}

// Forgets the buttons without removing or deleting them; they stay in their superview, and
// m_selectedChannelArray is kept.
void ChannelDebugerViewController::resetBtArray()
{
    m_allChannelBt.clear();
    m_selectedChannelBt.clear();
}

void ChannelDebugerViewController::updateCustomChannelData()
{
    ChannelDataManager& manager = ChannelDataManager::sharedInstance();
    // The list is set before the notification goes out, so that observers reading it find the new
    // channels. They are in the order of selection, with the debug source's first channel in
    // front.
    manager.setChannelList(m_selectedChannelArray);
    manager.postChannelBasicInfoUpdateNotification();
    showSuccessSendMessage(QStringLiteral("发送成功"));
}

void ChannelDebugerViewController::updateOnLineData()
{
    ChannelDataManager::sharedInstance().updateChannelData();
}

void ChannelDebugerViewController::showDeveloperViewController()
{
    if (isViewLoaded() && view()->window())
        return;
    ViewController* host = m_persentViewController.data();
    if (!host)
        return;
    // A controller presented by the host covers it, so the screen goes onto that one instead. Only
    // one level is followed.
    if (ViewController* modal = host->presentedViewController())
        host = modal;
    View* v = view();
    v->setFrame(Rect(0, 20, 1024, 748));
    // The view is added by hand, so the appearance callbacks have to be driven by hand as well;
    // viewWillAppear() is what starts the error observation and fills the log.
    beginAppearanceTransition(true, false);
    host->view()->addSubview(v);
    endAppearanceTransition();
}

void ChannelDebugerViewController::closeDeveloperViewController()
{
    if (!isViewLoaded() || !view()->superview())
        return;
    // Mirrors the opening: the disappearance begins while the view is still in place, and
    // viewWillDisappear() ends the observation and the console capture.
    beginAppearanceTransition(false, false);
    view()->removeFromSuperview();
    endAppearanceTransition();
}

bool ChannelDebugerViewController::viewIsShowing()
{
    return (isViewLoaded() && view()->window()) || navigationController() || presentedViewController();
}

void ChannelDebugerViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    // Assigning replaces the previous observation, so appearing repeatedly does not leave several
    // behind. The handler writes to m_logText, not to the text view.
    m_errorObserver = platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(kNotificationGotErrorRequest), nullptr, [this](const platform::Notification& n) {
            // The object is the recorded answer; the Data center keeps it alive.
            const auto* item = static_cast<const ResponseItem*>(n.object);
            if (item)
                appendLog(item->toDebugString());
            scrollToButtom();
        });
    setupTextView();
}

void ChannelDebugerViewController::viewWillDisappear(bool animated)
{
    ViewController::viewWillDisappear(animated);
    // Every observation ends, the console reading with it.
    stopRecordNSLog();
}

void ChannelDebugerViewController::appendLog(const QString& text)
{
    // The two-argument arg() fills both places in one pass, so a "%1" or "%2" inside logged text
    // is left alone. Each entry follows a newline, so the buffer starts with an empty line.
    m_logText = QStringLiteral("%1\n%2").arg(m_logText, text);
}

void ChannelDebugerViewController::setupTextView()
{
    if (!m_logView)
        return;
    m_logView->setEditable(false);
    QString text;
    // Builds its own text from the data centre's recorded errors and leaves m_logText alone, so
    // the view may differ from the buffer until the next refresh.
    for (const ResponseItemPtr& item : DataCenter::sharedCenter().errorRequestArray())
        if (item)
            text = QStringLiteral("%1\n%2").arg(text, item->toDebugString());
    m_logView->setText(text);
    scrollToButtom();
}

void ChannelDebugerViewController::reloadErrorLogs()
{
    // The buffer is shared with the console capture, so recorded console output is dropped here
    // too.
    m_logText.clear();
    for (const ResponseItemPtr& item : DataCenter::sharedCenter().errorRequestArray())
        if (item)
            appendLog(item->toDebugString());
}

void ChannelDebugerViewController::refreshLogView()
{
    if (m_logView)
        m_logView->setText(m_logText);
    scrollToButtom();
}

// Shows the buffer without scrolling, unlike refreshLogView(), and lets later captured chunks
// update the view as they arrive.
void ChannelDebugerViewController::showNSLogResult()
{
    m_isShowingNSLog = true;
    if (m_logView)
        m_logView->setText(m_logText);
}

void ChannelDebugerViewController::scrollToButtom()
{
    if (!m_logView || m_logView->text().isEmpty())
        return;
    const double bottom = m_logView->contentSize().height - m_logView->bounds().size.height;
    // The offset is clamped for text shorter than the view: content 200 high in a 310-point view
    // would give -110 and becomes 0, while content 500 high gives 190.
    m_logView->setContentOffset(Point(0, std::max(0.0, bottom)));
}

void ChannelDebugerViewController::startRecordNSLog()
{
    // The callback holds this reference and checks it before touching any member, in case a chunk
    // is delivered after the screen has been destroyed.
    const platform::GuardRef alive = m_guard.ref();
    m_capture.start([this, alive](const QByteArray& chunk) {
        if (!alive.alive())
            return;
        appendLog(QString::fromUtf8(chunk));
        if (m_isShowingNSLog && m_logView) {
            m_logView->setText(m_logText);
            scrollToButtom();
        }
    });
}

// The stop button comes here as well, so failed requests are not appended again until the view
// next appears.
void ChannelDebugerViewController::stopRecordNSLog()
{
    // Every observation ends, and the console leads where it did before.
    m_errorObserver.reset();
    m_capture.stop();
}

void ChannelDebugerViewController::stopService()
{
    stopRecordNSLog();
}

void ChannelDebugerViewController::showLogForms()
{
    // The presenter receives this controller as its argument; with none set, the button does
    // nothing.
    if (logFormsPresenter())
        logFormsPresenter()(this);
}

void ChannelDebugerViewController::simulateMemoryWarningAction()
{
    showSuccessSendMessage(QStringLiteral("模拟成功"));
}

// Shows a tip for one second, fades it over half a second and deletes it. On a 1024 by 748 page
// the tip sits at x 412, y 274.
void ChannelDebugerViewController::showSuccessSendMessage(const QString& text)
{
    View* root = view();
    const Size s = root->bounds().size;
    auto* tip = new Label(Rect(s.width / 2 - 100, s.height / 2 - 100, 180, 130));
    tip->setText(text);
    tip->setTextColor(Qt::white);
    tip->setTextAlignment(TextAlignment::Center);
    tip->setBackgroundColor(QColor(0, 0, 0, 180));
    tip->setCornerRadius(8);
    root->addSubview(tip);
    // The tip belongs to the page and can be deleted along with it before the delay or the fade
    // ends, so each step checks the guarded pointer first.
    QPointer<Label> guarded(tip);
    platform::performAfterDelay(this, 1.0, [guarded] {
        if (!guarded)
            return;
        View::animate(0.5, 0, AnimationOptionCurveEaseIn, [guarded] {
            if (guarded)
                guarded->setAlpha(0);
        }, [guarded](bool) {
            if (guarded)
                guarded->removeAndDelete();
        });
    });
}

// Strips the brackets and spaces of a printed token: "<ab12 cd34>" becomes "ab12cd34". The
// argument itself is unchanged.
QString ChannelDebugerViewController::cleanDeviceToken(const QString& token)
{
    QString out = token;
    out.remove(QLatin1Char('>')).remove(QLatin1Char('<')).remove(QLatin1Char(' '));
    return out;
}

QString ChannelDebugerViewController::deviceTokenRegisterURL(const QString& token) const
{
    ConfigurationCenter& config = ConfigurationCenter::sharedCenter();
    const QString passport = passportProvider() ? passportProvider()() : QString();
    return QStringLiteral("%1/mobile_user/push/uploadtoken.json?passport=%2&uid=%3&devicetoken=%4&devicekind=%5"
                          "&starttime=%6&endtime=%7&denymsg=%8&api_key=%9&poid=%10&plat=%11&sver=%12"
                          "&sysver=%13&partner=%14")
        .arg(config.openAPIUrlBase(), passport, config.userID(), token)
        .arg(1)
        .arg(0)
        .arg(2400)
        .arg(config.wantReceivePush() ? 0 : 1)
        .arg(config.getOpenApiKey(), config.poid(), config.plat(), config.appVersion(), config.systemVersion(),
             config.partnerID());
}

void ChannelDebugerViewController::sendDeviceTokenToMail()
{
    // Cleaned once, so that the token in the mail text and the one in the register URL are the
    // same.
    const QString token = cleanDeviceToken(userDefaultUtility::getDeviceToken());
    const auto& facts = platform::Device::current().facts();
    const QString subject = QStringLiteral("DeviceToken - %1 (%2)").arg(facts.deviceName, facts.model);
    const QString body = QStringLiteral("Device Token:<br />%1<br /><br />Register URL:<br />%2<br /><br />")
                             .arg(token, deviceTokenRegisterURL(token));
    ControllerAdditions::sendMailToRecipients({QString()}, subject, body, this);
}

void ChannelDebugerViewController::sendErrorLogToMail()
{
    const auto& facts = platform::Device::current().facts();
    const QString subject = QStringLiteral("Error Log - %1 (%2)").arg(facts.deviceName, facts.model);
    // Mails what the text view shows at this moment, not m_logText, so the choice of log made
    // before sending decides the content; without a view the log part is empty.
    const QString body = QStringLiteral("Error Log:<br />%1<br /><br />").arg(m_logView ? m_logView->text() : QString());
    ControllerAdditions::sendMailToRecipients({QString::fromLatin1(kDeveloperMailbox)}, subject, body, this);
}

// Reads each log file whole into memory, in the logger's order. Files that cannot be opened are
// skipped, and without a file logger the list is empty.
QList<ChannelDebugerViewController::LogFileAttachment> ChannelDebugerViewController::playingLogAttachments()
{
    QList<LogFileAttachment> attachments;
    const auto logger = QVDDLog::sharedInstance().fileLogger();
    if (!logger)
        return attachments;
    const QDir folder(logger->logsDirectory());
    for (const QString& name : logger->sortedLogFileNames()) {
        QFile file(folder.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            attachments.append({file.readAll(), QStringLiteral("text/plain"), name});
    }
    return attachments;
}

void ChannelDebugerViewController::sendPlayingViaServerLogWithButton(Button* button)
{
    Q_UNUSED(button);
    // A mail composer would be given playingLogAttachments(); this platform
    // has none to attach files to, and the mail address it opens carries
    // only the text.
    ControllerAdditions::sendMailToRecipients(
        {QString::fromLatin1(kTeamMailboxes[0]), QString::fromLatin1(kTeamMailboxes[1])},
        QStringLiteral("播放体验优化日志收集"), QStringLiteral("遇到问题？描述：<br />当然没问题也可以发 ;)<br /><br />"),
        this);
}

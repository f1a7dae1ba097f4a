#pragma once
// A developer screen laid over the running client: put together the channel
// list of the tab bar from the debug channel list, refresh channel data,
// read failed requests and the process's console output in a log view, mail
// that log or the push token with its registration address, and trigger a
// simulated memory warning. Nothing in the client opens it; a host reaches
// it through sharedInstance() and showDeveloperViewController(). Main thread.
#include "Class/Controller/viewController/ConsoleCapture.h"
#include "modules/DataCenter/DataCenter/SupportItems/ChannelItem.h"
#include "modules/DataCenter/DataManager/ChannelDataManager.h"
#include "platform/foundation/Guard.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewController.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class ChannelDebugerViewController : public platform::ui::ViewController {
    Q_OBJECT
public:
    static ChannelDebugerViewController& sharedInstance();
    static void releaseInstanceForTesting();
    // Services of the application delegate: the root tab bar controller and
    // the logged-in passport.
    static void setRootControllerProvider(std::function<platform::ui::ViewController*()> provider);
    static void setPassportProvider(std::function<QString()> provider);
    // The statistics log collector's view of its items, shown over a container.
    static void setLogFormsPresenter(std::function<void(platform::ui::ViewController* container)> presenter);
    // The developer and team mailboxes.
    static constexpr const char* kDeveloperMailbox = "developer@localhost";
    static constexpr const char* kTeamMailboxes[2] = {"player-team@localhost", "client-team@localhost"};

    ~ChannelDebugerViewController() override;

    void showDeveloperViewController();
    void closeDeveloperViewController();
    bool viewIsShowing();

    // Controls of the screen.
    void didSelectedChannelBt(platform::ui::Button* button);
    void updateOnLineData();
    void updateCustomChannelData();
    void updateCustomeHomePageTopicData() {}
    void showLogForms();
    void simulateMemoryWarningAction();
    void sendDeviceTokenToMail();
    void sendErrorLogToMail();
    // The player-log mail to the team, with the diagnostic log's files.
    void sendPlayingViaServerLogWithButton(platform::ui::Button* button);
    // What that mail attaches: each file of the diagnostic log's file
    // logger, in the order it lists them, as plain text under its name
    // (none while no file logger is set).
    struct LogFileAttachment {
        QByteArray data;
        QString mimeType;
        QString fileName;
    };
    static QList<LogFileAttachment> playingLogAttachments();
    void reloadErrorLogs();
    void refreshLogView();
    void showNSLogResult();
    void startRecordNSLog();
    void stopRecordNSLog();
    void startService() {}
    void stopService();

    // State, readable by hosts and tests.
    const ChannelList& selectedChannelArray() const { return m_selectedChannelArray; }
    const std::vector<platform::ui::Button*>& allChannelBt() const { return m_allChannelBt; }
    const std::vector<platform::ui::Button*>& selectedChannelBt() const { return m_selectedChannelBt; }
    QString logText() const { return m_logText; }
    platform::ui::TextView* logView() const { return m_logView; }
    bool isShowingNSLog() const { return m_isShowingNSLog; }
    bool isRecordingNSLog() const { return m_capture.isCapturing(); }
    // The token without "<", ">" and blanks, and its registration address.
    static QString cleanDeviceToken(const QString& token);
    QString deviceTokenRegisterURL(const QString& token) const;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidUnload() override;
    bool shouldAutorotateToInterfaceOrientation(platform::ui::InterfaceOrientation orientation) const override;

private:
    ChannelDebugerViewController();
    void createAllChannelButton();
    void addHomeBt();
    platform::ui::Button* makeChannelButton(const ChannelItemPtr& channel, int tag, int place, double y0);
    void addSelectedChannel(const ChannelItemPtr& channel, int index);
    void removeSelectedChannel(const ChannelItemPtr& channel, int index);
    void resetSelectedBtFrame();
    void resetBtArray();
    void setupTextView();
    void appendLog(const QString& text);
    void scrollToButtom();
    void showSuccessSendMessage(const QString& text);

    std::unique_ptr<ChannelDataDebuger> m_debuger;
    std::vector<platform::ui::Button*> m_allChannelBt;
    ChannelList m_selectedChannelArray;
    std::vector<platform::ui::Button*> m_selectedChannelBt;
    QPointer<platform::ui::View> m_channelView;
    QPointer<platform::ui::View> m_topicView;
    QPointer<platform::ui::ViewController> m_persentViewController;
    platform::ui::TextView* m_logView = nullptr;
    QString m_logText;
    bool m_isShowingNSLog = true;
    platform::ObserverToken m_errorObserver;
    ConsoleCapture m_capture;
    platform::Guard m_guard;
};

/*
 * Gathers the roles of a wireless share in one view-controller class: it is the screen, the source
 * and delegate of its table, the receiver of session events and the handler of alert answers.
 * Taps, row requests, peer events and answers therefore meet on one object and share its fields,
 * such as the peers found, the chosen videos and the progress values. A number given at
 * construction picks the screen, and setters let a peer and a video list be handed over from
 * outside. Closing the panel sits behind a small replaceable host class.
 */
#pragma once
// The wireless share's screens, five kinds of one screen shown one after
// the other in a panel of their own (WirelessShareNavigationBar) over the
// application: on the sending tablet the introduction (0), the nearby
// tablets (1), the choice of videos (2) and the transfer (4); on the
// receiving tablet the waiting screen (3) and the transfer (4). The screen
// on top is the session controller's delegate while it is shown; whoever
// shows or replaces a screen calls myViewWillAppear / myViewWillDisappear.
// Main thread only.
#include "Class/Controller/viewController/CustomAlertViewController.h"
#include "modules/WirelessShare/WirelessShare/WirelessShareController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

#include <QMap>
#include <QPointer>
#include <QStringList>
#include <QVariantList>

#include <vector>

namespace platform::ui {
class ActivityIndicatorView;
class Button;
class ImageView;
class Label;
}

// Takes a finished share's panel and the dimming mask below it off the
// screen and lets go of both. The default removes the panel only; the
// client installs the download page's, which owns both.
class WirelessSharePanelHost {
public:
    virtual ~WirelessSharePanelHost() = default;
    // Has a base version, so a subclass may leave it out; an override replaces the base steps
    // entirely unless it calls them itself.
    virtual void closeSharePanel(platform::ui::ViewController* navigator);
};

// The panel: a navigation controller whose bar never shows.
class WirelessShareNavigationBar : public platform::ui::NavigationController {
    Q_OBJECT
public:
    explicit WirelessShareNavigationBar(platform::ui::ViewController* root);
    void loadView() override;
};

// ViewController stays first in the base list because moc needs the QObject side there; the other
// four bases deliver callbacks, answered by the overrides below.
class WirelessShareViewController : public platform::ui::ViewController,
                                    public platform::ui::TableViewDataSource,
                                    public platform::ui::TableViewDelegate,
                                    public WirelessShareControllerDelegate,
                                    public CustomAlertViewControllerDelegate {
    Q_OBJECT
public:
    // The constructor takes a plain int, so these numbers are part of the interface: passing 2
    // asks for the video selection. Renumbering them would change what such a call opens.
    enum Kind { Intro = 0, PeerSelection = 1, VideoSelection = 2, Waiting = 3, Transfer = 4 };

    // Talks to `controller`, or to the client's one when none is given.
    explicit WirelessShareViewController(int type, WirelessShareController* controller = nullptr);
    ~WirelessShareViewController() override;

    int type() const { return m_type; }
    void loadView() override;
    // Neither this nor its counterpart is an override, unlike loadView, so the calls have to be
    // made explicitly and in pairs when one screen gives way to another.
    void myViewWillAppear();
    void myViewWillDisappear();

    // ------------------------------------------------------------ actions
    void cancel();
    void dismissIntro();
    void skipIntro();
    void shareSelectedVideo();
    void selectOneVideo(int index);

    // ------------------------------------------------------------ state
    QString connectedPeer() const { return m_connectedPeer; }
    // The setters here only store their value and touch no widget. A value set after the screen is
    // built stays invisible until something redraws it.
    void setConnectedPeer(const QString& peer) { m_connectedPeer = peer; }
    QVariantList selectedVideoArray() const { return m_selectedVideoArray; }
    void setSelectedVideoArray(const QVariantList& videos) { m_selectedVideoArray = videos; }
    bool isServer() const { return m_isServer; }
    void setIsServer(bool server) { m_isServer = server; }
    QStringList suggestionDirArray() const { return m_suggestionDirArray; }
    void setSuggestionDirArray(const QStringList& dirs) { m_suggestionDirArray = dirs; }
    int transferIndex() const { return m_transferIndex; }
    // Returns a reference into the screen, not a copy: it follows later peer events and dies with
    // the screen. Copy the list before looping over it if the loop can change the peers.
    const QStringList& availablePeers() const { return m_availablePeers; }
    QString selectedPeer() const { return m_selectedPeer; }
    QString currentlySelectedPeer() const { return m_currentlySelectedPeer; }
    bool isConnecting() const { return m_isConnecting; }
    const QVariantList& availableDownloadList() const { return m_availableDownloadList; }
    const QList<int>& selectedVideoIndexList() const { return m_selectedVideoIndexList; }
    CustomAlertViewController* currentAlertViewController() const { return m_currentAlert.data(); }
    // Static, like inOneSession, so it can be asked without a screen at hand and its answer cannot
    // come from one screen's fields.
    static bool isCanceled();
    static bool inOneSession();

    // This and the other widget getters give null until the widget is created and again once it is
    // destroyed, so test the result before using it.
    platform::ui::Button* leftBtn() const { return m_leftBtn.data(); }
    platform::ui::Button* rightBtn() const { return m_rightBtn.data(); }
    platform::ui::Button* shareButton() const { return m_shareButton.data(); }
    platform::ui::TableView* tableView() const { return m_tableView.data(); }
    platform::ui::Label* remindLabel() const { return m_remindLabel.data(); }

    // A peer the controller no longer has connected is handled as gone.
    void isPeerAlreadyConnected(const QString& peer);
    bool shouldAutorotateToInterfaceOrientation(platform::ui::InterfaceOrientation orientation) const override;

    void addRemindLabelWithInfo(const QString& text);
    void removeRemindLabelWithInfo();
    void hardDiskSpaceAlertForWireless();

    // ------------------------------------------------------------ table
    int numberOfRowsInSection(platform::ui::TableView* table, int section) override;
    // The row count, cells and heights must describe the same list for the current type; a count
    // larger than that list would ask for a row past its end.
    platform::ui::TableViewCell* cellForRowAtIndexPath(platform::ui::TableView* table,
                                                       const platform::ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(platform::ui::TableView* table, const platform::ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(platform::ui::TableView* table, const platform::ui::IndexPath& indexPath) override;

    // ------------------------------------------------------------ controller
    void newPeerFound(const QString& peer) override;
    void onePeerDidBecomeUnavailable(const QString& peer) override;
    // Failure arrives here too, so look at successful before treating the peer as connected.
    void didConnectToPeer(const QString& peer, bool successful, int error) override;
    void didGetRemoteDownloadList(const QVariantList& list, bool successful, const QString& peer) override;
    void willBeginDataTransferToPeer(const QString& peer, const QString& videoKey) override;
    // Both counts are integers, so a fraction needs a conversion to double first: 50 / 200 is 0 as
    // integers but 0.25 as doubles. A total of 0 must not be divided by.
    void didSendBytes(quint64 bytes, quint64 total, const QString& peer, const QString& videoKey) override;
    // The list comes in by non-const reference, so changes made here reach the caller's own list,
    // beside the bool result.
    bool connectedPeers(QStringList& peers) override;
    void didGetSharedVideoInfo(const QVariantList& entries, const QString& peer) override;
    void didReceiveBytes(quint64 bytes, quint64 total, const QString& peer, const QString& videoKey) override;
    void didGetImage(const QImage& image, const QString& pictureName) override;
    void connectionWasCancelledByPeer(const QString& peer) override;
    void didDisconnectWithOnePeer(const QString& peer) override;
    void didCancelShareWithPeerID(const QString& peer) override;
    void didFinishOneTransferSessionWithPeer(const QString& peer) override;
    void localSpaceNotEnoughForPeer(const QString& peer) override;

    // The index tells only which button was pressed; which question it answers has to be worked
    // out from the alert passed along.
    void customAlertViewControllerClickedButtonAtIndex(CustomAlertViewController* alert, int index) override;

private:
    // Hands out a reference, so callers need no null test; go through it rather than m_controller,
    // which may be null.
    WirelessShareController& controller() const;
    // Each of the five kinds has a builder, and all but the introduction also have an update
    // method for refreshing what was built. A new kind needs its own builder.
    void buildIntroUI();
    void buildPeerSelectionUI();
    void buildVideoSelectionUI();
    void buildWaitingVideoSelectionUI();
    void buildTransferUI();
    void updatePeerSelectionUI();
    void updateVideoSelectionUI();
    void updateWaitingVideoSelectionUI();
    void updateTransferUI();
    void clearState();
    void pushScreen(WirelessShareViewController* next);
    platform::ui::Label* addSubtitle(const QString& text);
    platform::ui::TableView* addTable(const platform::ui::Rect& frame, double rowHeight);
    platform::ui::TableViewCell* peerCell(platform::ui::TableView* table, int row);
    platform::ui::TableViewCell* tileCell(platform::ui::TableView* table, int row);
    QVariantList tileEntries() const;
    QString tilePicture(const QVariantMap& entry) const;
    void showAlert(const QString& title, const QString& message, const QString& cancelTitle,
                   const QString& otherTitle, const QString& tag, bool alwaysTag = false);
    void closePanel(bool tellOthers);
    void enterBackground();
    void handlePeerGone(const QString& peer);

    int m_type;
    // A raw pointer that does not turn null when its target is destroyed, so a controller passed
    // in must outlive the screen.
    WirelessShareController* m_controller = nullptr;
    // A QMap is sorted by key and has no row positions; the string list after it keeps its order
    // and can be indexed by row.
    QMap<QString, QString> m_availablePeerDictionary;
    QStringList m_availablePeers;
    QString m_selectedPeer;
    QString m_currentlySelectedPeer;
    bool m_isConnecting = false;
    QVariantList m_availableDownloadList;
    QList<int> m_selectedVideoIndexList;
    QStringList m_suggestionDirArray;
    // List positions start at 0, so -1 points at no entry; check for it before using this as an
    // index.
    int m_transferIndex = -1;
    QVariantList m_selectedVideoArray;
    // Reading a missing key with value() gives 0.0, so an entry without progress needs no
    // placeholder.
    QMap<int, double> m_progress;
    QString m_connectedPeer;
    bool m_isServer = false;
    bool m_attached = false;
    // The QPointers from here on do not own their objects and become null when those are
    // destroyed, so a late callback can detect a widget that is gone.
    QPointer<CustomAlertViewController> m_currentAlert;
    QPointer<platform::ui::Button> m_leftBtn;
    QPointer<platform::ui::Button> m_rightBtn;
    QPointer<platform::ui::Button> m_shareButton;
    QPointer<platform::ui::Button> m_tickBox;
    QPointer<platform::ui::TableView> m_tableView;
    QPointer<platform::ui::Label> m_subtitleLabel;
    QPointer<platform::ui::Label> m_remindLabel;
    QPointer<platform::ui::ActivityIndicatorView> m_spinner;
    std::vector<platform::ObserverToken> m_observers;
};

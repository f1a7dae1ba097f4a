#pragma once
// Stand-ins for the neighbours of the tablet player: the ones that later
// parts of the client build (application shell, user centre requests,
// advert system), and a plain control panel and navigation bar that keep
// these screen tests apart from the real ones (TabletPlayerPluggedTest runs
// the screen with those). Each keeps only what the tests look at. The advert player is real
// where it matters: it plays a short local clip through the movie player.
#include "Class/VideoPlayer/QMPlayerTabletNeighbours.h"
#include "Class/VideoPlayer/QMVideoPlayerViewController_iPad.h"
#include "modules/VideoPlayer/QMPlayerCovers.h"
#include "platform/foundation/MainThread.h"
#include "platform/media/MoviePlayer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "support/MediaClips.h"

#include <QPointer>
#include <QStringList>

namespace tablet_test {

// The shell: a root page standing for the tab bar controller; the login
// overlay is written down and a plain view stands for it, laid over the
// screen as the application's is (the test posts its removal itself).
class FakeShell : public QMPlayerAppShell {
public:
    platform::ui::ViewController* tabBarController() const override { return tabs; }
    void dismissCurrentPopover() override { ++popoverDismissals; }
    void showLoginViewWithController(platform::ui::ViewController* controller, platform::ui::View* view,
                                     const QString&) override
    {
        logins << QStringLiteral("%1 %2").arg(controller ? "controller" : "none", view ? "view" : "none");
        if (!view)
            return;
        QPointer<platform::ui::View> board = new platform::ui::View(view->bounds());
        view->addSubview(board);
        platform::service<QMPlayerCovers>()->cover(board);
        m_boardGone = platform::NotificationCenter::defaultCenter().addObserver(
            QString::fromLatin1(kLoginViewDidRemoveUI), nullptr, [board](const platform::Notification&) {
                platform::service<QMPlayerCovers>()->lift(board);
                if (board)
                    board->removeAndDelete();
            });
    }
    void presentWebPage(const QString& address) override { webPages << address; }

    platform::ui::ViewController* tabs = nullptr;
    QStringList logins;
    QStringList webPages;
    int popoverDismissals = 0;

private:
    platform::ObserverToken m_boardGone;
};

// The advert's click-through page: a plain view stands for the web page (the
// web engine stays out of these suites' processes; AdvertWebPoster tests it).
class PlainWebPoster : public ASAdvertWebPosterView {
public:
    explicit PlainWebPoster(const platform::ui::Rect& frame) : m_view(new platform::ui::View(frame)) {}
    platform::ui::View* view() override { return m_view.data(); }
    bool loadAdvertPoster(const QString& address) override { return !address.isEmpty(); }
    void onClose() override
    {
        if (closed)
            closed(this);
    }

private:
    QPointer<platform::ui::View> m_view;
};

// The user centre's requests: each answers on a later pass of the main loop
// with what the test set for that kind; writes down what it was asked.
class FakeUserCenterRequests : public QMPlayerUserCenterRequests {
public:
    struct Reply {
        bool ok = true;
        int returnCode = 0;
        QVariant data;
        int error = 0;
    };
    void checkVideoFavouriteStatus(const void* owner, const QString& vid, Answer answer) override
    {
        reply(owner, "favourite status " + vid, favouriteStatus, std::move(answer));
    }
    void addFavouriteRecord(const void* owner, const QString& vid, Answer answer) override
    {
        reply(owner, "add favourite " + vid, addFavourite, std::move(answer));
    }
    void removeFavouriteRecord(const void* owner, const QStringList& ids, Answer answer) override
    {
        reply(owner, "remove favourite " + ids.join(','), removeFavourite, std::move(answer));
    }
    void addSubscribeRecord(const void* owner, const QStringList& aids, Answer answer) override
    {
        reply(owner, "subscribe " + aids.join(','), subscribe, std::move(answer));
    }
    void removeSubscribeRecord(const void* owner, const QStringList& aids, Answer answer) override
    {
        reply(owner, "unsubscribe " + aids.join(','), unsubscribe, std::move(answer));
    }
    void checkAlbumsSubscribeStatus(const void* owner, const QStringList& aids, Answer answer) override
    {
        reply(owner, "subscribe status " + aids.join(','), subscribeStatus, std::move(answer));
    }
    void cancelUserCenterRequestViaOwner(const void* owner) override { cancelled.insert(owner); }

    Reply favouriteStatus{true, 0, QVariantMap{{"isfavor", false}, {"favorid", 0}}};
    Reply addFavourite{true, 0, 77};
    Reply removeFavourite;
    Reply subscribe;
    Reply unsubscribe;
    Reply subscribeStatus{true, 0, QVariantList{QVariantMap{{"purchased", false}}}};
    QStringList asked;

private:
    void reply(const void* owner, const QString& what, const Reply& r, Answer answer)
    {
        asked << what;
        cancelled.remove(owner);
        platform::mainthread::async(m_life.ref(), [this, owner, r, answer] {
            if (cancelled.contains(owner))
                return;
            answer(r.ok, std::make_shared<ResponseItem>(nullptr, r.returnCode, r.data), r.error);
        });
    }
    QSet<const void*> cancelled;
    platform::Guard m_life;
};

// The advert manager: allows the kinds set and answers a request at once
// with the adverts set (one local clip by default); `afterAnswer` then runs.
class FakeAdvertManager : public ASAdvertManager {
public:
    bool shouldLoadAdvert(int type) const override { return allowed.contains(type); }
    void requestAdvertInfo(const AdRequestItem& request) override
    {
        requests.push_back(request);
        QVariantMap info{{ASAdvertManagerNotificationKeyAdvertType, request.advertType()}};
        if (!adverts.isEmpty())
            info.insert(ASAdvertManagerNotificationKeyAdvertInfo, QVariant::fromValue(adverts));
        platform::NotificationCenter::defaultCenter().post(
            QString::fromLatin1(ASAdvertManagerNotificationAdRequestFinished), nullptr, info);
        if (afterAnswer)
            afterAnswer();
    }

    QSet<int> allowed{ASAdvertTypePreRoll};
    ASAdvertItemList adverts;
    std::vector<AdRequestItem> requests;
    std::function<void()> afterAnswer;
};

// The pre-roll advert player: plays its first advert's clip through the
// real movie player and tells the screen when it is ready and when it ends.
class ClipAdvertPlayer : public ASAdvertPlayerViewController_iPad {
public:
    ClipAdvertPlayer(const platform::ui::Rect& frame, ASAdvertPlayerViewControllerDelegate* delegate)
        : m_delegate(delegate), m_view(new platform::ui::View(frame))
    {
        m_view->setBackgroundColor(QColor(30, 30, 60));
    }
    ~ClipAdvertPlayer() override { m_player.reset(); }

    platform::ui::View* view() override { return m_view.data(); }
    void loadAdvert(const ASAdvertItemList& adverts) override
    {
        if (adverts.isEmpty())
            return;
        m_player = std::make_unique<platform::media::MoviePlayer>();
        if (platform::ui::View* movie = m_player->view()) {
            movie->setFrame(m_view->bounds());
            m_view->addSubview(movie);
        }
        auto& centre = platform::NotificationCenter::defaultCenter();
        const platform::GuardRef alive = m_life.ref();
        m_tokens.push_back(centre.addObserver(platform::media::MoviePlayerLoadStateDidChangeNotification, m_player.get(),
                                              [alive, this](const platform::Notification&) {
                                                  if (alive.alive() && !m_ready && m_player->isPreparedToPlay()) {
                                                      m_ready = true;
                                                      m_delegate->advertPlayerViewControllerPreparedLoadDidFinished(this);
                                                  }
                                              }));
        m_tokens.push_back(centre.addObserver(platform::media::MoviePlayerPlaybackDidFinishNotification, m_player.get(),
                                              [alive, this](const platform::Notification&) {
                                                  if (!alive.alive() || m_state == ASAdvertPlayerState::Exited)
                                                      return;
                                                  if (keepLooping()) {
                                                      m_player->setContentURL(m_url);
                                                      return;
                                                  }
                                                  m_state = ASAdvertPlayerState::Exited;
                                                  m_delegate->advertPlayerViewControllerPlaybackFinished(this);
                                              }));
        m_player->setShouldAutoplay(true);
        m_url = QUrl(adverts.first()->advertURL);
        m_player->setContentURL(m_url);
        m_state = ASAdvertPlayerState::Playing;
    }
    void showAttachView(bool, int) override {}
    void setAttacthViewsMargin(float, float) override {}
    void showAdvertPromptView(bool) override {}
    void playVideo() override
    {
        if (m_player && m_state != ASAdvertPlayerState::Exited) {
            m_player->play();
            m_state = ASAdvertPlayerState::Playing;
        }
    }
    void pauseVideo() override
    {
        if (m_player && m_state != ASAdvertPlayerState::Exited) {
            m_player->pause();
            m_state = ASAdvertPlayerState::Paused;
        }
    }
    void exitPlayer() override
    {
        m_state = ASAdvertPlayerState::Exited;
        m_tokens.clear();
        if (m_player)
            m_player->stop();
    }
    ASAdvertPlayerState playerState() const override { return m_state; }
    platform::media::MoviePlayer* moviePlayer() const { return m_player.get(); }
    // While set, the clip starts again at its end instead of finishing.
    static bool& keepLooping()
    {
        static bool loop = false;
        return loop;
    }

private:
    QUrl m_url;
    ASAdvertPlayerViewControllerDelegate* m_delegate;
    QPointer<platform::ui::View> m_view;
    std::unique_ptr<platform::media::MoviePlayer> m_player;
    std::vector<platform::ObserverToken> m_tokens;
    platform::Guard m_life;
    bool m_ready = false;
    ASAdvertPlayerState m_state = ASAdvertPlayerState::Loading;
};

// The control panel: a strip with a play button, a definition button and a
// progress bar, in the full-screen place; it tells playback time moves to the screen.
class FakeControlPanel : public QMPlayerControlPanelInterface {
public:
    explicit FakeControlPanel(QMVideoPlayerViewController_iPad* player)
        : m_player(player), m_view(new platform::ui::View(platform::ui::Rect(0, 606, 1024, 142)))
    {
        m_view->setBackgroundColor(QColor(20, 20, 20, 200));
        m_play = new platform::ui::Button(platform::ui::Rect(468, 26, 88, 88));
        m_play->setTitle(QStringLiteral("▶"));
        m_play->titleLabel()->setTextColor(Qt::white);
        m_view->addSubview(m_play);
        m_definition = new platform::ui::Button(platform::ui::Rect(134, 56, 60, 60));
        m_definition->setTitle(QStringLiteral("高清"));
        m_view->addSubview(m_definition);
        m_progress = new platform::ui::View(platform::ui::Rect(0, 0, 1024, 20));
        m_progress->setBackgroundColor(QColor(198, 43, 45));
        m_view->addSubview(m_progress);
    }
    platform::ui::View* view() override { return m_view.data(); }
    void showSettingBoard(bool show) override { settingBoard = show; }
    void removeAssistantViews() override {}
    bool isControlPanelActivating() const override { return false; }
    int getUserPlaybackState() const override { return userPlaybackState; }
    // The progress bar's time: where the movie player is.
    float currentPlayerPlaybackTime() const override
    {
        return m_player->videoPlayer() ? float(m_player->videoPlayer()->currentPlaybackTime()) : 0;
    }
    void setControlPanelPlaybackTime(float seconds) override
    {
        seeks << seconds;
        m_player->seek(seconds);
    }
    platform::ui::Control* definitionBtn() override { return m_definition.data(); }
    platform::ui::Control* playBtn() override { return m_play.data(); }
    platform::ui::View* progressBar() override { return m_progress.data(); }
    platform::ui::Control* settingBtn() override { return nullptr; }

    int userPlaybackState = 1;
    bool settingBoard = false;
    QList<float> seeks;

private:
    QMVideoPlayerViewController_iPad* m_player;
    QPointer<platform::ui::View> m_view;
    QPointer<platform::ui::Button> m_play;
    QPointer<platform::ui::Button> m_definition;
    QPointer<platform::ui::View> m_progress;
};

// The navigation bar: a 54-point strip across the top with the video's title.
class FakeNavigationBar : public QMPlayerNavigationBarInterface {
public:
    explicit FakeNavigationBar(QMVideoPlayerViewController_iPad* player)
        : m_player(player), m_view(new platform::ui::View(platform::ui::Rect(0, 0, 1024, 54)))
    {
        m_view->setBackgroundColor(QColor(20, 20, 20, 200));
        m_title = new platform::ui::Label(platform::ui::Rect(208, 0, 608, 54));
        m_title->setTextColor(Qt::white);
        m_title->setBackgroundColor(Qt::transparent);
        m_title->setTextAlignment(platform::ui::TextAlignment::Center);
        m_view->addSubview(m_title);
    }
    platform::ui::View* view() override { return m_view.data(); }
    void reloadData() override
    {
        const QMPlayerVideoItemPtr item = m_player->currentPlayerVideoItem();
        if (m_title && item)
            m_title->setText(item->videoTitle);
    }
    bool beVideoListShowing() const override { return false; }
    void showVideoListViewController(bool) override {}
    bool isNavigationBarActivating() const override { return false; }
    void resetRecommendedVideoListView() override {}
    void removeFromSuperview() override
    {
        if (m_view)
            m_view->removeFromSuperview();
    }

private:
    QMVideoPlayerViewController_iPad* m_player;
    QPointer<platform::ui::View> m_view;
    QPointer<platform::ui::Label> m_title;
};

// Plugs the doubles in: shell, user centre requests, adverts (pre-roll
// allowed, one clip), control panel and navigation bar.
struct TabletNeighbours {
    TabletNeighbours()
    {
        auto& services = platform::Services::root();
        services.install<QMPlayerAppShell>(shell);
        services.install<QMPlayerUserCenterRequests>(requests);
        services.install<ASAdvertManager>(adverts);
        services.install<QMPlayerAdvertFactory>(std::make_shared<QMPlayerAdvertFactory>(QMPlayerAdvertFactory{
            [](const platform::ui::Rect& frame, ASAdvertPlayerViewControllerDelegate* delegate) {
                return std::make_unique<ClipAdvertPlayer>(frame, delegate);
            },
            {},
            {}}));
        services.install<QMPlayerControlPanelFactory>(std::make_shared<QMPlayerControlPanelFactory>(QMPlayerControlPanelFactory{
            [](QMVideoPlayerViewController_iPad* p) { return std::make_unique<FakeControlPanel>(p); }, {}}));
        auto boards = std::make_shared<QMPlayerBoardsFactory>();
        boards->navigationBar = [](QMVideoPlayerViewController_iPad* p) { return std::make_unique<FakeNavigationBar>(p); };
        services.install<QMPlayerBoardsFactory>(boards);
        adverts->allowed.clear();
    }
    // One pre-roll advert: the local clip.
    void onePreRollAdvert()
    {
        auto advert = std::make_shared<ASAdvertItem>();
        advert->advertURL = QUrl::fromLocalFile(testing_support::MediaClips::shared().mp4).toString();
        advert->jumpURLStr = QStringLiteral("http://127.0.0.1:1/advert");
        adverts->adverts = {advert};
        adverts->allowed = {ASAdvertTypePreRoll};
    }

    std::shared_ptr<FakeShell> shell = std::make_shared<FakeShell>();
    std::shared_ptr<FakeUserCenterRequests> requests = std::make_shared<FakeUserCenterRequests>();
    std::shared_ptr<FakeAdvertManager> adverts = std::make_shared<FakeAdvertManager>();
};

} // namespace tablet_test

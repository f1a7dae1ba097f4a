#pragma once
// The side panel of the full-screen player: a narrow column of five
// buttons at the left edge (download, favourite, subscribe, share,
// AirPlay). The favourite and subscribe buttons ask the user centre through
// their own managers and keep the album's marks; every result ends in a
// player toast. The other buttons go to the delegate (the player screen).
//
// Owned by the main thread.
#include "Class/VideoPlayer/FavouriteManager.h"
#include "platform/foundation/Guard.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/View.h"

#include <QMap>
#include <QPointer>

#include <memory>
#include <vector>

namespace platform::ui {
class Button;
}
class QMPlayerSettingAdditionFunctionalityView;
class QMAirplayControl_iPad;

class QMPlayerSettingAdditionFunctionalityViewDelegate {
public:
    virtual ~QMPlayerSettingAdditionFunctionalityViewDelegate() = default;
    virtual void playerSettingAdditionFunctionalityViewDelegateDownloadVideo(
        QMPlayerSettingAdditionFunctionalityView* view) = 0;
    virtual bool playerSettingAdditionFunctionalityViewDelegateCurrentVideoDownloadState() = 0;
    virtual void shareAlbum() {}
    virtual void playerVideoSubscribedStatusChanged(bool changed) { Q_UNUSED(changed); }
    virtual void playerVideoFavouriteStatusChanged(bool changed) { Q_UNUSED(changed); }
};

class QMPlayerSettingAdditionFunctionalityView : public platform::ui::View,
                                                 public FavouriteManagerDelegate,
                                                 public SubscribeManagerDelegate {
    Q_OBJECT
public:
    enum Row { RowDownload = 0, RowFavourite = 1, RowSubscribe = 2, RowShare = 3, RowAirPlay = 4, RowCount = 5 };
    static constexpr int kButtonTagBase = 100000;
    static constexpr double kWidth = 84;
    static constexpr double kHeight = 392;

    QMPlayerSettingAdditionFunctionalityView(const VideoAlbumPtr& album, bool local);
    ~QMPlayerSettingAdditionFunctionalityView() override;

    // Not owned; a delegate whose guard is gone is not asked.
    void setDelegate(QMPlayerSettingAdditionFunctionalityViewDelegate* delegate, platform::GuardRef alive);

    void updateAdditionFunctionality(int row);
    platform::ui::Button* getButtonAccordingToBtnTag(int tag) const;
    void checkCategoryVideoFavouritedStatus();
    void checkCategoryVideoSubscribeStatus();
    // Repeat the action last pressed, after a login.
    void addFavouriteVideo();
    void addSubscribeVideo();

    const VideoAlbumPtr& videoAlbum() const { return m_videoAlbum; }
    bool localPlayerType() const { return m_localPlayerType; }
    // "1" favourited, "2" subscribed.
    bool isSelected(int row) const { return m_selectMap.value(QString::number(row)).toBool(); }
    const QString& curVideoFavouriteID() const { return m_curVideoFavouriteID; }
    FavouriteManager* favouriteMgr() const { return m_favouriteMgr.get(); }
    SubscribeManager* subscribeMgr() const { return m_subscribeMgr.get(); }
    platform::ui::View* tblView() const { return m_tblView; }
    // The route control holding the AirPlay row's button; null where AirPlay is not offered.
    QMAirplayControl_iPad* airplayControl() const;

    // FavouriteManagerDelegate
    void getFavouriteStatus(int errorCode, bool status, const QString& favouriteID) override;
    void addFavouriteVideoSuccess(const QString& favouriteID) override;
    void addFavouritVideoFailed(FavouriteFailure why) override;
    void disFavouriteVideoSuccess() override;
    void disFavouriteVideoFailed(FavouriteFailure why) override;
    // SubscribeManagerDelegate
    void subscribeVideoSuccess() override;
    void subscribeVideoFailed(FavouriteFailure why) override;
    void dissubscribeVideoSuccess() override;
    void dissubscribeVideoFailed(FavouriteFailure why) override;
    void getVideoSubscribeStatus(bool subscribed, SubscribeStatusResult result) override;

private:
    QMPlayerSettingAdditionFunctionalityViewDelegate* delegate() const;
    void buildRows();
    void updateCellBtnState(int row);
    void setButtonImage(int row);
    void cellBtnSelect(platform::ui::Button* button);
    void notifyViewDelegate(int tag);
    void setSelected(int row, bool on) { m_selectMap.insert(QString::number(row), on); }
    void registerObservers();

    platform::ui::View* m_tblView = nullptr;
    QPointer<QMAirplayControl_iPad> m_airplayControl;
    QStringList m_tblDatas;
    QVariantMap m_selectMap;
    QMPlayerSettingAdditionFunctionalityViewDelegate* m_delegate = nullptr;
    platform::GuardRef m_delegateAlive;
    VideoAlbumPtr m_videoAlbum;
    bool m_localPlayerType = false;
    bool m_bInitialFavouriteStatus = false;
    bool m_bInitialSubscribeStatus = false;
    bool m_bFavouriteBtnClicked = false;
    bool m_bSubscribeBtnClicked = false;
    QString m_curVideoFavouriteID;
    std::unique_ptr<FavouriteManager> m_favouriteMgr;
    std::unique_ptr<SubscribeManager> m_subscribeMgr;
    std::vector<platform::ObserverToken> m_observers;
    platform::Guard m_life;
};

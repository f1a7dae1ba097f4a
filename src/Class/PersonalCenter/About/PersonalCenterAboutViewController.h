#pragma once
// The page of the personal centre's about row: the product logo, the
// client's version, one row that tells whether a newer version exists (and
// leads to the store when one does), a short description of the client and
// the copyright notice. Whether an update exists comes from the start-up
// version check kept by the configuration centre; the page asks no server.
// Until the check is answered the row says nothing (a check that failed is
// asked again when the service answers), and it follows each answer while
// the page is there. Main thread only.
#include "Class/PersonalCenter/PersonalCenterShell.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <QPointer>


class PersonalCenterAboutViewController : public platform::ui::ViewController,
                                          public PersonalCenterHostedPage,
                                          public platform::ui::TableViewDataSource,
                                          public platform::ui::TableViewDelegate {
    Q_OBJECT
public:
    inline static const QString kDescription = QStringLiteral(
        "Quma视频HD是为平板电脑打造的视频客户端：电影、电视剧、综艺、动漫与直播一应俱全，"
        "支持四种清晰度播放、离线缓存、上传自己的视频，登录后播放记录、收藏与订阅在多台设备间同步。");
    inline static const QString kCopyright =
        QStringLiteral("Quma视频 版权所有\nCopyright © Quma Video. All Rights Reserved.");

    PersonalCenterAboutViewController();
    ~PersonalCenterAboutViewController() override;

    void viewDidLoad() override;
    void myViewWillAppear() override;
    bool answersMyViewWillDisappear() const override { return false; }
    void reloadUpdateInfo();

    platform::ui::ImageView* logoImageView() const { return m_logoImageView.data(); }
    platform::ui::Label* versionLabel() const { return m_versionLabel.data(); }
    platform::ui::TableView* tableView() const { return m_tableView.data(); }
    platform::ui::Label* infoLabel() const { return m_infoLabel.data(); }
    platform::ui::Label* copyrightLabel() const { return m_copyrightLabel.data(); }
    // The arrow at the right of the update row; a new one each time, since
    // the row's cell owns its accessory.
    static platform::ui::View* makeAccView();

    // The update row.
    int numberOfRowsInSection(platform::ui::TableView* table, int section) override;
    platform::ui::TableViewCell* cellForRowAtIndexPath(platform::ui::TableView* table,
                                                       const platform::ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(platform::ui::TableView* table, const platform::ui::IndexPath& indexPath) override;
    double heightForHeaderInSection(platform::ui::TableView* table, int section) override;
    double heightForFooterInSection(platform::ui::TableView* table, int section) override;
    platform::ui::View* viewForHeaderInSection(platform::ui::TableView* table, int section) override;
    platform::ui::View* viewForFooterInSection(platform::ui::TableView* table, int section) override;
    void didSelectRowAtIndexPath(platform::ui::TableView* table, const platform::ui::IndexPath& indexPath) override;

private:
    void setupViews();

    QPointer<platform::ui::ImageView> m_logoImageView;
    QPointer<platform::ui::Label> m_versionLabel;
    QPointer<platform::ui::TableView> m_tableView;
    QPointer<platform::ui::Label> m_copyrightLabel;
    QPointer<platform::ui::Label> m_infoLabel;
    platform::ObserverToken m_updateObserver;
};

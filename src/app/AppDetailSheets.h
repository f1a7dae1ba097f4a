#pragma once
// What the detail page's share panel and download-selection sheet ask of the
// application delegate (providers, the cannot-connect alert, the providers'
// login and binding pages, the cellular question), the messaging app as the
// delegate asks about it, and the makers through which the player opens the
// panel and the sheet. Main thread only.
#include "AppNeighbours.h"
#include "Class/MidPage/MidPageDownloadSelectionViewController.h"
#include "Class/MidPage/ShareManagerViewController.h"
#include "Class/VideoPlayer/QMPlayerTabletNeighbours.h"

class AppSharePanelShell : public SharePanelShell {
public:
    QList<ProviderItemPtr> providerList() const override;
    void reloadProviderList() override;
    void CannotConnectToQumaVideoAlert() override;
    platform::ui::View* makeProviderWebFace(const platform::ui::Rect& frame, std::function<void()> back) override;
    void loadProviderPage(platform::ui::View* face, const QString& url, const ProviderItemPtr& provider,
                          const QString& callbackNotification) override;
    ProviderItemPtr providerOfWebFace(platform::ui::View* face) const override;
};

class AppDownloadSheetShell : public DownloadSheetShell {
public:
    void showHugeAction3GAlertWithCallBack(std::function<void(bool goOn)> callback) override;
};

class AppMessagingShare : public MessagingShareService {
public:
    bool isOpendByWeiXin(const QString& sourceApplication) const override;
};

// The player's makers of the share panel and the sheet.
std::shared_ptr<QMPlayerDetailPageFactory> makeDetailPageSheets();

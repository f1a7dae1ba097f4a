#pragma once
// The pages promotion items and push messages open, recorded. The detail
// page, the home page's activity web page and the personal centre are not
// part of these tests (some are not built), so a recorder stands in for
// them; closing the player is answered at once, or held while `holdPlayer`
// is set, as while a shown player closes. Outside addresses go to the real
// application object, whose open-URL handler and delegate record them.
#include "Class/Utility/PromotionPages.h"
#include "platform/foundation/Services.h"
#include "platform/ui/Application.h"
#include "platform/ui/ViewController.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class PromotionPagesRecorder : public PromotionPages {
public:
    void destroyVideoPlayer(std::function<void()> completion) override
    {
        log << "closePlayer";
        if (holdPlayer)
            held.push_back(std::move(completion));
        else if (completion)
            completion();
    }
    void presentVideoPlayer(const VideoAlbumPtr& album, int playerType, const QVariantMap& userInfo) override
    {
        log << QStringLiteral("play aid=%1 vid=%2 cid=%3 type=%4 source=%5")
                   .arg(album ? album->aid : -99)
                   .arg(album ? album->singleVid : -99)
                   .arg(album ? album->cid() : -99)
                   .arg(playerType)
                   .arg(userInfo.value(QStringLiteral("kUserInfoKeyPlayerSourceID")).toString());
        lastAlbum = album;
    }
    void enterMidPage(const VideoAlbumPtr& album) override
    {
        log << QStringLiteral("detail aid=%1 vid=%2 cid=%3").arg(album->aid).arg(album->singleVid).arg(album->cid());
    }
    void enterMidPageFromPush(platform::ui::ViewController* page, const VideoAlbumPtr& album,
                              const QString& enterSource) override
    {
        log << QStringLiteral("pushDetail aid=%1 vid=%2 cid=%3 source=%4 onSelected=%5")
                   .arg(album->aid)
                   .arg(album->singleVid)
                   .arg(album->cid())
                   .arg(enterSource)
                   .arg(page == selected ? 1 : 0);
    }
    platform::ui::ViewController* selectedPage() override { return selected; }
    void openActivityWebPage(const QString& url, const QString& title) override
    {
        log << QStringLiteral("web %1 title=%2").arg(url, title);
    }
    void enterPersonalCenterHotAppPage() override { log << "hotApp"; }
    void enterPersonalCenterSubscribePage(bool fromPush) override
    {
        log << QStringLiteral("subscriptions fromPush=%1").arg(fromPush ? 1 : 0);
    }
    void setChannelVideosUpdatePushArrive(bool arrived) override { log << QStringLiteral("channelMark=%1").arg(arrived); }
    void closeAllPopUpViews() override { log << "closePopUps"; }

    void releasePlayer()
    {
        holdPlayer = false;
        auto pending = std::move(held);
        for (auto& completion : pending)
            if (completion)
                completion();
    }

    QStringList log;
    bool holdPlayer = false;
    std::vector<std::function<void()>> held;
    platform::ui::ViewController* selected = nullptr;
    VideoAlbumPtr lastAlbum;
};

// Addresses the application opens: outside ones through its handler, its
// own scheme back through its delegate.
class PromotionURLRecorder : public platform::ui::ApplicationDelegate {
public:
    PromotionURLRecorder()
    {
        auto& app = platform::ui::Application::shared();
        app.setOwnURLSchemes({QStringLiteral("qumavideohd")});
        app.setOpenURLHandler([this](const QString& url) {
            outside << url;
            return true;
        });
        app.setDelegate(this);
    }
    ~PromotionURLRecorder() override { platform::ui::Application::shared().resetForTesting(); }
    bool applicationOpenURL(platform::ui::Application*, const QString& url, const QString&, const QVariant&) override
    {
        own << url;
        return true;
    }
    QStringList outside;
    QStringList own;
};

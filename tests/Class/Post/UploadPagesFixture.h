#pragma once
// The upload pages against the sample service's upload routes on 127.0.0.1,
// in a fresh home with a signed-in user (the engine's fixture) and a window
// on Qt's offscreen platform. The application shell is a double that holds
// the passport and counts what the pages ask of it; the photo library is a
// folder of the home.
#include "modules/AutomaticalUpload/UploadFixture.h"

#include "Class/Controller/viewController/CustomAlertViewController.h"
#include "Class/PersonalCenter/PersonalCenterShell.h"
#include "Class/Post/UploadPagesShell.h"
#include "platform/foundation/AppFolders.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "support/MediaClips.h"
#include "support/ScreenPictures.h"

class UploadPagesTestShell : public PersonalCenterShell {
public:
    QString passport() const override { return passportText; }
    QString passportText;
};

class UploadPagesTestAppShell : public UploadPagesShell {
public:
    void showHugeAction3GAlertWithCallBack(std::function<void(bool)> callback) override
    {
        ++questions;
        callback(agree);
    }
    void CannotConnectToQumaVideoAlert() override { ++cannotConnect; }
    void presentVideoPlayer(const VideoAlbumPtr& album, const QVariantMap&) override { played << album; }
    int questions = 0;
    bool agree = true;
    int cannotConnect = 0;
    QList<VideoAlbumPtr> played;
};

class UploadPagesFixture : public UploadFixture {
protected:
    void SetUp() override
    {
        UploadFixture::SetUp();
        shell->passportText = user->passport;
        platform::Services::root().install<PersonalCenterShell>(shell);
        platform::Services::root().install<UploadPagesShell>(appShell);
        library = platform::media::PhotoLibrary::defaultFolder();
        QDir().mkpath(library);
        // Animations jump to their end, so that pictures show where views come to rest.
        platform::ui::View::setAnimationsEnabled(false);
        host.view()->setFrame(platform::ui::Rect(0, 0, 1024, 768));
        host.view()->setBackgroundColor(QColor(240, 240, 241));
        window.setRootViewController(&host);
        window.makeKeyAndVisible();
    }
    void TearDown() override
    {
        window.setRootViewController(nullptr);
        CustomAlertViewController::resetForTesting();
        platform::ui::View::setAnimationsEnabled(true);
        UploadFixture::TearDown();
    }
    static QString text(const char* key) { return platform::localizedString(QString::fromLatin1(key)); }
    // A list entry of the service's list as JSON text.
    static std::string listEntry(int id, int status, const char* title = "我的视频", int plevel = 0)
    {
        return "{\"id\":\"" + std::to_string(id) + "\",\"status\":\"" + std::to_string(status) + "\",\"title\":\""
            + title + "\",\"plevel\":" + std::to_string(plevel) + ",\"videoLength\":75,\"categoriesId\":\"8\"}";
    }

    std::shared_ptr<UploadPagesTestShell> shell = std::make_shared<UploadPagesTestShell>();
    std::shared_ptr<UploadPagesTestAppShell> appShell = std::make_shared<UploadPagesTestAppShell>();
    QString library;
    platform::ui::Window window;
    platform::ui::ViewController host;
};

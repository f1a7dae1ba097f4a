/*
 * Connects the share panel and the download sheet to the application delegate. The shells look the
 * delegate up on each call and have an answer ready for when there is none. A provider's web page
 * is built here as a face that the panel holds as a plain view and passes back to load a page or
 * to ask for its provider. makeDetailPageSheets bundles the makers through which the panel and the
 * sheet are created.
 */
#include "AppDetailSheets.h"

#include "QViPadAppDelegate.h"
#include "modules/UserCenter/UserCenter/Web/UserCenterWebView.h"
#include "platform/ui/Button.h"

using namespace platform::ui;

namespace {

// The provider's page inside the share card: a back button over the web view.
class ShareProviderWebFace : public View {
public:
    // The callback moves into the button's handler, which calls it unchecked, so it must not be
    // empty.
    ShareProviderWebFace(const Rect& frame, std::function<void()> back) : View(frame)
    {
        setBackgroundColor(Qt::transparent);
        auto* backBtn = new Button(Rect(12, 10, 104, 45));
        backBtn->setBackgroundImage(Image::named(QStringLiteral("BtnAlertBg-Common.png")).stretchable(10, 10));
        backBtn->setTitle(QStringLiteral("返回"));
        backBtn->setTitleColor(QColor::fromRgbF(0.38, 0.37, 0.37));
        backBtn->addTarget(nullptr, [back = std::move(back)](Control*, const Event*) { back(); },
                           ControlEventTouchUpInside);
        addSubview(backBtn);
        // The button ends at y 55 and the web view starts at 67, with 16 at either side: a 500 by
        // 400 face gives it 468 by 333.
        web = new UserCenterWebView(Rect(16, 67, frame.width() - 32, frame.height() - 67));
        addSubview(web);
    }
    UserCenterWebView* web = nullptr;
};

QViPadAppDelegate* appDelegate()
{
    return QViPadAppDelegate::getAppDelegate();
}

} // namespace

QList<ProviderItemPtr> AppSharePanelShell::providerList() const
{
    QList<ProviderItemPtr> providers;
    // Entries that hold no ProviderItemPtr, or a null one, are dropped, so callers get no null
    // providers. Without a delegate the list is empty.
    if (QViPadAppDelegate* app = appDelegate())
        for (const QVariant& entry : app->providerList())
            if (auto provider = entry.value<ProviderItemPtr>())
                providers.append(provider);
    return providers;
}

void AppSharePanelShell::reloadProviderList()
{
    if (QViPadAppDelegate* app = appDelegate())
        app->reloadProviderList();
}

void AppSharePanelShell::CannotConnectToQumaVideoAlert()
{
    if (QViPadAppDelegate* app = appDelegate())
        app->CannotConnectToQumaVideoAlert();
}

View* AppSharePanelShell::makeProviderWebFace(const Rect& frame, std::function<void()> back)
{
    return new ShareProviderWebFace(frame, std::move(back));
}

void AppSharePanelShell::loadProviderPage(View* face, const QString& url, const ProviderItemPtr& provider,
                                          const QString& callbackNotification)
{
    // The cast gets the face's own type back. A null view or one not made by makeProviderWebFace
    // gives null, and the call does nothing.
    if (auto* page = dynamic_cast<ShareProviderWebFace*>(face))
        page->web->loadWebViewWithUrlString(url, provider, callbackNotification);
}

ProviderItemPtr AppSharePanelShell::providerOfWebFace(View* face) const
{
    auto* page = dynamic_cast<ShareProviderWebFace*>(face);
    return page ? page->web->providerItem() : nullptr;
}

void AppDownloadSheetShell::showHugeAction3GAlertWithCallBack(std::function<void(bool goOn)> callback)
{
    // Without a delegate nobody can be asked, so the answer is an immediate false. That branch
    // calls the callback unchecked, so it must not be empty.
    if (QViPadAppDelegate* app = appDelegate())
        app->showHugeAction3GAlertWithCallBack(std::move(callback));
    else
        callback(false);
}

bool AppMessagingShare::isOpendByWeiXin(const QString& sourceApplication) const
{
    // Only a null string is turned away here; an empty but non-null one still reaches the base
    // check.
    return !sourceApplication.isNull() && MessagingShare::isOpendByWeiXin(sourceApplication);
}

std::shared_ptr<QMPlayerDetailPageFactory> makeDetailPageSheets()
{
    auto sheets = std::make_shared<QMPlayerDetailPageFactory>();
    sheets->shareBoard = [](QMPlayerShareBoardDelegate* delegate) -> std::unique_ptr<QMPlayerShareBoard> {
        return std::make_unique<ShareManagerViewController>(delegate);
    };
    sheets->downloadSelection =
        [](QMPlayerDownloadSelectionSheetDelegate* delegate) -> std::unique_ptr<QMPlayerDownloadSelectionSheet> {
        // The share panel takes its delegate in the constructor, while the sheet gets it by a
        // setter, before it is handed to the caller.
        auto sheet = std::make_unique<MidPageDownloadSelectionViewControlller>();
        sheet->setSheetDelegate(delegate);
        return sheet;
    };
    return sheets;
}

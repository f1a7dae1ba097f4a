#pragma once
// The provider login and binding pages of the program: the user centre's
// web view behind the pages' interface (its history buttons handed to the
// hosting page, the provider and callback name passed through).
#include "Class/View/ProviderViews/ProviderWebPage.h"

#include <QPointer>

class UserCenterWebView;

class UserCenterProviderPage : public ProviderWebPage {
    Q_OBJECT
public:
    explicit UserCenterProviderPage(const platform::ui::Rect& frame);
    void loadWebViewWithUrlString(const QString& url, const ProviderItemPtr& provider,
                                  const QString& callBackNotification) override;
    platform::ui::Button* backBtn() const override;
    platform::ui::Button* forwardBtn() const override;

private:
    UserCenterWebView* m_web = nullptr;
};

class AppProviderWebPages : public ProviderWebPages {
public:
    ProviderWebPage* makeProviderWebPage(const platform::ui::Rect& frame) override
    {
        return new UserCenterProviderPage(frame);
    }
};

/*
 * Shows a user-centre web view as the whole content of a provider page. The view fills the
 * transparent page and resizes with it, a load passes through the base class before it reaches the
 * view, and the history buttons handed out are the view's own.
 */
#include "AppProviderPages.h"

#include "modules/UserCenter/UserCenter/Web/UserCenterWebView.h"

using namespace platform::ui;

UserCenterProviderPage::UserCenterProviderPage(const Rect& frame) : ProviderWebPage(frame)
{
    setBackgroundColor(Qt::transparent);
    m_web = new UserCenterWebView(Rect(0, 0, frame.width(), frame.height()));
    m_web->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    addSubview(m_web);
}

void UserCenterProviderPage::loadWebViewWithUrlString(const QString& url, const ProviderItemPtr& provider,
                                                      const QString& callBackNotification)
{
    ProviderWebPage::loadWebViewWithUrlString(url, provider, callBackNotification);
    m_web->loadWebViewWithUrlString(url, provider, callBackNotification);
}

Button* UserCenterProviderPage::backBtn() const
{
    return m_web->backBtn();
}

Button* UserCenterProviderPage::forwardBtn() const
{
    return m_web->forwardBtn();
}

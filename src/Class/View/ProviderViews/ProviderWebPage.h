#pragma once
// The web page in which an outside provider's login or binding runs, as
// the pages that host it see it. The user centre's web view stands behind
// it in the program (installed through the services root); the default
// page keeps the provider and the callback name and shows nothing. When
// the flow ends, the page posts the callback notification with the
// response item under "kResponseItem" (return code 0 on success). Main
// thread only.
#include "modules/UserCenter/UserCenter/ProviderItem.h"
#include "platform/ui/View.h"

#include <QPointer>

namespace platform::ui {
class Button;
}

// The callback names of the provider pages.
inline constexpr const char* kNotificationBindThirdParty = "kNotificationBindThirdParty";

class ProviderWebPage : public platform::ui::View {
    Q_OBJECT
public:
    explicit ProviderWebPage(const platform::ui::Rect& frame) : View(frame) {}

    // Nothing when the address, the provider or the name is missing.
    virtual void loadWebViewWithUrlString(const QString& url, const ProviderItemPtr& provider,
                                          const QString& callBackNotification)
    {
        if (url.isEmpty() || !provider || callBackNotification.isEmpty())
            return;
        m_providerItem = provider;
        m_callBackNotification = callBackNotification;
        m_url = url;
    }
    ProviderItemPtr providerItem() const { return m_providerItem; }
    QString callBackNotification() const { return m_callBackNotification; }
    QString urlString() const { return m_url; }
    // The page's own history buttons, for the hosting view to place; none by default.
    virtual platform::ui::Button* backBtn() const { return nullptr; }
    virtual platform::ui::Button* forwardBtn() const { return nullptr; }
    // Kept for the hosting view.
    QObject* userCenterWebViewDelegate() const { return m_delegate.data(); }
    void setUserCenterWebViewDelegate(QObject* delegate) { m_delegate = delegate; }

private:
    ProviderItemPtr m_providerItem;
    QString m_callBackNotification;
    QString m_url;
    QPointer<QObject> m_delegate;
};

// Makes the provider pages.
class ProviderWebPages {
public:
    virtual ~ProviderWebPages() = default;
    virtual ProviderWebPage* makeProviderWebPage(const platform::ui::Rect& frame) { return new ProviderWebPage(frame); }
};

#pragma once
// The bind page laid over the personal centre: a top bar with a back button
// and the provider's web page, in which the user authorises the binding of
// the account to an outside provider. The page hears the answer of the
// service's callback page; on success it asks for a fresh provider list and
// has the application shell close it, on failure it says so and goes back.
// Main thread only.
#include "Class/View/ProviderViews/ProviderWebPage.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/View.h"

#include <QPointer>

namespace platform::ui {
class Button;
class ImageView;
class Label;
}

class ThirdPartUserBindView : public platform::ui::View {
    Q_OBJECT
public:
    explicit ThirdPartUserBindView(const platform::ui::Rect& frame);
    ~ThirdPartUserBindView() override;

    // Opens the provider's bind address in the web page.
    void loadBindPage(const ProviderItemPtr& provider);
    // Removes the page and its mask.
    void back();
    void bindProviderNotification(const platform::Notification& notification);

    ProviderWebPage* webView() const { return m_webView.data(); }
    platform::ui::Button* backBtn() const { return m_backBtn; }
    // The 1024 x 768 black layer at 20 % the creator puts under the page.
    platform::ui::View* maskView() const { return m_maskView.data(); }
    platform::ui::Label* titleLabel() const { return m_titleLabel; }

    void layoutSubviews() override;

private:
    QPointer<ProviderWebPage> m_webView;
    platform::ui::ImageView* m_topBar = nullptr;
    platform::ui::Label* m_titleLabel = nullptr;
    platform::ui::Button* m_backBtn = nullptr;
    QPointer<platform::ui::View> m_maskView;
    platform::ObserverToken m_bindObserver;
};

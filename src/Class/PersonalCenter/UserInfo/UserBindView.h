#pragma once
// The binding row of the account page: a line of explanation and one
// provider per outside provider, each with a check box saying whether the
// account is bound to it. A tap on an unbound provider opens its bind page;
// a tap on a bound one asks, then unbinds it. The row rebuilds itself when
// the provider list changes its order or members and updates the check
// boxes in place when only the bind flags change. Main thread only.
#include "Class/View/ProviderViews/ProviderView.h"
#include "platform/foundation/NotificationCenter.h"

#include <memory>
#include <vector>

namespace platform::ui {
class Button;
class ImageView;
class Label;
}

class RequestItem;
using RequestItemPtr = std::shared_ptr<RequestItem>;

// The answer of an unbind request sent by the binding row (its sender).
inline constexpr const char* kNotificationUnBindThirdParty = "kNotificationUnBindThirdParty";

// One provider of the binding row: its icon, its name and the check box
// "绑定". Only the button over the whole view reacts to taps.
class ProviderViewWithBindBt : public ProviderView {
    Q_OBJECT
public:
    static constexpr platform::ui::Size kSize{75, 120};

    ProviderViewWithBindBt(const platform::ui::Rect& frame, const ProviderItemPtr& provider);

    // Shows the item's name and bind flag.
    void reload();
    platform::ui::ImageView* bindImageView() const { return m_bindImageView; }
    platform::ui::Button* bindBt() const { return m_bindBt; }

    void touchesEnded(const platform::ui::TouchSet& touches, const platform::ui::Event* event) override;

private:
    void didClickBindBt();

    platform::ui::ImageView* m_bindImageView = nullptr;
    platform::ui::Button* m_bindBt = nullptr;
};

class UserBindView : public platform::ui::View, public ProviderViewDelegate {
    Q_OBJECT
public:
    explicit UserBindView(const platform::ui::Rect& frame);
    ~UserBindView() override;

    // The left edge of provider `index` of `count`: 155 apart, closer when
    // the row would pass 725 points.
    static int providerX(int index, int count);

    // Compares the row with the current provider list: rebuilds it when the
    // providers differ, else refreshes names and check boxes.
    void reload();
    void providerBindBtClicked(ProviderView* view) override;
    void bindProviderItem(const ProviderItemPtr& provider);
    void unBindProviderItem(const ProviderItemPtr& provider);
    // Asks for a fresh provider list; the spinner turns until the row is reloaded.
    void reloadBindList();
    void showInd();
    void dismissInd();

    const std::vector<ProviderViewWithBindBt*>& providerViews() const { return m_providerViews; }
    platform::ui::Label* infoLabel() const { return m_infoLabel; }
    platform::ui::ImageView* loadingInd() const { return m_loadingInd; }
    bool isUnbindWaiting() const { return m_unbindRequest != nullptr; }

private:
    void setupViews();
    void removeProviderViews();
    void unBindProviderRequestFinished(const platform::Notification& notification);

    std::vector<ProviderViewWithBindBt*> m_providerViews;
    platform::ui::Label* m_infoLabel = nullptr;
    platform::ui::ImageView* m_loadingInd = nullptr;
    // Set while an unbind sent by this row waits for its answer.
    RequestItemPtr m_unbindRequest;
    platform::ObserverToken m_unbindObserver;
};

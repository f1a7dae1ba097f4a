#pragma once
// The comment composer (type 1) and share composer (type 2): a text box
// with the characters left, a post and a close button, and the outside
// providers the text is also sent to. Bound providers start selected; a
// tap on an unbound one (or on any while logged out) pushes the provider's
// binding (or login) page over the composer. Only the result of the page
// this composer pushed itself is acted on. The owner sends the text; the
// composer sends nothing. Main thread only.
#include "Class/View/ProviderViews/OtherLoginView.h"
#include "Class/View/ProviderViews/ProviderView.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/TextView.h"
#include "platform/ui/View.h"

#include <QList>
#include <QPointer>
#include <QStringList>

#include <vector>

namespace platform::ui {
class Button;
class Label;
}

class PostCommentInfoView : public platform::ui::View,
                            public ProviderViewDelegate,
                            public platform::ui::TextViewDelegate {
    Q_OBJECT
public:
    static constexpr int kMaxCharacters = 49;
    static constexpr int kBackgroundTag = 1111;
    static constexpr int kContainerTag = 3333;
    static constexpr int kPerRow = 8;

    explicit PostCommentInfoView(const platform::ui::Rect& frame);
    ~PostCommentInfoView() override;

    int type() const { return m_type; }
    void changeToType(int type);
    int getPostCommentInfoViewHeight() const;
    // The selected site ids joined with ","; empty when none.
    QString getBindedProviderIDs() const;
    void closeInfoView();
    void setBindProviderList(const QVariantList& list);
    void loadProviderView();
    void reloadProviderView();
    void pushView();
    void popOtherLoginView();
    void switchContainerView();
    void checkPostBtnState(int left);

    platform::ui::TextView* textView() const { return m_textView; }
    platform::ui::Button* postBtn() const { return m_postBtn; }
    platform::ui::Button* closeBtn() const { return m_closeBtn; }
    platform::ui::Label* titleLabel() const { return m_title; }
    platform::ui::Label* numeberLabel() const { return m_numeberLabel; }
    platform::ui::Label* textLabel() const { return m_textLabel; }
    ProviderItemPtr providerItem() const { return m_providerItem; }
    const QVariantList& bindProviderList() const { return m_bindProviderList; }
    const std::vector<QPointer<ProviderView>>& providerViewList() const { return m_providerViewList; }
    const QList<qint64>& sideIdsList() const { return m_sideIdsList; }
    const QStringList& bindedProviderNames() const { return m_bindedProviderNames; }
    OtherLoginView* otherLoginView() const { return m_otherLoginView.data(); }

    void providerViewClicked(ProviderView* view) override;
    void textViewDidBeginEditing(platform::ui::TextView* view) override;
    void textViewDidEndEditing(platform::ui::TextView* view) override;
    bool shouldChangeTextInRange(platform::ui::TextView* view, int location, int length,
                                 const QString& replacement) override;
    void textViewDidChange(platform::ui::TextView* view) override;
    void touchesBegan(const platform::ui::TouchSet& touches, const platform::ui::Event* event) override;

private:
    void loadCustomBackgroundView();
    void buildGrid(int type);
    void updateCounter();
    void select(const ProviderItemPtr& provider, bool selected);
    void bindProviderNotification(const QVariantMap& userInfo);
    void onLoginNotification(const QVariantMap& userInfo);
    void bindProvidersRequestFinished();
    void removeOtherLoginView();
    bool isLoggedIn() const;

    int m_type = 1;
    platform::ui::TextView* m_textView = nullptr;
    platform::ui::Button* m_postBtn = nullptr;
    platform::ui::Button* m_closeBtn = nullptr;
    platform::ui::Label* m_title = nullptr;
    platform::ui::Label* m_numeberLabel = nullptr;
    platform::ui::Label* m_textLabel = nullptr;
    ProviderItemPtr m_providerItem;
    QVariantList m_bindProviderList;
    std::vector<QPointer<ProviderView>> m_providerViewList;
    QList<qint64> m_sideIdsList;
    QStringList m_bindedProviderNames;
    QPointer<OtherLoginView> m_otherLoginView;
    // The provider of the page pushed by this composer, while it is pushed.
    ProviderItemPtr m_pushedProvider;
    platform::ObserverToken m_bindObserver;
    platform::ObserverToken m_loginObserver;
    platform::ObserverToken m_bindListObserver;
};

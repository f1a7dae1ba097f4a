#pragma once
// The small menu of the definitions a video can play in, rising out of its
// own bottom edge above an anchor (the definition button). It keeps the item
// and the selected definition and tells its delegate when the user picks
// another; the tablet edition draws the rows.
//
// Owned by the main thread.
#include "modules/VideoPlayer/QMPlayerVideoItem.h"
#include "platform/ui/View.h"
#include "platform/ui/WeakRef.h"

#include <functional>

class QMVideoDefinitionListView;

class QMVideoDefinitionListViewDelegate {
public:
    virtual ~QMVideoDefinitionListViewDelegate() = default;
    // Read the list's selectedVideoDefinitionType.
    virtual void videoDefinitionListViewDidSelectDefinition(QMVideoDefinitionListView* list) { Q_UNUSED(list); }
};

class QMVideoDefinitionListView : public platform::ui::View {
    Q_OBJECT
public:
    explicit QMVideoDefinitionListView(const QMPlayerVideoItemPtr& item);

    const QMPlayerVideoItemPtr& videoItem() const { return m_videoItem; }
    QMVideoDefinitionListViewDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(QMVideoDefinitionListViewDelegate* delegate, QObject* guard) { m_delegate.set(delegate, guard); }
    int selectedVideoDefinitionType() const { return m_selected; }
    void setSelectedVideoDefinitionType(int definition) { m_selected = definition; }
    platform::ui::View* contentView() const { return m_contentView; }

    virtual void attachToView(platform::ui::View* container, platform::ui::View* anchor);
    void dismissWithCompletion(std::function<void()> completion);
    void showDefinitionListView(bool show, std::function<void()> completion);
    void layoutContentView();
    virtual void layoutDefinitionListView() {}
    void didSlectedVideoDefinition();

    void didMoveToSuperview() override;

private:
    QMPlayerVideoItemPtr m_videoItem;
    platform::ui::WeakRef<QMVideoDefinitionListViewDelegate> m_delegate;
    platform::ui::View* m_contentView = nullptr;
    int m_selected = 2;
};

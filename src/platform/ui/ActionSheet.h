#pragma once
// An action sheet: a list of choices shown next to the place that asked for
// it (a rectangle in a view) or in the middle of a view. As on the tablet,
// the cancel button is not drawn: a touch outside the sheet cancels and
// reports the cancel index. Indexes run destructive first, then the other
// titles, then cancel.
#include "platform/ui/OverlayPanel.h"
#include "platform/ui/WeakRef.h"

namespace platform::ui {

class ActionSheet;
class Label;

class ActionSheetDelegate {
public:
    virtual ~ActionSheetDelegate() = default;
    virtual void actionSheetClickedButtonAtIndex(ActionSheet* sheet, int index) { Q_UNUSED(sheet); Q_UNUSED(index); }
    virtual void actionSheetCancel(ActionSheet* sheet) { Q_UNUSED(sheet); }
    virtual void willPresentActionSheet(ActionSheet* sheet) { Q_UNUSED(sheet); }
    virtual void didPresentActionSheet(ActionSheet* sheet) { Q_UNUSED(sheet); }
    virtual void actionSheetWillDismissWithButtonIndex(ActionSheet* sheet, int index)
    {
        Q_UNUSED(sheet); Q_UNUSED(index);
    }
    virtual void actionSheetDidDismissWithButtonIndex(ActionSheet* sheet, int index)
    {
        Q_UNUSED(sheet); Q_UNUSED(index);
    }
};

class ActionSheet : public OverlayPanel {
    Q_OBJECT
public:
    ActionSheet(const QString& title, ActionSheetDelegate* delegate = nullptr, QObject* guard = nullptr,
                const QString& cancelButtonTitle = QString(), const QString& destructiveButtonTitle = QString(),
                const QStringList& otherButtonTitles = {});
    ~ActionSheet() override;

    virtual void setDelegate(ActionSheetDelegate* delegate, QObject* guard = nullptr);
    ActionSheetDelegate* delegate() const;
    int destructiveButtonIndex() const { return m_destructiveIndex; }
    void setDestructiveButtonIndex(int index) { m_destructiveIndex = index; setNeedsLayout(); }

    int firstOtherButtonIndex() const override;
    void showInView(View* view);
    void showFromRect(const Rect& rect, View* inView, bool animated);

    void layoutSubviews() override;
    void drawRect(QPainter& painter, const Rect& rect) override;
    static constexpr double kWidth = 272;
    static constexpr double kRowHeight = 44;

protected:
    void buttonPressed(int index) override;
    void willDismiss(int index) override;
    void didDismiss(int index) override;
    bool showsButton(int index) const override { return index != cancelButtonIndex(); }

private:
    void present(const Rect& anchor, bool centred);

    WeakRef<ActionSheetDelegate> m_delegate;
    int m_destructiveIndex = -1;
    Label* m_titleLabel = nullptr;
    Rect m_anchor;
    bool m_centred = true;
};

} // namespace platform::ui

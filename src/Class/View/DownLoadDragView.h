/*
 * Declares an icon view that keeps a selected flag next to its look and tells one delegate about
 * taps. A touch ends in touchesEnded, which calls the delegate and then setBSelected, so flag and
 * look change together. Nothing in the class clears the selection again; its user does that with
 * setBSelected(false).
 */
#pragma once
// The downloads icon at the right end of the root tab bar: its own
// background, plate, icon and title; every lift reports a tap and leaves it
// selected. Main thread only.
#include "Class/View/CustomView/_customImgView.h"
#include "platform/ui/WeakRef.h"

namespace platform::ui {
class ImageView;
class Label;
}

class DownLoadDragView;

class DownLoadDragViewDelegate {
public:
    virtual ~DownLoadDragViewDelegate() = default;
    // Runs before the view marks itself selected, and may delete the view.
    virtual void downLoadDragViewTouched(DownLoadDragView* view) = 0;
};

class DownLoadDragView : public _customImgView {
    Q_OBJECT
public:
    DownLoadDragView(const platform::ui::Rect& frame, const QString& title);
    ~DownLoadDragView() override;

    void setDelegate(DownLoadDragViewDelegate* delegate, QObject* guard = nullptr) { m_delegate.set(delegate, guard); }
    DownLoadDragViewDelegate* delegate() const { return m_delegate.get(); }

    bool bSelected() const { return m_selected; }
    void setBSelected(bool selected);
    // Redraws without touching the flag, so bSelected() can differ from what is shown;
    // setBSelected changes both.
    void setDownloadDragViewState(bool selected);

    platform::ui::ImageView* bgImageView() const { return m_bgImageView; }
    platform::ui::ImageView* downloadImageView() const { return m_downloadImageView; }
    platform::ui::ImageView* downloadIconView() const { return m_downloadIconView; }
    platform::ui::Label* downloadTitleLabel() const { return m_titleLabel; }

    void touchesEnded(const platform::ui::TouchSet& touches, const platform::ui::Event* event) override;

private:
    platform::ui::WeakRef<DownLoadDragViewDelegate> m_delegate;
    bool m_selected = false;
    platform::ui::ImageView* m_bgImageView = nullptr;
    platform::ui::ImageView* m_downloadImageView = nullptr;
    platform::ui::ImageView* m_downloadIconView = nullptr;
    platform::ui::Label* m_titleLabel = nullptr;
};

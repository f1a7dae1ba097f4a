#pragma once
// A full-screen dimmed hint pointing at a feature with one or more pictures;
// each tap shows the next picture, the tap after the last fades the hint out.
// The hint counts as shown (for this application version) once it is added
// to a view. The owner gives it its frame before adding it.
#include "platform/foundation/Guard.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"

#include <QStringList>

#include <memory>

class UGOverlayView;

class UGOverlayViewDelegate {
public:
    virtual ~UGOverlayViewDelegate() = default;
    virtual void userGuidanceOverlayViewDelegateOverlayDidDisappear(UGOverlayView* overlay) = 0;
};

class UGOverlayView : public platform::ui::View {
    Q_OBJECT
public:
    static constexpr double kUnsetAnchor = -9999;

    // A new overlay (not retained by anyone yet).
    static UGOverlayView* userGuidanceOverlayView(const QStringList& imageNames);
    explicit UGOverlayView(const QStringList& imageNames);
    ~UGOverlayView() override;

    QStringList overlayImageNameList() const { return m_overlayImageNameList; }
    platform::ui::Point anchorPosition() const { return m_anchorPosition; }
    void setAnchorPosition(platform::ui::Point anchor) { m_anchorPosition = anchor; }
    platform::ui::ImageView* overlayImageView() const { return m_overlayImageView; }
    platform::ui::Button* dismissBtn() const { return m_dismissBtn; }
    void setDelegate(UGOverlayViewDelegate* delegate, const platform::Guard& owner);
    QString overlayName() const { return m_overlayName; }
    void setOverlayName(const QString& name) { m_overlayName = name; }

    void willMoveToSuperview(platform::ui::View* newSuperview) override;
    // It draws its dimming colour only (the picture and the button are views of their own).
    OwnDrawing ownDrawing() const override { return backgroundDrawing(); }
    void layoutOverlayImageView();
    void dismissOverlay();

private:
    void registerDismissEvent();

    QStringList m_fullNameList;
    QStringList m_overlayImageNameList;
    platform::ui::Point m_anchorPosition{kUnsetAnchor, kUnsetAnchor};
    platform::ui::ImageView* m_overlayImageView = nullptr;
    platform::ui::Button* m_dismissBtn = nullptr;
    UGOverlayViewDelegate* m_delegate = nullptr;
    platform::GuardRef m_delegateGuard;
    QString m_overlayName;
    bool m_fading = false;
};

/*
 * Steps a dimmed layer through a list of pictures on taps, then fades it out. Adding the view to a
 * parent marks the hint as shown, lays out the first picture and covers the area with a button. A
 * tap on that button either takes the next name from the remaining list or starts the fade, after
 * which the delegate is told and the view deletes itself. Frame and first anchor must be set
 * before the view is added, because both are read at that moment.
 */
#include "Class/UserGuidance/UGOverlayView.h"

#include "Class/UserGuidance/UGUtil.h"
#include "platform/ui/Image.h"

#include <QPointer>

using namespace platform::ui;

namespace {
bool isUnset(Point p)
{
    return p.x == UGOverlayView::kUnsetAnchor && p.y == UGOverlayView::kUnsetAnchor;
}
} // namespace

UGOverlayView* UGOverlayView::userGuidanceOverlayView(const QStringList& imageNames)
{
    return new UGOverlayView(imageNames);
}

UGOverlayView::UGOverlayView(const QStringList& imageNames)
    : View(Rect()), m_fullNameList(imageNames), m_overlayImageNameList(imageNames)
{
    setBackgroundColor(QColor(0, 0, 0, int(0.6 * 255)));
    setAutoresizingMask(AutoresizingNone);
    setExclusiveTouch(true);
}

UGOverlayView::~UGOverlayView() = default;

// The delegate is a plain pointer; the owner's guard reference is what tells, when the fade ends,
// whether it may still be called.
void UGOverlayView::setDelegate(UGOverlayViewDelegate* delegate, const platform::Guard& owner)
{
    m_delegate = delegate;
    m_delegateGuard = owner.ref();
}

void UGOverlayView::willMoveToSuperview(View* newSuperview)
{
    View::willMoveToSuperview(newSuperview);
    // A null parent is a removal, such as the one at the end of the fade: it must not mark or lay
    // out anything.
    if (!newSuperview)
        return;
    // Counted as shown at once, even when the application ends before a tap.
    UGUtil::markHaveShowOverlay(true, UGUtil::overlayKey(m_fullNameList));
    // The picture goes in before the button, so the button lies on top and receives the taps.
    layoutOverlayImageView();
    registerDismissEvent();
}

// Takes one name off the list per call. With names A and B, the first call creates the image view
// with A and the second reuses it for B.
void UGOverlayView::layoutOverlayImageView()
{
    if (m_overlayImageNameList.isEmpty())
        return;
    const Image picture = Image::named(m_overlayImageNameList.takeFirst());
    if (!m_overlayImageView) {
        m_overlayImageView = new ImageView(picture);
        m_overlayImageView->setFrame(Rect(Point(), picture.size()));
        m_overlayImageView->setCenter(isUnset(m_anchorPosition)
                                          ? Point(bounds().size.width / 2, bounds().size.height / 2)
                                          : m_anchorPosition);
        addSubview(m_overlayImageView);
    } else {
        // Copied into locals because the member is reset below, while the block keeps the values
        // of this call.
        const Point anchor = m_anchorPosition;
        ImageView* view = m_overlayImageView;
        const double width = bounds().size.width, height = bounds().size.height;
        View::animate(0, [=] {
            view->setImage(picture);
            view->setSize(picture.size());
            // For later pictures the anchor is the top-left corner, while for the first one it is
            // the centre.
            if (isUnset(anchor))
                view->setCenter(Point(width / 2, height / 2));
            else
                view->setOrigin(anchor);
        });
    }
    // An anchor serves one picture: unless it is set again before the next tap, the next picture
    // is centred.
    m_anchorPosition = Point(kUnsetAnchor, kUnsetAnchor);
}

void UGOverlayView::registerDismissEvent()
{
    // The old button may be the one being tapped: it goes on a later pass.
    if (m_dismissBtn) {
        m_dismissBtn->removeFromSuperview();
        m_dismissBtn->deleteLater();
    }
    m_dismissBtn = new Button(bounds(), ButtonType::Custom);
    m_dismissBtn->setBackgroundColor(QColor());
    m_dismissBtn->addTarget(this, [this](Control*, const Event*) { dismissOverlay(); },
                            ControlEventTouchUpInside | ControlEventTouchUpOutside);
    addSubview(m_dismissBtn);
}

void UGOverlayView::dismissOverlay()
{
    // The flag stays set, so taps during the fade cannot start a second one and the delegate is
    // told once.
    if (!superview() || m_fading)
        return;
    if (!m_overlayImageNameList.isEmpty()) {
        layoutOverlayImageView();
        return;
    }
    m_fading = true;
    // The owner may delete the overlay while it fades: the animation then
    // ends without it.
    QPointer<UGOverlayView> self(this);
    View::animate(0.2, [self] { if (self) self->setAlpha(0); }, [self](bool) {
        if (!self)
            return;
        self->removeFromSuperview();
        if (self->m_delegate && self->m_delegateGuard.alive())
            self->m_delegate->userGuidanceOverlayViewDelegateOverlayDidDisappear(self);
        // Checked again because the delegate may have deleted the overlay during the call above.
        if (self)
            self->deleteLater();  // the owner lets go of it when told
    });
}

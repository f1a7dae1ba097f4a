/*
 * Pairs a visible AirPlay button with a hidden route button that stands for the system's own. The
 * route button's alpha decides whether the visible one is enabled, and each such update is
 * reported to the delegate. A tap on the visible button is passed on to the route button, which is
 * moved to one edge for that moment. QMAirPlayView wraps a control in a dark panel and, as its
 * delegate, slides the panel in or out.
 */
#include "Class/VideoPlayer/QMAirplayControl.h"

#include "modules/LogCenter/LogCenter+Player.h"
#include "modules/VideoPlayer/QMMoviePlayerControl.h"
#include "platform/foundation/MainThread.h"
#include "platform/media/MoviePlayer.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Label.h"

using namespace platform::ui;

// Shared by all controls: showAirplayEvent() sets it and constructing a control clears it.
bool QMAirplayControl::s_popoverShowing = false;

QMAirplayControl::QMAirplayControl(const Rect& frame, unsigned popoverArrowDirection)
    : View(frame), m_direction(popoverArrowDirection)
{
    // Decides whether the route button exists; the other methods test that pointer rather than
    // asking for support again.
    m_supportAirPlay = isSupportAirPlayVideo();
    s_popoverShowing = false;
    if (m_supportAirPlay) {
        // The route view's own button: hidden while no route exists, which on
        // this platform is always.
        m_originAirplayBtn = new Button(Rect(0, 0, 1, 1));
        m_originAirplayBtn->setAlpha(0);
        addSubview(m_originAirplayBtn);
    }
}

// The control takes the button's size; a null button gives an empty frame.
QMAirplayControl::QMAirplayControl(Button* airplayButton, unsigned popoverArrowDirection)
    : QMAirplayControl(airplayButton ? airplayButton->bounds() : Rect(), popoverArrowDirection)
{
    // Only stored here; the button is added and centred when the control moves into a parent.
    m_airplayButton = airplayButton;
    if (airplayButton && m_originAirplayBtn)
        airplayButton->setSelected(m_originAirplayBtn->isSelected());
}

QMAirplayControl::~QMAirplayControl()
{
    m_delegate.set(nullptr);
}

bool QMAirplayControl::isSupportAirPlayVideo()
{
    return platform::media::MoviePlayer::isAirPlaySupported();
}

void QMAirplayControl::setAirplayButton(Button* button)
{
    m_airplayButton = button;
    // Without a parent the button is just remembered, and willMoveToSuperview() lays it out later.
    if (superview())
        layoutAirplayButton();
}

void QMAirplayControl::setEnabled(bool enabled)
{
    // Holds only until the next activeAirplyButton(), which sets the button from the route state
    // again.
    if (m_airplayButton)
        m_airplayButton->setEnabled(enabled);
}

void QMAirplayControl::willMoveToSuperview(View* newSuperview)
{
    View::willMoveToSuperview(newSuperview);
    // A null parent means the control is being removed, which needs no layout.
    if (!newSuperview)
        return;
    setClipsToBounds(true);
    setBackgroundColor(Qt::transparent);
    layoutAirplayButton();
    // The route view tells its route state once it is shown, a turn of the
    // loop later, as the system's did: a panel that laid itself out shown
    // then slides away while no route exists.
    if (m_originAirplayBtn)
        platform::mainthread::async(this, [this] { routeButtonAlphaDidChange(); });
}

void QMAirplayControl::layoutAirplayButton()
{
    if (!m_airplayButton)
        return;
    m_airplayButton->addTarget(this, &QMAirplayControl::onAirplay, ControlEventTouchUpInside);
    if (m_airplayButton->superview() != this)
        addSubview(m_airplayButton);
    // The centre is in the control's own coordinates, hence taken from bounds() and not from
    // frame().
    m_airplayButton->setCenter(Point(bounds().size.width / 2, bounds().size.height / 2));
    activeAirplyButton(m_originAirplayBtn && m_originAirplayBtn->alpha() > 0);
}

void QMAirplayControl::activeAirplyButton(bool active)
{
    if (m_airplayButton)
        m_airplayButton->setEnabled(active);
    // Parks the route button one full width to the left, where clipping hides it: in a control 50
    // wide, the button 1 wide lies from -50 to -49.
    if (m_originAirplayBtn)
        m_originAirplayBtn->setOrigin(Point(-bounds().size.width, m_originAirplayBtn->frame().origin.y));
    // Called on every update, changed or not, and already while the control is being inserted, so
    // a delegate has to cope with repeats.
    if (auto* d = m_delegate.get())
        d->airPlayControlPanelDelegateAirPlayActiveDidChange(this);
}

void QMAirplayControl::routeButtonAlphaDidChange()
{
    // Reads the alpha at the time of the call, so a change since the layout is picked up.
    activeAirplyButton(m_originAirplayBtn && m_originAirplayBtn->alpha() > 0);
}

void QMAirplayControl::onAirplay()
{
    if (m_originAirplayBtn)
        showAirplayEvent();
}

void QMAirplayControl::showAirplayEvent()
{
    if (!m_originAirplayBtn)
        return;
    const Size s = bounds().size;
    // Puts the route button in the middle of an edge: 1 top, 2 bottom, 4 left, 8 right. In a
    // control of 60 x 50, direction 4 gives the centre (0, 25). Other values leave it where it is
    // parked.
    switch (m_direction) {
    case 1: m_originAirplayBtn->setCenter(Point(s.width / 2, 0)); break;
    case 2: m_originAirplayBtn->setCenter(Point(s.width / 2, s.height)); break;
    case 4: m_originAirplayBtn->setCenter(Point(0, s.height / 2)); break;
    case 8: m_originAirplayBtn->setCenter(Point(s.width, s.height / 2)); break;
    default: break;
    }
    // Sent while the route button is at the edge; only afterwards does it go back to its parking
    // place.
    m_originAirplayBtn->sendActionsForControlEvents(ControlEventTouchUpInside);
    m_originAirplayBtn->setOrigin(Point(-s.width, m_originAirplayBtn->frame().origin.y));
    s_popoverShowing = true;
}

void QMAirplayControl::playerAirPlayVideoActiveDidChange(bool active)
{
    // Selected marks active AirPlay video, apart from enabled, which follows the route state.
    if (m_airplayButton)
        m_airplayButton->setSelected(active);
}

void QMAirplayControl_iPad::showAirplayEvent()
{
    QMAirplayControl::showAirplayEvent();
    QMMoviePlayerControl* player = videoPlayer();
    const QMPlayerVideoItemPtr item = player ? player->playerItem() : nullptr;
    // Without a player or an item, both ids are logged as "0".
    LogCenterVideoPlayerExtend::loggingPlayerClickAirPlayWithAid(QString::asprintf("%d", item ? item->aid : 0),
                                                                 QString::asprintf("%d", item ? item->vid : 0));
}

QMAirPlayView::QMAirPlayView(const Rect& frame) : View(frame)
{
    setBackgroundColor(Qt::transparent);
    setClipsToBounds(false);
}

void QMAirPlayView::willMoveToSuperview(View* newSuperview)
{
    View::willMoveToSuperview(newSuperview);
    if (!newSuperview)
        return;
    // The content view has to exist first, because the control is added to it.
    layoutContentView();
    layoutAirPlayControl();
    // Inserting the control may already have reported to the delegate and moved the panel, so it
    // is put back in its shown place last.
    m_contentView->setOrigin(Point(0, 0));
}

void QMAirPlayView::layoutContentView()
{
    // Built once and kept, so moving the panel to another parent reuses it.
    if (m_contentView)
        return;
    m_contentView = new View(Rect(0, 0, bounds().size.width, bounds().size.height));
    // Black at 153 of 255, which is 60 % opaque.
    m_contentView->setBackgroundColor(QColor(0, 0, 0, 153));
    m_contentView->setCornerRadius(7);
    insertSubview(m_contentView, 0);
}

void QMAirPlayView::layoutAirPlayControl()
{
    // Without AirPlay support the panel stays empty, and a control that exists is not built again.
    if (!QMAirplayControl::isSupportAirPlayVideo() || m_control)
        return;
    auto* button = new Button(bounds());
    button->setContentMode(ContentMode::Center);
    button->setContentHorizontalAlignment(ContentHorizontalAlignment::Center);
    button->setContentVerticalAlignment(ContentVerticalAlignment::Top);
    button->setImage(Image::named(QStringLiteral("PlayerFullScreen-Btn-Airplay-Normal.png")));
    button->setImage(Image::named(QStringLiteral("PlayerFullScreen-Btn-Airplay-Highlighted.png")),
                     ControlStateHighlighted);
    // The image is aligned to the top of the button; the caption takes the strip from 34 to 48
    // below it.
    auto* label = new Label(Rect(0, 34, button->frame().size.width, 14));
    label->setFont(fonts::systemFont(12));
    label->setTextColor(QColor(142, 143, 148));
    label->setBackgroundColor(Qt::transparent);
    label->setTextAlignment(TextAlignment::Center);
    label->setText(QStringLiteral("AirPlay"));
    button->addSubview(label);
    // The 4 selects the left edge in showAirplayEvent().
    m_control = new QMAirplayControl_iPad(button, 4);
    m_control->setCenter(bounds().center());
    // Set before the control is added, so the report made during insertion already reaches this
    // view.
    m_control->setDelegate(this, this);
    m_control->setAutoresizingMask(45);
    m_contentView->addSubview(m_control);
}

void QMAirPlayView::airPlayControlPanelDelegateAirPlayActiveDidChange(QMAirplayControl* control)
{
    QPointer<View> content(m_contentView.data());
    // A null control counts as disabled.
    const bool enabled = control && control->enabled();
    const double width = bounds().size.width;
    View::animate(0.2, [content, enabled, width] {
        // Disabled moves the panel right by its full width: at a width of 60 it goes from x 0 to x
        // 60.
        if (content)
            content->setOrigin(Point(enabled ? 0 : width, 0));
    });
}

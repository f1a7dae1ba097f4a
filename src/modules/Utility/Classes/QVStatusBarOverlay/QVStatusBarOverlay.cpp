/*
 * Shows one download-finished message at a time, holding the views that make it up. A non-null
 * m_contentView marks the screen as taken: a call that finds it set reschedules itself, and
 * otherwise the views are built, parked above the window's top edge and slid down. A scheduled
 * dismiss() slides them back, and its completion deletes them and clears the ids, which lets a
 * waiting message in. The window itself is kept hidden between messages and used again. Delayed
 * calls are tied to the object's guard, so they can be cancelled when it goes.
 */
#include "modules/Utility/Classes/QVStatusBarOverlay/QVStatusBarOverlay.h"

#include "modules/Utility/Classes/Additions/ImageNamed.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Scheduler.h"
#include "platform/ui/Application.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

#include <QFontMetricsF>

#include <cmath>

using namespace platform::ui;
using namespace Qt::StringLiterals;

namespace {

constexpr double kStatusBarOverlayHeight = 20;
constexpr double kStatusBarOverlayWidth = 1024;
constexpr double kStatusBarOverlaySlide = 1.0;
const QColor kStatusBarOverlayTitleColour(189, 189, 189);
const QColor kStatusBarOverlaySuccessColour(110, 163, 8);

} // namespace

QVStatusBarOverlay::QVStatusBarOverlay() = default;

QVStatusBarOverlay::~QVStatusBarOverlay()
{
    // The scheduled calls capture this, so none may stay queued once the object is gone.
    platform::Scheduler::shared().cancelOwner(guard().ref());
}

// Null before the first message and again after each dismissal, which deletes the view. The same
// holds for the three accessors below, so callers should not keep these pointers.
View* QVStatusBarOverlay::contentView() const
{
    return m_contentView;
}

Label* QVStatusBarOverlay::textLabel() const
{
    return m_textLabel;
}

ImageView* QVStatusBarOverlay::downloadImageView() const
{
    return m_downloadImageView;
}

Label* QVStatusBarOverlay::downloadSuccessLabel() const
{
    return m_downloadSuccessLabel;
}

void QVStatusBarOverlay::showDownloadSuccessedWithVideoTitle(const QString& title, const QString& aid,
                                                             const QString& vid, double duration)
{
    sharedInstance().showDownloadSuccessed(title, aid, vid, duration);
}

void QVStatusBarOverlay::showDownloadSuccessed(const QString& title, const QString& aid, const QString& vid,
                                               double duration)
{
    auto& scheduler = platform::Scheduler::shared();
    if (m_contentView) {
        // Another message is on screen: this one tries again later.
        const QVariantMap info{{u"videoTitle"_s, title}, {u"aid"_s, aid}, {u"vid"_s, vid}, {u"duration"_s, duration}};
        // The arguments travel in a map because the caller's references may be dead by then. The
        // retry comes back through showDownloadSuccessed(), so it waits again if the screen is
        // still taken.
        scheduler.schedule(duration, [this, info] { showDownloadSuccessedWithUserInfoDict(info); }, guard().ref());
        return;
    }
    // Set only once the screen is free, so a waiting message does not change what a tap on the
    // current one reports.
    m_aid = aid;
    m_vid = vid;
    perpareToShowWithVideoTitle(title);
    // The slide and the timer start together, so the duration includes the slide in: with 3
    // seconds, the message is fully down after 1, starts to leave at 3 and is gone at about 4.
    View::animate(kStatusBarOverlaySlide, [this] { adjustFrames(); });
    scheduler.schedule(duration, [this] { dismiss(); }, guard().ref());
}

void QVStatusBarOverlay::showDownloadSuccessedWithUserInfoDict(const QVariantMap& info)
{
    showDownloadSuccessed(info.value(u"videoTitle"_s).toString(), info.value(u"aid"_s).toString(),
                          info.value(u"vid"_s).toString(), double(info.value(u"duration"_s).toInt()));
}

void QVStatusBarOverlay::perpareToShowWithVideoTitle(const QString& title)
{
    // The order matters: the views must exist before they get frames, and the title's placement
    // reads the label frame that adjustFrames() sets.
    setupViews();
    adjustFrames();
    adjustTextLabelFrameWithVideoTitle(title);
    // Making the overlay's window visible also makes it the key window. The previous one is noted
    // first and made key again below, so that it keeps the keyboard input.
    m_lastKeyWindow = Window::keyWindow();
    m_statusWindow->makeKeyAndVisible();
    Rect frame = m_contentView->frame();
    // Starts the content 20 points up, just outside the window; the animated adjustFrames() that
    // follows brings it back to y 0.
    frame.origin.y = -kStatusBarOverlayHeight;
    m_contentView->setFrame(frame);
    m_statusWindow->setHidden(false);
    if (m_lastKeyWindow)
        m_lastKeyWindow->makeKeyAndVisible();
    m_lastKeyWindow = nullptr;
}

void QVStatusBarOverlay::setupViews()
{
    // Each part is built only when missing. The window is made once, while the content, labels and
    // icon are made anew after each dismissal.
    if (!m_statusWindow) {
        m_statusWindow = std::make_unique<Window>(Rect(0, 0, kStatusBarOverlayWidth, kStatusBarOverlayHeight));
        // One level above the status bar, or the bar would cover the message.
        m_statusWindow->setWindowLevel(WindowLevelStatusBar + 1);
        m_statusWindow->setBackgroundColor(Qt::black);
        // Clipping hides the content while it is parked or sliding above the top edge.
        m_statusWindow->setClipsToBounds(true);
        auto* tap = new TapGestureRecognizer(m_statusWindow.get(), [this](GestureRecognizer*) { didClickStatusView(); });
        m_statusWindow->addGestureRecognizer(tap);
    }
    if (!m_contentView) {
        m_contentView = new View(Rect(0, 0, kStatusBarOverlayWidth, kStatusBarOverlayHeight));
        m_contentView->setBackgroundColor(Qt::transparent);
    }
    if (!m_textLabel) {
        m_textLabel = new Label();
        m_textLabel->setTextAlignment(TextAlignment::Center);
        m_textLabel->setFont(fonts::boldSystemFont(14));
        m_textLabel->setTextColor(kStatusBarOverlayTitleColour);
        m_textLabel->setBackgroundColor(Qt::transparent);
    }
    if (!m_downloadImageView) {
        m_downloadImageView = new ImageView(ImageNamed::imageNamed(u"Icon-CacheSuccess.png"_s));
        // Only y and the size are final here; x depends on the title's width and is set by
        // adjustTextLabelFrameWithVideoTitle().
        m_downloadImageView->setFrame(Rect(0, 4, 15, 11));
    }
    if (!m_downloadSuccessLabel) {
        m_downloadSuccessLabel = new Label(Rect(0, 0, 60, kStatusBarOverlayHeight));
        m_downloadSuccessLabel->setText(u"缓存成功"_s);
        m_downloadSuccessLabel->setTextAlignment(TextAlignment::Left);
        m_downloadSuccessLabel->setFont(fonts::boldSystemFont(14));
        m_downloadSuccessLabel->setTextColor(kStatusBarOverlaySuccessColour);
        m_downloadSuccessLabel->setBackgroundColor(Qt::transparent);
    }
    if (!m_contentView->superview())
        m_statusWindow->addSubview(m_contentView);
    for (View* child : {static_cast<View*>(m_textLabel.data()), static_cast<View*>(m_downloadImageView.data()),
                        static_cast<View*>(m_downloadSuccessLabel.data())}) {
        if (!child->superview())
            m_contentView->addSubview(child);
    }
}

void QVStatusBarOverlay::adjustFrames()
{
    // Over the status bar; where it is hidden, in its place at the top edge.
    Rect frame = Application::shared().statusBarFrame();
    if (frame.size.width <= 0 || frame.size.height <= 0)
        frame = Rect(0, 0, Screen::mainScreen()->bounds().width(), kStatusBarOverlayHeight);
    m_statusWindow->setFrame(frame);
    m_contentView->setFrame(Rect(0, 0, kStatusBarOverlayWidth, kStatusBarOverlayHeight));
    // The content's origin is 0,0 at this point, so its frame also fits the label inside it.
    m_textLabel->setFrame(m_contentView->frame());
}

void QVStatusBarOverlay::adjustTextLabelFrameWithVideoTitle(const QString& title)
{
    m_textLabel->setText(title);
    const Rect label = m_textLabel->frame();
    const double width = std::min(QFontMetricsF(fonts::boldSystemFont(14)).horizontalAdvance(title), label.size.width);
    // The empty space on either side of the centred title. With a label 1024 wide and a title 200
    // wide it is 412, which puts the icon at 412 - 15 - 8 = 389 and the success text at 1024 - 412
    // + 2 = 614.
    const double margin = std::floor(label.size.width / 2 - width / 2);
    Rect icon = m_downloadImageView->frame();
    icon.origin.x = label.origin.x + margin - icon.size.width - 8;
    m_downloadImageView->setFrame(icon);
    Rect success = m_downloadSuccessLabel->frame();
    success.origin.x = label.origin.x + label.size.width - margin + 2;
    m_downloadSuccessLabel->setFrame(success);
}

void QVStatusBarOverlay::dismiss()
{
    if (!m_contentView)
        return;
    View::animate(
        kStatusBarOverlaySlide,
        [this] {
            Rect frame = m_contentView->frame();
            frame.origin.y = -kStatusBarOverlayHeight;
            m_contentView->setFrame(frame);
        },
        [this, ref = guard().ref()](bool) {
            // The animation may finish after the object is gone; the reference is checked before
            // any member is touched.
            if (!ref.alive())
                return;
            // The list takes raw pointers before the loop starts, so the children come before the
            // content view that holds them.
            for (View* view : {static_cast<View*>(m_downloadSuccessLabel.data()),
                               static_cast<View*>(m_downloadImageView.data()), static_cast<View*>(m_textLabel.data()),
                               m_contentView.data()}) {
                if (view)
                    view->removeAndDelete();
            }
            m_downloadSuccessLabel = nullptr;
            m_downloadImageView = nullptr;
            m_textLabel = nullptr;
            // From here a waiting message finds the screen free. During the slide out the pointer
            // is still set, so a message arriving then waits.
            m_contentView = nullptr;
            m_statusWindow->setHidden(true);
            m_lastKeyWindow = nullptr;
            m_vid.clear();
            m_aid.clear();
        });
}

void QVStatusBarOverlay::didClickStatusView()
{
    // The ids are cleared at the end of a dismissal, so a tap without a current video posts
    // nothing.
    if (m_vid.isEmpty())
        return;
    QVariantMap info{{u"vid"_s, m_vid}};
    if (!m_aid.isEmpty())
        info.insert(u"aid"_s, m_aid);
    platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(kNotificationDidClickQVStatusBar), nullptr,
                                                       info);
}

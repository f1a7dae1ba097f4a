/*
 * Shows a provider's web page under a title bar, for login or for binding an account according to
 * the type. The page comes from the ProviderWebPages service, and its history buttons are moved
 * into the bar. The constructor therefore makes the page and the bar first and places the buttons
 * last. A reset replaces the page and repeats the placing, while back flips to a sibling view
 * under the same parent.
 */
#include "Class/View/ProviderViews/OtherLoginView.h"

#include "Class/View/ProviderViews/ProviderWebPage.h"
#include "platform/foundation/Services.h"
#include "platform/ui/Button.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

using namespace platform::ui;

OtherLoginView::OtherLoginView(const Rect& frame, int type) : View(frame), m_type(type)
{
    setBackgroundColor(Qt::transparent);
    const double w = frame.width();
    addOtherLoginWebView(webFrame());

    auto* bar = new ImageView(Rect(0, 0, w, 67));
    bar->setImage(Image::named(QStringLiteral("AlertTopBar-Bg.png")).stretchable(40, 20));
    bar->setAutoresizingMask(AutoresizingFlexibleWidth);
    bar->setTag(kTitleBarTag);
    bar->setUserInteractionEnabled(true);
    // Index 0 puts the bar behind the web page, which was added before it.
    insertSubview(bar, 0);
    m_titleBar = bar;

    m_titleLabel = new Label(Rect(0, 0, 200, 40));
    m_titleLabel->setCenter(Point(w / 2, 40));
    m_titleLabel->setText(type == 1 ? QStringLiteral("第三方登录") : type == 2 ? QStringLiteral("第三方绑定") : QString());
    m_titleLabel->setBackgroundColor(Qt::transparent);
    m_titleLabel->setTextAlignment(TextAlignment::Center);
    m_titleLabel->setFont(fonts::systemFont(20));
    m_titleLabel->setTextColor(QColor::fromRgbF(0.38, 0.37, 0.37));
    m_titleLabel->setShadowColor(Qt::white);
    m_titleLabel->setShadowOffset(Size(0, 1));
    addSubview(m_titleLabel);

    m_backBtn = new Button(Rect(30, 25, 35, 30));
    m_backBtn->setImage(Image::named(QStringLiteral("Back.png")));
    m_backBtn->addTarget(this, &OtherLoginView::back, ControlEventTouchUpInside);
    addSubview(m_backBtn);
    placeHistoryButtons();
    setTag(kTag);
}

OtherLoginView::~OtherLoginView() = default;

Rect OtherLoginView::webFrame() const
{
    const Rect f = frame();
    // Starts below the 67-point bar and leaves 16 points at the right and 1 at the bottom: a view
    // of 800 x 600 gives a page of 767 x 532.
    return Rect(17, 67, f.width() - 33, f.height() - 68);
}

void OtherLoginView::addOtherLoginWebView(const Rect& frame)
{
    m_webView = platform::service<ProviderWebPages>()->makeProviderWebPage(frame);
    if (m_webView)
        addSubview(m_webView);
}

void OtherLoginView::placeHistoryButtons()
{
    // The service may have given no page, and the buttons need the bar as their parent.
    if (!m_webView || !m_titleBar)
        return;
    const double w = frame().width();
    if (Button* forward = m_webView->forwardBtn()) {
        forward->setFrame(Rect(w - 50, 32, 20, 20));
        m_titleBar->addSubview(forward);
    }
    if (Button* backward = m_webView->backBtn()) {
        backward->setFrame(Rect(w - 80, 32, 20, 20));
        m_titleBar->addSubview(backward);
    }
}

void OtherLoginView::resetWebView()
{
    if (!m_webView) {
        m_webView = nullptr;
        return;
    }
    // Read before the old page is deleted, so that the new page can report to the same object.
    QObject* delegate = m_webView->userCenterWebViewDelegate();
    m_webView->removeAndDelete();
    addOtherLoginWebView(webFrame());
    if (m_webView) {
        m_webView->setUserCenterWebViewDelegate(delegate);
        placeHistoryButtons();
    }
}

void OtherLoginView::back()
{
    View* parent = superview();
    if (!parent)
        return;
    View* below = nullptr;
    for (View* sibling : parent->subviews()) {
        const int tag = sibling->tag();
        // Takes the first sibling whose tag is none of these three as the view to reveal; if there
        // is none, the flip only hides this view.
        if (tag != 1111 && tag != 1113 && tag != 1114) {
            below = sibling;
            break;
        }
    }
    // Guarded pointers let the block skip a view that has been deleted before it runs.
    QPointer<OtherLoginView> self(this);
    QPointer<View> target(below);
    View::transitionWithView(parent, 0.5, ViewTransition::FlipFromRight, [self, target] {
        if (self)
            self->setHidden(true);
        if (target)
            target->setHidden(false);
    });
}

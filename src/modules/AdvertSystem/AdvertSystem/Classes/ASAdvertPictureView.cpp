/*
 * Runs a picture advert from request to close. updateAdvertView asks the manager for an advert;
 * the reply arrives as a broadcast notification, which is matched by advert type before its first
 * advert is kept and its picture fetched through the media cache. A decoded picture goes onto a
 * button that fills the view, and the owner hears of each stage through its callbacks. The view
 * belongs to whatever superview it is put in and can outlive this object, so callbacks check a
 * guard reference before touching it. The factory at the end builds this view and the pre-roll
 * player for callers that know only their interfaces.
 */
#include "modules/AdvertSystem/AdvertSystem/Classes/ASAdvertPictureView.h"

#include "modules/AdvertSystem/AdvertSystem/Classes/ASAdvertPlayerViewController.h"
#include "modules/AdvertSystem/AdvertSystem/Classes/ASAdvertResourceCache.h"
#include "modules/NimbHTTPRequest/NimbHTTPRequest.h"
#include "platform/foundation/Services.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"

#include <QImage>

using namespace platform::ui;

namespace {

// The picture advert's view: it tells its owner when it leaves its superview.
class AdvertPictureHostView : public View {
public:
    explicit AdvertPictureHostView(const Rect& frame) : View(frame) {}
    std::function<void()> leaving;
    void willMoveToSuperview(View* newSuperview) override
    {
        // Fires only on a real removal: being put into a first superview or moved straight to
        // another one passes a non-null newSuperview and is not a departure.
        if (!newSuperview && superview() && leaving)
            leaving();
    }
};

} // namespace

// Builds the view and starts listening, but asks for nothing: no advert is requested until the
// owner calls updateAdvertView.
ASAdvertPictureView::ASAdvertPictureView(const Rect& frame, const AdRequestItem& request)
    : m_adRequestItem(request), m_advertType(request.advertType())
{
    auto* host = new AdvertPictureHostView(frame);
    host->leaving = [this, alive = m_guard.ref()] {
        if (alive.alive())
            viewWillLeaveSuperview();
    };
    m_view = host;
    m_view->setBackgroundColor(Qt::transparent);
    m_view->setContentMode(ContentMode::ScaleAspectFill);
    m_view->setUserInteractionEnabled(true);
    m_view->setClipsToBounds(false);
    auto* picture = new Button(m_view->bounds());
    picture->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    picture->setBackgroundColor(Qt::transparent);
    picture->setAdjustsImageWhenHighlighted(false);
    // The button stays disabled until a picture is in place, so a tap on the empty view cannot
    // count as a click.
    picture->setEnabled(false);
    picture->addTarget(picture, [this, alive = m_guard.ref()](Control*, const Event*) {
        if (alive.alive())
            advertImgBtnClick();
    }, ControlEventTouchUpInside);
    // At the bottom of the stack, so that the close button added later lies above the picture and
    // gets its own taps.
    m_view->insertSubview(picture, 0);
    m_advertImgBtn = picture;
    m_observer = platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(ASAdvertManagerNotificationAdRequestFinished), nullptr,
        [this, alive = m_guard.ref()](const platform::Notification& note) {
            if (alive.alive())
                adRequestFinished(note);
        });
}

// The observer and the pending cache request go first, so neither can call back during teardown.
// The leaving callback is cleared because the superview may keep the view longer than this object
// lives; a view without a superview has no other owner and is deleted here.
ASAdvertPictureView::~ASAdvertPictureView()
{
    m_observer.reset();
    ASAdvertResourceCache::shareInstance().RemoveRequestDelegate(m_guard.ref());
    if (m_view) {
        static_cast<AdvertPictureHostView*>(m_view.data())->leaving = nullptr;
        if (!m_view->superview())
            delete m_view.data();
    }
}

View* ASAdvertPictureView::view()
{
    return m_view.data();
}

void ASAdvertPictureView::track(int kind)
{
    platform::service<ASAdvertManager>()->postAdvertTrack(m_advertItem, kind);
}

void ASAdvertPictureView::updateAdvertView()
{
    m_imageLoadDone = false;
    platform::service<ASAdvertManager>()->requestAdvertInfo(m_adRequestItem);
}

void ASAdvertPictureView::adRequestFinished(const platform::Notification& note)
{
    // Replies for other advert types reach this observer too; they are dropped by the type check
    // below.
    if (note.userInfo.isEmpty())
        return;
    if (note.userInfo.value(QString::fromLatin1(ASAdvertManagerNotificationKeyAdvertType)).toInt() != m_advertType)
        return;
    const ASAdvertItemList adverts =
        note.userInfo.value(QString::fromLatin1(ASAdvertManagerNotificationKeyAdvertInfo)).value<ASAdvertItemList>();
    // An empty list and a null first entry are both treated as a failed request. Adverts after the
    // first are not used.
    if (adverts.isEmpty() || !adverts.first()) {
        if (requestFailed)
            requestFailed(this);
        return;
    }
    // The same advert again changes nothing.
    if (m_advertItem && adverts.first()->advertURL == m_advertItem->advertURL) {
        // Sameness is judged by the media address alone. The owner is told requestFailed, while
        // the picture already up stays and no new fetch or exposure follows.
        if (requestFailed)
            requestFailed(this);
        return;
    }
    m_advertItem = adverts.first();
    // requestFinished means that advert details have arrived; the picture has its own callback,
    // loaded.
    requestNewAdvertImage();
    if (requestFinished)
        requestFinished(this);
}

void ASAdvertPictureView::requestNewAdvertImage()
{
    if (!m_advertItem)
        return;
    // With no media address there is nothing to fetch, so the exposure is counted at once.
    if (m_advertItem->advertURL.isEmpty()) {
        track(ASAdvertTrackExposure);
        return;
    }
    // m_advertItem is already the new advert here. Dropping the old picture and disabling the
    // button keeps a tap meant for the old one from being tracked against the new one.
    if (m_advertImgBtn) {
        m_advertImgBtn->setImage(Image());
        m_advertImgBtn->setEnabled(false);
    }
    const platform::GuardRef alive = m_guard.ref();
    // The guard reference also identifies this requester to the cache: the destructor hands in the
    // same guard to withdraw the request.
    ASAdvertResourceCache::shareInstance().requestResourceCacheViaUrl(
        QUrl(m_advertItem->advertURL), alive,
        [this, alive](NimbHTTPRequest& request) {
            if (alive.alive())
                advertImgRequestSuccess(request);
        },
        [this, alive](NimbHTTPRequest&) {
            if (alive.alive())
                advertImgRequestFailed();
        });
}

// Bytes that do not decode give a null QImage: the button then stays empty and disabled, and
// loaded is not called.
void ASAdvertPictureView::advertImgRequestSuccess(NimbHTTPRequest& request)
{
    const QImage picture = QImage::fromData(request.responseData());
    if (!picture.isNull() && m_advertImgBtn) {
        addAdvertViewCloseBtn();
        m_advertImgBtn->setImage(Image(picture));
        m_advertImgBtn->setEnabled(true);
        m_imageLoadDone = true;
        if (loaded)
            loaded(this);
    }
    // Exposure counts once the fetch succeeded, picture or not.
    track(ASAdvertTrackExposure);
}

// A failed fetch tracks no exposure, unlike one whose bytes merely fail to decode.
void ASAdvertPictureView::advertImgRequestFailed()
{
    if (m_advertImgBtn)
        m_advertImgBtn->setEnabled(false);
}

// Runs for each picture that loads, so an earlier close button is removed before a new one is
// made. Only the pause and banner types get a close button; other types get the border alone.
void ASAdvertPictureView::addAdvertViewCloseBtn()
{
    if (m_closeBtn) {
        m_closeBtn->removeAndDelete();
        m_closeBtn = nullptr;
    } else {
        m_view->setBorder(1, Qt::white);
    }
    if (m_advertType != ASAdvertTypePause && m_advertType != ASAdvertTypeBanner)
        return;
    const Image picture = Image::named(QStringLiteral("PlayerFullScreen-Btn-CloseAD.png"));
    const Size size = picture.size();
    auto* close = new Button(Rect(0, 0, size.width, size.height));
    close->setImage(picture);
    close->setAutoresizingMask(AutoresizingFlexibleLeftMargin | AutoresizingFlexibleRightMargin
                               | AutoresizingFlexibleTopMargin | AutoresizingFlexibleBottomMargin);
    close->addTarget(close, [this, alive = m_guard.ref()](Control*, const Event*) {
        if (alive.alive())
            closeBtnClicked();
    }, ControlEventTouchUpInside);
    const Rect bounds = m_view->bounds();
    // In a view 300 wide with a 20 by 20 button, a banner's button is centred at x = 300 - 5 - 10
    // = 285, halfway down; a pause picture's is at x = 300 - 2 - 10 = 288, y = 4 + 10 = 14.
    if (m_advertType == ASAdvertTypeBanner)
        close->setCenter(Point(bounds.width() - 5 - size.width / 2, bounds.height() / 2));
    else
        close->setCenter(Point(bounds.width() - 2 - size.width / 2, 4 + size.height / 2));
    m_view->addSubview(close);
    m_closeBtn = close;
}

// An advert without a jump address ignores taps: no click is tracked and the owner is not called.
void ASAdvertPictureView::advertImgBtnClick()
{
    if (!m_advertItem || m_advertItem->jumpURLStr.isEmpty())
        return;
    track(ASAdvertTrackClick);
    if (clicked)
        clicked(m_advertItem->jumpURLStr);
}

// The view does not take itself down; it asks the owner to, through shouldBeRemoved.
void ASAdvertPictureView::closeBtnClicked()
{
    track(ASAdvertTrackFinish);
    if (shouldBeRemoved)
        shouldBeRemoved(this);
}

// Reached from the host view's leaving callback. Before an advert has arrived there is nothing to
// report.
void ASAdvertPictureView::viewWillLeaveSuperview()
{
    if (m_advertItem)
        track(ASAdvertTrackFinish);
}

namespace AdvertSystem {

QMPlayerAdvertFactory advertViewMakers()
{
    QMPlayerAdvertFactory factory;
    factory.advertPlayer = [](const Rect& frame, ASAdvertPlayerViewControllerDelegate* delegate) {
        return std::unique_ptr<ASAdvertPlayerViewController_iPad>(new ASAdvertPlayerViewController(frame, delegate));
    };
    factory.advertView = [](const Rect& frame, const AdRequestItem& request) {
        return std::unique_ptr<ASAdvertView>(new ASAdvertPictureView(frame, request));
    };
    return factory;
}

} // namespace AdvertSystem

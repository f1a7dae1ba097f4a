#pragma once
// A picture advert that loads itself: the pause picture of the player
// screen (type 1) and the detail page's banner (type 2). Given a filled
// request, it asks the advert manager for an advert, loads the picture
// through the advert media cache, shows it with a close button, and reports
// exposure, click and close to the manager and its progress to its owner
// (the callbacks of ASAdvertView).
//
// Owned by the main thread: the owner holds this object, the view it is put
// in holds the view.
#include "modules/AdvertSystem/AdvertSystem/Classes/ASAdvertInterfaces.h"
#include "platform/foundation/Guard.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"

#include <QPointer>

class NimbHTTPRequest;


class ASAdvertPictureView : public ASAdvertView {
public:
    // `initWithFrame:ADRequestItem:`
    ASAdvertPictureView(const platform::ui::Rect& frame, const AdRequestItem& request);
    ~ASAdvertPictureView() override;

    platform::ui::View* view() override;
    void updateAdvertView() override;
    ASAdvertItemPtr advertItem() const override { return m_advertItem; }
    bool imageIsLoaded() const { return m_imageLoadDone; }
    int advertType() const { return m_advertType; }
    platform::ui::Button* advertImgBtn() const { return m_advertImgBtn.data(); }
    platform::ui::Button* closeBtn() const { return m_closeBtn.data(); }

private:
    void adRequestFinished(const platform::Notification& note);
    void requestNewAdvertImage();
    void advertImgRequestSuccess(NimbHTTPRequest& request);
    void advertImgRequestFailed();
    void addAdvertViewCloseBtn();
    void closeBtnClicked();
    void advertImgBtnClick();
    void viewWillLeaveSuperview();
    void track(int kind);

    QPointer<platform::ui::View> m_view;
    QPointer<platform::ui::Button> m_advertImgBtn;
    QPointer<platform::ui::Button> m_closeBtn;
    ASAdvertItemPtr m_advertItem;
    AdRequestItem m_adRequestItem;
    int m_advertType = ASAdvertTypePause;
    bool m_imageLoadDone = false;
    platform::ObserverToken m_observer;
    platform::Guard m_guard;
};

namespace AdvertSystem {
// The makers of the pre-roll player and the picture advert (the web page
// maker is the web library's).
QMPlayerAdvertFactory advertViewMakers();
} // namespace AdvertSystem

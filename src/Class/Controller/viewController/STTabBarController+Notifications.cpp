// What the bar hears from the rest of the client (channel list and icon
// updates, subscription news, the end of the launch loading page, batch
// uploads) and the entry points into the downloads page and the personal
// centre.
#include "Class/Controller/viewController/STTabBarController.h"
#include "Class/Controller/viewController/PersonalCenterViewController.h"

#include "modules/DataCenter/DataManager/ChannelDataManager.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

using namespace platform::ui;

// Every handler holds a guarded pointer to the bar and tests it first, so a notification that
// arrives after the bar is gone does nothing. viewDidLoad calls this and viewDidUnload calls
// removeNotifications; without that pairing a reloaded view would be registered twice and each
// handler would run twice.
void STTabBarController::registerNotifications()
{
    auto& centre = platform::NotificationCenter::defaultCenter();
    QPointer<STTabBarController> self(this);
    // The outer lambda may capture by reference because it is used only within this call. The
    // inner one outlives the call, so it must copy self and fn.
    auto on = [&](const char* name, std::function<void(const platform::Notification&)> fn) {
        m_observers.push_back(centre.addObserver(name, nullptr, [self, fn](const platform::Notification& n) {
            if (self)
                fn(n);
        }));
    };
    on(kSubscribedAlbumVideoUpdated, [this](const auto&) { subscribedAlbumUpdated(); });
    on(kSubscribedAlbumVideoUnUpdated, [this](const auto&) { subscribedAlbumUnUpdated(); });
    on(kNotificationChannelBasicInfoUpdate, [this](const auto&) { channelBasicInfoUpdated(); });
    // The cast is unchecked: whoever posts this name has to pass a ChannelItem, or null, as the
    // object. channelImageUpdated handles the null.
    on(kNotificationChannelImageUpdate, [this](const platform::Notification& n) {
        channelImageUpdated(static_cast<const ChannelItem*>(n.object));
    });
    on(kLILoadingViewDidFinishedNotification, [this](const auto&) { showUserGuidance(); });
}

void STTabBarController::removeNotifications()
{
    m_observers.clear();
    // This observer is kept apart from m_observers because checkVideoLibaryForBatchUpload adds it
    // on demand, not registerNotifications.
    m_batchUploadObserver.reset();
}

customDragView* STTabBarController::getPersonalCenterDragView() const
{
    return barIconOfCode<customDragView>(kPersonalCenterCode);
}

// With no such icon the answer is 0, which is not a usable tag: the index derived from it below
// would be minus kBaseTag. enterPersonalCenter therefore tests for the icon before it asks for the
// index.
int STTabBarController::getPersonalCenterDragViewTag() const
{
    const customDragView* d = getPersonalCenterDragView();
    return d ? d->tag() : 0;
}

// Counts places on the bar, which are not page indexes: the More icon fills a place but has no
// page. When the icon is missing the result is the size of the bar, one past its last place.
int STTabBarController::getTabBarPersonalCenterViewPos() const
{
    for (size_t i = 0; i < m_inViewArray.size(); ++i)
        if (m_inViewArray[i]->cateCode() == kPersonalCenterCode)
            return int(i);
    return int(m_inViewArray.size());
}

int STTabBarController::getPersonalCenterViewControllerIndexInViewControllers() const
{
    return getPersonalCenterDragViewTag() - kBaseTag;
}

void STTabBarController::addNewImgViewOnPersonalCenterDragView()
{
    if (customDragView* d = getPersonalCenterDragView())
        d->addPushNewImageView();
}

void STTabBarController::removeNewImgViewOnPersonalCenterDragView()
{
    if (customDragView* d = getPersonalCenterDragView())
        d->removePushNewImageView();
}

void STTabBarController::subscribedAlbumUpdated()
{
    addNewImgViewOnPersonalCenterDragView();
}

void STTabBarController::subscribedAlbumUnUpdated()
{
    removeNewImgViewOnPersonalCenterDragView();
}

void STTabBarController::selectPersonalCenterDragView()
{
    customDragView* d = getPersonalCenterDragView();
    if (!d)
        return;
    resetTabBarImageState(d);
    reSetTTViewImageState(d);
    // More is looked up only after the two passes, because the first of them can rebuild the bar
    // and replace its icons.
    if (customMoreImgView* more = getCustomMoreImgView())
        more->setUnSelected();
}

// Searches the bar first and the box only when the bar has no icon of that code. A channel without
// an icon is ignored.
void STTabBarController::channelImageUpdated(const ChannelItem* channel)
{
    if (!channel)
        return;
    const int code = channel->channelID.toInt();
    _customImgView* icon = nullptr;
    for (_customImgView* v : m_inViewArray)
        if (v->cateCode() == code) {
            icon = v;
            break;
        }
    if (!icon)
        for (customDragView* v : m_outViewArray)
            if (v->cateCode() == code) {
                icon = v;
                break;
            }
    if (icon)
        updateChannelImage(icon, code);
}

void STTabBarController::updateChannelImage(_customImgView* icon, int cateCode)
{
    // An image that cannot be loaded leaves the old one in its slot, so an icon with only some of
    // its files present never turns blank.
    auto replace = [](Image& slot, const QString& path) {
        const Image loaded = _getImageFromPath(path);
        if (!loaded.isNull())
            slot = loaded;
    };
    replace(icon->gray_normalImg, _getGrayNormalImageFile(cateCode));
    replace(icon->white_normalImg, _getWhiteNormalImageFile(cateCode));
    replace(icon->highlightImg, _getHighlightImageFile(cateCode));
    // From here the big images come from their own files. Until such an update they are copies of
    // the normal image, since makeItem fills all four from one file.
    replace(icon->gray_bigImg, _getGrayBigImageFile(cateCode));
    replace(icon->white_bigImg, _getWhiteBigImageFile(cateCode));
    auto* d = qobject_cast<customDragView*>(icon);
    if (d && d->cateCode() == m_currChannelCateCode)
        d->setImage(d->highlightImg);
    for (_customImgView* v : m_inViewArray)
        if (auto* each = qobject_cast<customDragView*>(v))
            each->updateDragViewIconImage();
    for (customDragView* each : m_outViewArray)
        each->updateDragViewIconImage();
}

void STTabBarController::showUserGuidance()
{
    const auto n = platform::service<STTabBarNeighbours>();
    if (n && n->isPlayerShown())
        return;
    // The first-run guidance is never due in this client, and none is shown
    // by the bar, so there is nothing to create or bring to the front.
}

void STTabBarController::checkVideoLibaryForBatchUpload()
{
    QPointer<STTabBarController> self(this);
    // Observer and flag are both in place before the check is asked for, so an answer posted
    // during that call is still heard and accepted. Assigning to the same member means a repeated
    // call replaces the earlier observer.
    m_batchUploadObserver = platform::NotificationCenter::defaultCenter().addObserver(
        kLoadLibaryVideoBatchUpload, nullptr, [self](const platform::Notification& n) {
            if (self)
                self->loadLibaryVideoBatchUpload(n.userInfo.value("object"));
        });
    m_batchUploadActive = true;
    if (const auto n = platform::service<STTabBarNeighbours>())
        n->checkVideoLibaryForBatchUpload();
}

void STTabBarController::loadLibaryVideoBatchUpload(const QVariant& object)
{
    if (object.typeId() == QMetaType::QVariantList && !object.toList().isEmpty()) {
        if (const auto n = platform::service<STTabBarNeighbours>(); n && m_batchUploadActive)
            n->showVideoBatchUploadView(view());
    } else {
        // An empty list, or an object that is no list, ends the round: later lists are ignored
        // until checkVideoLibaryForBatchUpload sets the flag again.
        m_batchUploadActive = false;
    }
}

void STTabBarController::downLoadDragViewTouched(DownLoadDragView* icon)
{
    int index = icon->tag() - kBaseTag;
    if (index < 0 || index >= int(viewControllers().size()))
        return;
    // The downloads page shows, not a page a search from it pushed: as a
    // channel's tab does, the pages over it go while it is still hidden.
    if (getCurrNavigationController(index) != selectedViewController())
        popViewControllerIfNeed(index);
    // This has to run before m_currSelIndex changes, since it compares the two to tell a new
    // selection from a second tap on the same tab.
    _setSelectedIndex(index);
    if (rebuildIfChannelsChanged()) {
        // The rebuilt bar selected the downloads page again by its code, but
        // its icons are new ones: the first icon took the highlight that a
        // rebuild gives when nothing else has it, and the new downloads icon
        // does not know it was tapped. The tapped icon shows it instead.
        DownLoadDragView* rebuilt = getDownloadDragView();
        if (!rebuilt)
            return;
        icon = rebuilt;
        // The rebuild numbers the icons anew. With home, two channels, rank and downloads, the
        // downloads page has index 4; one more channel with a page on the bar makes it 5.
        index = icon->tag() - kBaseTag;
        icon->setBSelected(true);
    }
    m_currSelIndex = index;
    popViewControllerIfNeed(index);
    if (m_customBgImgView)
        m_customBgImgView->removeAndDelete();
    for (_customImgView* v : m_inViewArray) {
        if (!v->isDragViewDidSelect())
            continue;
        if (auto* more = qobject_cast<customMoreImgView*>(v))
            more->setUnSelected();
        else if (auto* d = qobject_cast<customDragView*>(v)) {
            d->setImage(d->gray_normalImg);
            d->setTitleLabelTextColor();
        }
        // The search stops at the first selected icon, so it relies on the bar having one at most.
        break;
    }
    // A channel chosen from the box lights both More on the bar and its own icon in the box, so
    // the box needs a pass of its own.
    for (customDragView* d : m_outViewArray)
        if (d->isDragViewDidSelect()) {
            d->setImage(d->gray_normalImg);
            if (Label* l = d->titleLabel())
                l->setTextColor(_customImgView::kTitleNormalColor);
            break;
        }
}

void STTabBarController::enterDownloadPage()
{
    if (DownLoadDragView* d = getDownloadDragView()) {
        downLoadDragViewTouched(d);
        // The handler above marks the icon as selected only after a rebuild, so in the ordinary
        // case the mark is set here.
        if (!d->bSelected())
            d->setBSelected(true);
    }
}

void STTabBarController::enterPersonalCenter()
{
    if (!getPersonalCenterDragView())
        return;
    const int index = getPersonalCenterViewControllerIndexInViewControllers();
    // Entering the tab that is already selected must do nothing: _setSelectedIndex would treat it
    // as a second tap.
    if (index != m_currSelIndex) {
        _setSelectedIndex(index);
        m_currSelIndex = index;
    }
}

void STTabBarController::enterPersonalCenterSubPage(int row)
{
    if (const auto n = platform::service<STTabBarNeighbours>())
        n->enterPersonalCenterSubPage(row);
}

// A push first closes an open detail page, then opens row 4, refreshes the page and posts the
// update. The bar is tested again after the calls into other parts, as they might end its life.
// The status request at the end is made with or without a push.
void STTabBarController::enterPersonalCenterSubscribePage(bool fromPush)
{
    QPointer<STTabBarController> self(this);
    if (fromPush) {
        if (const auto n = platform::service<STTabBarNeighbours>())
            n->closePersonalCenterDetailPage();
        if (!self)
            return;
        enterPersonalCenterSubPage(4);
        if (!self)
            return;
        if (auto* centre = dynamic_cast<PersonalCenterViewController*>(getSelectedPersonalCenterViewController()))
            centre->refreshSubscribedAlbumVideosOnPushNotification();
        // This comes back to the bar through registerNotifications and puts the new mark on the
        // personal centre icon.
        platform::NotificationCenter::defaultCenter().post(kSubscribedAlbumVideoUpdated);
    }
    if (self)
        if (const auto n = platform::service<STTabBarNeighbours>())
            n->requestVideosUpdateStatus();
}

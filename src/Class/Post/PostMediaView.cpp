/*
 * Shows one uploaded or uploading video as a tile, together with the popover menu for its actions
 * and the table row that holds four tiles. initWithFrame must follow the constructor, since it
 * creates the subviews that fill writes to. fill loads an item: type 1 is an upload in progress or
 * queued, other types show a status picture. Taps run from touchesBegan, which switches the row
 * off, to tapped, which pauses, queues, starts, plays or selects and later switches the row on
 * again. Stored thumbnails and progress notices are matched by vid, because a tile can be given
 * another item meanwhile.
 */
#include "Class/Post/PostMediaView.h"

#include "Class/Controller/VideoPlayerController/BasicVideoController.h"
#include "Class/PersonalCenter/PersonalCenterShell.h"
#include "Class/Post/PostMediaViewController.h"
#include "Class/Post/UploadPagesShell.h"
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/DownloadCenter/DownloadCenter/DownloadAdapter.h"
#include "modules/DownloadCenter/DownloadCenter/DownloadManager.h"
#include "modules/LogCenter/LogCenter+PersonalCenter.h"
#include "modules/Utility/Classes/Additions/Dispatch.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/Scheduler.h"
#include "platform/ui/Button.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PopoverController.h"
#include "platform/ui/ProgressView.h"

#include <QDateTime>
#include <QTimeZone>

using namespace platform::ui;

namespace {
// One state of a video that is no longer in the upload queue: the number held in videoStatus, the
// picture shown for it and its UTF-8 label.
struct PostMediaViewStatus {
    int code;
    const char* picture;
    const char* name;
};

// Searched with the numeric videoStatus of tiles whose type is not 1. Code 40 is also tested by
// number in fill and tapped, so changing it here alone would separate the picture from the play
// and menu behaviour.
constexpr PostMediaViewStatus kPostMediaViewStatuses[] = {
    {9, "DownloadUpload-Image-MeidaWait.png", "准备上传"},
    {10, "DownloadUpload-Image-Uploading.png", "正在上传"},
    {11, "DownloadUpload-Image-Stop.png", "暂停上传"},
    {12, "DownloadUpload-Image-UploadError.png", "上传失败"},
    {20, "DownloadUpload-Image-UploadError.png", "截图失败"},
    {21, "DownloadUpload-Image-Transcoding.png", "正在转码"},
    {22, "DownloadUpload-Image-TranscodingError.png", "转码失败"},
    {30, "DownloadUpload-Image-Review.png", "正在审核"},
    {37, "DownloadUpload-Image-ReviewError.png", "审核失败"},
    {40, "video_bg_frame_Horizontal.png", "通过审核"},
};

// Returns a pointer into the constant table, which the caller does not own, or null for an
// unlisted code; statusPictureName and statusName turn that null into an empty string.
const PostMediaViewStatus* postMediaViewStatus(int code)
{
    for (const auto& s : kPostMediaViewStatuses)
        if (s.code == code)
            return &s;
    return nullptr;
}

Label* postMediaViewLabel(View* parent, const Rect& frame, double size, const QColor& colour)
{
    auto* label = new Label(frame);
    label->setFont(platform::ui::fonts::systemFont(size));
    label->setTextColor(colour);
    label->setBackgroundColor(Qt::transparent);
    parent->addSubview(label);
    return label;
}

} // namespace

PostMediaView::PostMediaView(const Rect& frame, bool isVerticalMode) : PosterViewForUpload(frame, isVerticalMode) {}

PostMediaView::~PostMediaView()
{
    // Drops the delayed calls that tapped has queued with this tile as their key.
    platform::cancelPreviousPerformRequests(this);
    // Closed without animation, because the popover object is destroyed together with the tile.
    if (m_popVC)
        m_popVC->dismissPopoverAnimated(false);
}

void PostMediaView::initWithFrame(const Rect& frame, bool isVerticalMode)
{
    // The base goes first, since the code below uses the labels and the image view it provides.
    // Its two labels are then hidden in favour of the tile's own.
    PosterViewForUpload::initWithFrame(frame, isVerticalMode);
    if (videoTitleLabel())
        videoTitleLabel()->setHidden(true);
    if (videoTipsLabel())
        videoTipsLabel()->setHidden(true);
    m_coverReceiver = std::make_unique<CoverReceiver>(this);
    // The loader is handed the receiver's raw pointer, so the receiver has to exist before it.
    m_imageLoader = std::make_unique<QVImageLoader>(QStringLiteral("PostMediaImages"), m_coverReceiver.get(), true, false);
    // An empty item for the current passport, so that m_postItem is not null before the first
    // fill.
    m_postItem = std::make_shared<PostMediaItem>(platform::service<PersonalCenterShell>()->passport());

    m_selectedImageView = new ImageView(Image::named(QStringLiteral("Checkbox2-Normal.png")));
    m_selectedImageView->setFrame(Rect(142, 100, 29, 29));
    m_selectedImageView->setHidden(true);
    videoImageView()->addSubview(m_selectedImageView);

    m_meidaName = postMediaViewLabel(this, Rect(0, 135, 175, 20), 16, QColor(70, 90, 120));
    m_privacyImage = new ImageView(Rect(5, 160, 0, 0));
    addSubview(m_privacyImage);
    m_upDateInfo = postMediaViewLabel(this, Rect(0, 160, 100, 15), 14, QColor(130, 130, 130));
    m_lengthBand = new View(Rect(3, 115, 172, 15));
    m_lengthBand->setBackgroundColor(QColor(0, 0, 0, 128));
    addSubview(m_lengthBand);
    m_videoLength = postMediaViewLabel(this, Rect(0, 115, 175, 15), 12, Qt::white);
    m_videoLength->setTextAlignment(TextAlignment::Right);
    m_videoStatus = postMediaViewLabel(this, Rect(150, 160, 25, 15), 12, Qt::black);
    m_videoStatus->setTextAlignment(TextAlignment::Right);
    m_targetBtn = new Button(Rect(140, 150, 35, 35));
    m_targetBtn->setImage(Image::named(QString::fromUtf8("Upload－Icon-Add.png")));
    m_targetBtn->setHidden(true);
    m_targetBtn->addTarget(this, &PostMediaView::showPopView, ControlEventTouchUpInside);
    addSubview(m_targetBtn);
    m_playImage = new ImageView(Image::named(QStringLiteral("Upload-InPlacePlay-Icon-play.png")));
    // Centres the 79 point picture on (87, 65), about the middle of the 175 by 130 picture area:
    // 87 - 39.5 = 47.5 and 65 - 39.5 = 25.5.
    m_playImage->setFrame(Rect(87 - 39.5, 65 - 39.5, 79, 79));
    m_playImage->setHidden(true);
    // The picture lies over the middle of the tile, so it must let touches through to the tile
    // below it.
    m_playImage->setUserInteractionEnabled(false);
    addSubview(m_playImage);
    m_progress = new ProgressView(Rect(5, 115, 165, 10));
    m_progress->setHidden(true);
    addSubview(m_progress);

    auto* press = new LongPressGestureRecognizer(this, [this](GestureRecognizer* g) {
        // A long press reports several states; acting on Began alone starts editing once for each
        // press.
        if (g->state() == GestureState::Began && m_page)
            m_page->startEdit();
    });
    videoImageView()->setUserInteractionEnabled(true);
    videoImageView()->addGestureRecognizer(press);

    // Registered without a sender, so the progress of other uploads arrives here too; the handler
    // sorts it out by vid.
    m_progressObserver = platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(kNotificationPostMediaIndexRequestFinish), nullptr,
        [this](const platform::Notification& n) { postMediaIndexDataRequestFinishNotification(n); });
}

QString PostMediaView::statusPictureName(int code)
{
    const auto* s = postMediaViewStatus(code);
    return s ? QString::fromLatin1(s->picture) : QString();
}

QString PostMediaView::statusName(int code)
{
    const auto* s = postMediaViewStatus(code);
    return s ? QString::fromUtf8(s->name) : QString();
}

// Treats the length as a moment after the epoch and prints its clock time, which holds for lengths
// below 24 hours. UTC is needed, as a local zone would add its offset. 125 gives 00:02:05 and 3725
// gives 01:02:05.
QString PostMediaView::durationText(unsigned int seconds)
{
    const QDateTime t = QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
    return t.toString(seconds < 3600 ? QStringLiteral("00:mm:ss") : QStringLiteral("hh:mm:ss"));
}

// Both counts are in tenths of the printed unit: 25 and 100 give "2.5M/10.0M".
QString PostMediaView::progressText(int sent, int total)
{
    return QString::asprintf("%.1fM/%.1fM", sent / 10.0, total / 10.0);
}

// Wraps the item in the album form that the player, sharing and downloading take. Only the name,
// picture, vid and address come from the item; the other values are fixed.
VideoAlbumPtr PostMediaView::albumForItem(const PostMediaItem& item)
{
    return VideoAlbum::videoAlbumWithSingleVideoItemJSONDictionary(
        {{QStringLiteral("cateCode"), QStringLiteral("9001")}, {QStringLiteral("cid"), QStringLiteral("9001")},
         {QStringLiteral("code"), QStringLiteral("0")}, {QStringLiteral("tv_name"), item.name},
         {QStringLiteral("hor_big_pic"), item.imageUrlString}, {QStringLiteral("type"), QStringLiteral("0")},
         {QStringLiteral("vid"), item.vid}, {QStringLiteral("url_html5"), item.playUrlString}});
}

void PostMediaView::setPicture(const QString& name)
{
    // Pictures set directly on the image view, such as a loaded cover or thumbnail, do not change
    // this name.
    m_pictureName = name;
    videoImageView()->setImage(Image::named(name));
}

void PostMediaView::setStatusLine(const QString& text)
{
    m_videoStatus->setText(text);
}

void PostMediaView::fill(const PostMediaItemPtr& item, int type, bool editing)
{
    if (!item)
        return;
    // The item is shared, not copied, so status and selection changes made by a tap are seen by
    // everyone who holds it.
    m_postItem = item;
    m_type = type;
    m_videoAlbum = albumForItem(*item);
    setHidden(false);
    m_playImage->setHidden(true);
    m_targetBtn->setHidden(true);
    m_videoLength->setText(durationText(item->videoLength));
    // Only the part before the first @ is shown: "trip@2" appears as "trip".
    const qsizetype at = item->name.indexOf(QLatin1Char('@'));
    m_meidaName->setText(at < 0 ? item->name : item->name.left(at));
    setTag(int(item->vid.toLongLong()));
    updatePrivacy();
    if (type == 1) {
        showProgress();
        // The record's own picture until the stored thumbnail is read.
        if (!item->image.isNull())
            videoImageView()->setImage(Image(item->image));
        else
            setPicture(getDefaultImageName());
        loadImageWithVid(item->vid);
        const auto position = PostFileManager::getPostMediaStreammingIndexWithVid(item->vid).value_or(UploadPosition{});
        // row is the amount sent and section the total, so 30 of 120 gives 0.25. The test avoids a
        // division by zero when no position is stored. The value is set outright here, so the bar
        // can go back when the tile gets another item.
        m_progress->setProgress(position.section > 0 ? double(position.row) / position.section : 0);
        if (item->videoStatus == QLatin1String(kPostStatusWaiting)) {
            setStatusLine(QString::fromUtf8("等待"));
        } else if (item->videoStatus == QLatin1String(kPostStatusStopped)) {
            setStatusLine(QString::fromUtf8("暂停"));
        } else {
            setStatusLine(QString::fromUtf8("上传"));
            // Reached for any status other than waiting or stopped. Tiles that are not uploading
            // must not register, or they would take the progress reports away from the one that
            // is.
            PostMediaOperation::sharedPostMediaOperationWithPassport(item->passport)->setPostIndexDelegate(m_progressReceiver.get());
        }
        m_upDateInfo->setText(progressText(position.row, position.section));
    } else {
        setStatusLine(QString());
        hideProgress();
        const int code = item->videoStatus.toInt();
        if (const auto* s = postMediaViewStatus(code)) {
            setPicture(QString::fromLatin1(s->picture));
            // Only code 40 gets a cover, a play picture and the menu button. The table's picture
            // stays in place until coverDidLoad replaces it.
            if (code == 40) {
                loadImageViewWithUrlString(item->imageUrlString);
                m_playImage->setHidden(false);
                m_targetBtn->setHidden(false);
            }
        }
        hideProgress();
        m_upDateInfo->setText(statusName(code));
    }
    // Runs last because it overrides the branches above: a tile with code 40 has just had its play
    // picture shown, and a type 1 tile its progress bar.
    if (editing) {
        isHideSelectedImageView(false);
        // The mark is read from the item, so a selection survives when the row scrolls away and is
        // filled again.
        m_selectedImageView->setImage(Image::named(item->hasSelected ? QStringLiteral("Checkbox2-Selected.png")
                                                                     : QStringLiteral("Checkbox2-Normal.png")));
        // The long press that starts editing comes after touchesBegan has switched the row off,
        // and taps while editing do not queue touchEnabled, so the row is switched on here.
        setRowTouches(true);
        m_videoLength->setHidden(true);
        m_lengthBand->setHidden(true);
        m_progress->setHidden(true);
        m_playImage->setHidden(true);
    } else {
        isHideSelectedImageView(true);
    }
}

void PostMediaView::updatePrivacy()
{
    QString name;
    switch (m_postItem ? m_postItem->privacyLevel : -1) {
    case 0:
        name = QStringLiteral("MyspaceUpdate-Icon-Multiuser.png");
        break;
    case 2:
        name = QStringLiteral("MyspaceUpdate-Icon-Lock.png");
        break;
    case 3:
        name = QStringLiteral("MyspaceUpdate-Icon-User.png");
        break;
    default:
        return;
    }
    const Image icon = Image::named(name);
    m_privacyImage->setImage(icon);
    // The view was created with an empty frame, so it takes the size of the icon.
    m_privacyImage->setFrame(Rect(5, 160, icon.size().width, icon.size().height));
}

// The status, the info text and the progress bar appear together, with the privacy icon in the
// opposite state. hideProgress reverses these four, so a tile refilled with the other kind of item
// keeps nothing from the last one.
void PostMediaView::showProgress()
{
    m_videoStatus->setHidden(false);
    m_upDateInfo->setHidden(false);
    m_progress->setHidden(false);
    m_privacyImage->setHidden(true);
    m_videoLength->setHidden(true);
    m_lengthBand->setHidden(true);
    m_playImage->setHidden(true);
}

void PostMediaView::hideProgress()
{
    m_videoStatus->setHidden(true);
    m_upDateInfo->setHidden(true);
    m_videoLength->setHidden(true);
    m_lengthBand->setHidden(true);
    m_progress->setHidden(true);
    m_privacyImage->setHidden(false);
}

// Sets the visibility, although the name reads like a question. Hiding also resets the picture and
// the tag.
void PostMediaView::isHideSelectedImageView(bool hidden)
{
    m_selectedImageView->setHidden(hidden);
    if (hidden) {
        m_selectedImageView->setImage(Image::named(QStringLiteral("cache_no_selected.png")));
        m_selectedImageView->setTag(0);
    }
}

void PostMediaView::loadImageViewWithUrlString(const QString& url)
{
    if (!url.isEmpty())
        m_imageLoader->loadImageWithURL(url, m_coverReceiver.get());
}

void PostMediaView::coverDidLoad(const QImage& image)
{
    videoImageView()->setImage(Image(image));
    // Kept on the item so that menuRowChosen can pass the same picture to the change form.
    if (m_postItem)
        m_postItem->image = image;
}

// Reads the stored thumbnail away from the main thread and applies it on the main thread.
void PostMediaView::loadImageWithVid(const QString& vid)
{
    QPointer<PostMediaView> self(this);
    Dispatch::performSelectorInGCDThread([vid, self] {
        const QImage image = PostFileManager::getPostMediaImageWithVid(vid);
        platform::mainthread::async([image, self, vid] {
            // By now the tile may be gone or filled with another item; comparing the vid keeps an
            // old thumbnail off the new video. A null image leaves the current picture alone.
            if (!self || image.isNull() || !self->m_postItem || self->m_postItem->vid != vid)
                return;
            self->videoImageView()->setImage(Image(image));
        });
    });
}

void PostMediaView::postMediaIndexDataRequestFinishNotification(const platform::Notification& note)
{
    // Progress matters only on the page of type 1, where the bar and the info text are shown.
    if (!m_postItem || !m_page || m_page->type() != 1)
        return;
    if (note.userInfo.value(QStringLiteral("vid")).toString() != m_postItem->vid)
        return;
    const auto position = note.userInfo.value(QStringLiteral("object")).value<UploadPosition>();
    m_upDateInfo->setText(progressText(position.row, position.section));
    if (position.section > 0) {
        const double value = double(position.row) / position.section;
        // The bar only moves forwards here, while the text shows each report as it is. With the
        // bar at 0.5, a report of 40 of 100 changes the text to 4.0M/10.0M and leaves the bar
        // where it was.
        if (value > m_progress->progress())
            m_progress->setProgress(value);
    }
}

// Climbs to the nearest PostMediaTableViewCell and switches the whole row, so the three
// neighbouring tiles are blocked along with this one. A tile outside such a row is left unchanged.
void PostMediaView::setRowTouches(bool on)
{
    for (View* v = superview(); v; v = v->superview())
        if (auto* cell = qobject_cast<PostMediaTableViewCell*>(v)) {
            cell->setUserInteractionEnabled(on);
            return;
        }
}

void PostMediaView::touchEnabled()
{
    setRowTouches(true);
}

void PostMediaView::touchesBegan(const TouchSet& touches, const Event* event)
{
    PosterViewForUpload::touchesBegan(touches, event);
    // While editing, the row stays on so that several tiles can be selected quickly one after
    // another.
    if (!m_page || !m_page->editing())
        setRowTouches(false);
}

void PostMediaView::touchesCancelled(const TouchSet& touches, const Event* event)
{
    PosterViewForUpload::touchesCancelled(touches, event);
    // A cancelled touch never reaches tapped, so the row must be switched on again here.
    setRowTouches(true);
}

void PostMediaView::touchesEnded(const TouchSet& touches, const Event* event)
{
    PosterViewForUpload::touchesEnded(touches, event);
    tapped();
}

void PostMediaView::tapped()
{
    PostMediaViewController* page = m_page.data();
    if (!page || !m_postItem)
        return;
    // While editing, a tap only toggles the selection. hasSelected, the mark and the page's
    // deleteVideoArray have to change together, since the array also decides whether the delete
    // button is enabled.
    if (page->editing()) {
        auto& selection = page->deleteVideoArray();
        if (!m_postItem->hasSelected) {
            selection.append(m_postItem);
            m_selectedImageView->setImage(Image::named(QStringLiteral("Checkbox2-Selected.png")));
            m_postItem->hasSelected = true;
        } else {
            selection.removeAll(m_postItem);
            m_selectedImageView->setImage(Image::named(QStringLiteral("Checkbox2-Normal.png")));
            m_postItem->hasSelected = false;
        }
        if (page->deleteBtn())
            page->deleteBtn()->setEnabled(!selection.isEmpty());
        return;
    }
    if (ConfigurationCenter::sharedCenter().currentReachabilityStatus() == platform::NotReachable) {
        // This path returns before the delayed touchEnabled is queued, so the row is switched on
        // at once.
        setRowTouches(true);
        page->notice(platform::localizedString(QStringLiteral("PostAlert")));
        return;
    }
    const auto engine = PostMediaOperation::sharedPostMediaOperationWithPassport(m_postItem->passport);
    const PostMediaItemPtr item = m_postItem;
    QPointer<PostMediaView> self(this);
    // Runs fn half a second later. The tile is the key, which lets the destructor cancel the call,
    // and the pointer is tested again before fn uses it.
    auto later = [this, self](std::function<void()> fn) {
        platform::performAfterDelay(static_cast<const void*>(this), 0.5, [self, fn] {
            if (self)
                fn();
        });
    };
    // toInt would turn an empty status into 0, which means uploading, so an empty one becomes -1
    // and falls through to the notice.
    const int status = item->videoStatus.isEmpty() ? -1 : item->videoStatus.toInt();
    // Tapping the running upload pauses it. It is recorded as stopped before the request is
    // cancelled, and the engine is started again only after the delay.
    if (page->type() == 1 && status == 0) {
        PostFileManager::changePostingStatus(1, item->vid);
        item->videoStatus = QString::fromLatin1(kPostStatusStopped);
        setStatusLine(QString::fromUtf8("暂停"));
        engine->cancelCurrentRequest();
        later([engine] { engine->startPostMedia(); });
    } else if (page->type() == 1 && status == 1) {
        if (PostFileManager::isCurrentPosting()) {
            PostFileManager::changePostingStatus(2, item->vid);
            item->videoStatus = QString::fromLatin1(kPostStatusWaiting);
            setStatusLine(QString::fromUtf8("等待"));
        } else {
            PostFileManager::changePostingStatus(0, item->vid);
            item->videoStatus = QString::fromLatin1(kPostStatusUploading);
            setStatusLine(QString::fromUtf8("上传"));
            later([self] { self->postMediaWithItem(); });
        }
    } else if (page->type() == 1 && status == 2) {
        if (PostFileManager::isCurrentPosting()) {
            if (const auto running = engine->postItem())
                PostFileManager::changePostingStatus(2, running->vid);
            engine->cancelCurrentRequest();
        }
        PostFileManager::changePostingStatus(0, item->vid);
        setStatusLine(QString::fromUtf8("上传"));
        item->videoStatus = QString::fromLatin1(kPostStatusUploading);
        later([self] { self->postMediaWithItem(); });
    } else if (status == 40) {
        platform::service<UploadPagesShell>()->presentVideoPlayer(
            m_videoAlbum, {{QStringLiteral("kUserInfoKeyPlayerSourceID"), QString::fromLatin1(kEnterSource)}});
        LogCenterUploadExtend::loggingUploadPlayUploadedVideo();
    } else {
        page->notice(platform::localizedString(QStringLiteral("waiting Review")));
    }
    // Reached by the status branches but not by the early returns. The row stays off for half a
    // second, so a second tap cannot arrive while an upload is being cancelled or started.
    later([self] { self->touchEnabled(); });
}

void PostMediaView::postMediaWithItem()
{
    QPointer<PostMediaView> self(this);
    // Copied before asking, because the tile may be refilled or destroyed while the question is
    // open. The upload of the chosen item then still starts; only the progress registration needs
    // the tile.
    const PostMediaItemPtr item = m_postItem;
    askBeforeUploadingOverCellular([self, item] {
        if (!item)
            return;
        auto engine = PostMediaOperation::sharedPostMediaOperationWithPassport(item->passport);
        engine->postMedioWithItem(item, PostMediaTypeManual);
        if (self)
            engine->setPostIndexDelegate(self->m_progressReceiver.get());
    });
}

bool PostMediaView::isDownloaded() const
{
    // Any task found for this vid counts as downloaded; its state is not looked at.
    return m_postItem && DownloadManager::sharedInstance().getDownloadTaskByVideoID(m_postItem->vid.toLongLong());
}

void PostMediaView::showPopView()
{
    // The menu and popover are built on first use and kept; later calls only reload the rows, as
    // the download label may have changed.
    if (!m_popVC) {
        m_menu = new PostMediaMenuController(this);
        const double height = m_postItem && m_postItem->isMusicVideo() ? 110 : 150;
        m_menu->view()->setFrame(Rect(0, 0, 150, height));
        m_popVC = std::make_unique<PopoverController>(m_menu.data());
        m_popVC->setPopoverContentSize(Size(150, height));
    }
    platform::service<PersonalCenterShell>()->setCurrentPopover(m_popVC.get());
    if (m_menu->tableView())
        m_menu->tableView()->reloadData();
    m_popVC->presentPopoverFromRect(m_targetBtn->frame(), this, PopoverArrowDirectionAny, true);
}

void PostMediaView::downLoadVideo()
{
    const auto task = DownloadAdapter::getDownloadTaskWithVideoAlbum(
        m_videoAlbum, int(BasicVideoController::sharedInstance()->videoDownloadQuality), nullptr);
    if (task)
        DownloadManager::sharedInstance().addDownloadTask(task);
}

// The row numbers follow the order of rowTexts: 0 downloads, 1 shares, 2 opens the change form.
void PostMediaView::menuRowChosen(int row)
{
    // Reloads before dismissing, so that the download row shows its new label and state. It
    // captures this, so delayed callers must first make sure that the tile still exists.
    auto close = [this] {
        if (m_menu && m_menu->tableView())
            m_menu->tableView()->reloadData();
        if (m_popVC)
            m_popVC->dismissPopoverAnimated(true);
    };
    PostMediaViewController* page = m_page.data();
    switch (row) {
    case 2:
        if (page && page->postInfoView()) {
            // The item goes in before the form is shown, because defaultChangeUI reads the name,
            // privacy and category from it. The picture follows once the form's image view can be
            // expected to exist.
            page->postInfoView()->setPostMediaItem(m_postItem);
            page->showChangeInfoView();
            if (page->postInfoView()->photoImageView() && m_postItem)
                page->postInfoView()->photoImageView()->setImage(Image(m_postItem->image));
        }
        close();
        break;
    case 1:
        if (page)
            page->shareAlbumWithVideoAlbum(m_videoAlbum);
        close();
        break;
    case 0: {
        // An already downloaded video leaves the menu open and queues nothing, matching the
        // disabled row in the menu.
        if (isDownloaded())
            return;
        const HugeFlowAlertStyle style = ConfigurationCenter::sharedCenter().getHugeFlowActionAlertStyle();
        if (style == HugeFlowAlertStyle::AlertShowing)
            return;
        // The download waits for the user's answer, so this path leaves the switch early. self is
        // tested before close runs, and a refusal leaves the menu open.
        if (style == HugeFlowAlertStyle::AskNow) {
            QPointer<PostMediaView> self(this);
            platform::service<UploadPagesShell>()->showHugeAction3GAlertWithCallBack([self, close](bool agreed) {
                if (!self || !agreed)
                    return;
                self->downLoadVideo();
                close();
            });
            return;
        }
        downLoadVideo();
        close();
        break;
    }
    default:
        break;
    }
}

// ---------------------------------------------------------------- the menu

PostMediaMenuController::PostMediaMenuController(PostMediaView* tile) : m_tile(tile) {}

void PostMediaMenuController::loadView()
{
    auto* table = new TableView(Rect(0, 0, 150, 150), TableViewStyle::Grouped);
    table->setDataSource(this, this);
    table->setDelegate(this, this);
    table->setScrollEnabled(false);
    m_table = table;
    setView(table);
}

// Must match the length of rowTexts: two rows for a music video, otherwise three. A missing tile
// or item counts as the ordinary case.
int PostMediaMenuController::numberOfRowsInSection(TableView*, int)
{
    return m_tile && m_tile->postItem() && m_tile->postItem()->isMusicVideo() ? 2 : 3;
}

// The position in this list is the row number sent to menuRowChosen. Music videos lose only the
// last entry, so rows 0 and 1 keep their meaning.
QStringList PostMediaMenuController::rowTexts() const
{
    QStringList texts{m_tile && m_tile->isDownloaded() ? QString::fromUtf8("已 下 载") : QString::fromUtf8("下 载"),
                      QString::fromUtf8("分 享")};
    if (!(m_tile && m_tile->postItem() && m_tile->postItem()->isMusicVideo()))
        texts << QString::fromUtf8("修 改");
    return texts;
}

TableViewCell* PostMediaMenuController::cellForRowAtIndexPath(TableView* table, const IndexPath& indexPath)
{
    static const QString identifier = QStringLiteral("UITableViewCellIdentifier");
    TableViewCell* cell = table->dequeueReusableCellWithIdentifier(identifier);
    if (!cell)
        cell = new TableViewCell(TableViewCellStyle::Default, identifier);
    const QStringList texts = rowTexts();
    cell->textLabel()->setText(indexPath.row < texts.size() ? texts.at(indexPath.row) : QString());
    cell->textLabel()->setTextAlignment(TextAlignment::Center);
    // Set on each pass in both directions, because a reused cell may have been disabled earlier as
    // the download row.
    cell->setUserInteractionEnabled(!(indexPath.row == 0 && m_tile && m_tile->isDownloaded()));
    return cell;
}

void PostMediaMenuController::didSelectRowAtIndexPath(TableView*, const IndexPath& indexPath)
{
    if (m_tile)
        m_tile->menuRowChosen(indexPath.row);
}

// ---------------------------------------------------------------- the row

PostMediaTableViewCell::PostMediaTableViewCell(const QString& reuseIdentifier)
    : TableViewCell(TableViewCellStyle::Default, reuseIdentifier)
{
    setSelectionStyle(TableViewCellSelectionStyle::None);
    setBackgroundColor(Qt::transparent);
    contentView()->setBackgroundColor(Qt::transparent);
    setBackgroundView(new ImageView(Rect(0, -45, 864, 265)));
    // Tiles are 175 wide, so the gaps are 20, 20 and 21 points and the last tile ends at 616 + 175
    // = 791, within the 864 of the background.
    const double xs[4] = {30, 225, 420, 616};
    for (int i = 0; i < 4; ++i) {
        // Each tile is built with a picture area 130 high and then given a frame 175 high, which
        // makes room for its name at 135 and its info line at 160.
        m_mediaViews[i] = loadPostMediaViewWithFrame(Rect(0, 0, 175, 130));
        m_mediaViews[i]->setFrame(Rect(xs[i], 30, 175, 175));
        contentView()->addSubview(m_mediaViews[i]);
    }
}

// Creates a tile in the two required steps and leaves it hidden until fill shows it, so a row with
// fewer than four videos has no empty tiles.
PostMediaView* PostMediaTableViewCell::loadPostMediaViewWithFrame(const Rect& frame)
{
    auto* tile = new PostMediaView(frame, false);
    tile->initWithFrame(frame, false);
    tile->setEnterSource(QString::fromLatin1(PostMediaView::kEnterSource));
    tile->setHidden(true);
    return tile;
}

// Call this before filling a reused row: fill shows only the tiles that receive an item, and the
// others would keep their old videos.
void PostMediaTableViewCell::hiddenMediaView()
{
    for (PostMediaView* tile : m_mediaViews)
        tile->setHidden(true);
}

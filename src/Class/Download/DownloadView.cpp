/*
 * Draws the tiles of the download page, five to a row, and keeps them in step with their tasks.
 * DownloadCell gives each tile a group of tasks and calls refreshView, which sets poster, name and
 * layout and then the state; later changes need only refreshState. Posters come at once from the
 * older store or through the callbacks of QVWebImageCache, which are matched by address because
 * tiles are reused. Taps travel from tile to row to the row's delegate, while long presses and
 * deletions go straight to the shared DownloadViewController, whose editing and open folder flags
 * the tiles read at each refresh.
 */
#include "Class/Download/DownloadView.h"

#include "Class/Download/DownloadViewController.h"
#include "modules/LogCenter/LogCenter+PersonalCenter.h"
#include "modules/NimbHTTPRequest/NimbDownloadCache.h"
#include "modules/Utility/Classes/FileOperations.h"
#include "modules/Utility/Classes/GrowlView/QVLoadingView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <QVariantList>

#include <algorithm>

using namespace platform::ui;

namespace {
constexpr double kTileSecondsToKeepPoster = 30 * 24 * 3600;
const QColor kTileTitleColour(38, 39, 41);
const QColor kTileSizeColour(105, 107, 106);
const QColor kTileBadgeColour(241, 242, 244);

// The frames of a tile for a portrait or a landscape poster.
struct DownloadTileFrames {
    // The two tables in downloadTileFrames fill these fields by position, so a field that is added
    // or moved here must be added or moved in both.
    Rect poster, highlight, singleFrame, folderFrame, outline, progress, state, speed, badge;
    double badgeLabelY;
    Point deleteButton;
    const char* singleFramePicture;
    const char* folderFramePicture;
    const char* outlinePicture;
};

// Both tables are static, so the returned reference stays valid for the whole run.
const DownloadTileFrames& downloadTileFrames(bool landscape)
{
    static const DownloadTileFrames portrait{
        Rect(40, 10, 120, 165), Rect(32.5, 2.5, 135, 180), Rect(34, 4, 129, 174), Rect(34, 4, 132, 177),
        Rect(34, 4, 132, 177), Rect(40, 159, 119, 16), Rect(44, 160, 120, 14), Rect(40, 160, 115, 14),
        Rect(116, 7, 47, 26), 6, Point(25, -3), "Download-Default-PostVertical.png",
        "Download-DefaultFolderBg-ver.png", "Download-Default-PostLine-Vertical.png"};
    static const DownloadTileFrames horizontal{
        Rect(20, 34, 160, 120), Rect(12.5, 26.5, 175, 135), Rect(18, 34, 164, 123), Rect(16.5, 27, 178.5, 139),
        Rect(18, 34, 164, 123), Rect(20, 138, 159, 16), Rect(32, 139, 160, 14), Rect(20, 139, 159, 14),
        Rect(137, 31, 47, 26), 30, Point(5, 19), "Download-Default-PostHorizontal.png",
        "Download-DefaultFolderBg-hor.png", "Download-Default-PostLine-Horizontal.png"};
    return landscape ? horizontal : portrait;
}

Label* downloadTileLabel(const QFont& font, const QColor& colour, TextAlignment alignment)
{
    auto* label = new Label();
    label->setBackgroundColor(Qt::transparent);
    label->setFont(font);
    label->setTextColor(colour);
    label->setTextAlignment(alignment);
    return label;
}

QString downloadTileSizeText(quint64 bytes)
{
    return FileOperations::formattedFileSizeInMB(qint64(bytes));
}
} // namespace

// ------------------------------------------------------------ progress bar

DownloadProgressView::DownloadProgressView(const Rect& frame)
    : View(frame)
{
    // Both images are placed by hand, the background in reloadBgViewFrame and the fill in
    // placeFill.
    setAutoresizesSubviews(false);
    m_bgImageView = new ImageView(bounds());
    m_bgImageView->setImage(Image::named(QStringLiteral("DownloadProgress-Bg.png")).stretchable(4, 4));
    m_bgImageView->setClipsToBounds(true);
    addSubview(m_bgImageView);
    m_fillImageView = new ImageView();
    m_fillImageView->setImage(Image::named(QStringLiteral("DownloadProgressAready-Bg.png")).stretchable(3, 3));
    m_fillImageView->setClipsToBounds(true);
    addSubview(m_fillImageView);
    placeFill();
}

// The value is kept as given, without a limit; the tile passes at most 1.
void DownloadProgressView::setProgress(double progress)
{
    m_progress = progress;
    placeFill();
}

// Has to be called after the frame changes, since layoutSubviews places only the fill.
void DownloadProgressView::reloadBgViewFrame()
{
    m_bgImageView->setFrame(bounds());
}

void DownloadProgressView::layoutSubviews()
{
    placeFill();
}

// Leaves a one-point rim around the fill. In a bar of 119 by 16 a progress of 0.5 gives a fill
// 57.5 wide and 14 high, and 1 gives 117. At 0.01 the width would be negative and becomes 0.
void DownloadProgressView::placeFill()
{
    if (m_progress <= 0) {
        m_fillImageView->setFrame(Rect());
        return;
    }
    const Size size = bounds().size;
    m_fillImageView->setFrame(Rect(1, 1, std::max(0.0, size.width * m_progress - 2), std::max(0.0, size.height - 2)));
}

// ------------------------------------------------------------ tile

DownloadView::DownloadView(const Rect& frame, DownloadViewDelegate* delegate)
    : View(frame)
    , m_delegate(delegate)
{
    setBackgroundColor(Qt::transparent);
    setExclusiveTouch(true);
    // The delete button of a portrait tile starts at y -3, above the tile's edge, and clipping
    // would cut it off.
    setClipsToBounds(false);

    // The order of adding is the order of stacking: the highlight lies behind the poster so that
    // only its rim shows, the mask darkens the poster, and progress, labels and delete button stay
    // readable above the mask.
    m_highlightImageView = new ImageView();
    m_highlightImageView->setImage(Image::named(QStringLiteral("Post-Highlighted.png")).stretchable(15, 15));
    m_highlightImageView->setAlpha(0);
    addSubview(m_highlightImageView);
    m_boundsView = new ImageView();
    addSubview(m_boundsView);
    m_mainImageView = new ImageView();
    m_mainImageView->setImage(Image::named(QStringLiteral("film_default.png")));
    m_mainImageView->setClipsToBounds(true);
    m_mainImageView->setUserInteractionEnabled(true);
    addSubview(m_mainImageView);
    m_postLineView = new ImageView();
    addSubview(m_postLineView);
    m_maskView = new View();
    m_maskView->setBackgroundColor(QColor(0, 0, 0, 128));
    m_maskView->setHidden(true);
    addSubview(m_maskView);
    m_progressView = new DownloadProgressView();
    m_progressView->setHidden(true);
    addSubview(m_progressView);
    m_stateLabel = downloadTileLabel(fonts::boldSystemFont(13), Qt::white, TextAlignment::Left);
    addSubview(m_stateLabel);
    m_speedLabel = downloadTileLabel(fonts::systemFont(13), Qt::white, TextAlignment::Right);
    m_speedLabel->setHidden(true);
    addSubview(m_speedLabel);
    m_nameLabel = downloadTileLabel(fonts::systemFont(14), kTileTitleColour, TextAlignment::Left);
    // No line limit here, so that a long name can wrap; layoutTitle holds it to the height of two
    // lines.
    m_nameLabel->setNumberOfLines(0);
    m_nameLabel->setLineBreakMode(LineBreakMode::WordWrap);
    addSubview(m_nameLabel);
    m_sizeLabel = downloadTileLabel(fonts::systemFont(13), kTileSizeColour, TextAlignment::Left);
    addSubview(m_sizeLabel);
    m_folderNumberBgView = new ImageView();
    m_folderNumberBgView->setImage(Image::named(QStringLiteral("Download-FolderNumberBg.png")).stretchable(8, 8));
    m_folderNumberBgView->setHidden(true);
    addSubview(m_folderNumberBgView);
    m_folderNumberLabel = downloadTileLabel(fonts::systemFont(14), kTileBadgeColour, TextAlignment::Center);
    m_folderNumberLabel->setHidden(true);
    addSubview(m_folderNumberLabel);
    m_deleteAlbumBt = new Button(Rect(0, 0, 29, 30));
    m_deleteAlbumBt->setImage(Image::named(QStringLiteral("DeleteBtn.png")));
    m_deleteAlbumBt->setHidden(true);
    m_deleteAlbumBt->addTarget(this, &DownloadView::didClickDeleteAlbumBt, ControlEventTouchUpInside);
    addSubview(m_deleteAlbumBt);

    // The mask covers the poster whenever it is shown and would take the press, so each of the two
    // gets its own recognizer. The cast gives both list entries the same type.
    for (View* target : {static_cast<View*>(m_mainImageView.data()), m_maskView.data()}) {
        auto* press = new LongPressGestureRecognizer();
        press->addTarget(this, &DownloadView::longPressed);
        target->addGestureRecognizer(press);
    }
    applyLayout();
}

DownloadView::~DownloadView()
{
    // The image cache holds this tile as requester and must not call it once it is gone.
    cancelImageRequest();
}

// Decides between folder and single tile. Several tasks make a folder; one task does so only if it
// belongs to a serial and the tile is not itself inside an opened folder. An empty list also
// counts as a folder, but refreshBasicInfo, refreshState and the row's tap handler return before
// using it.
void DownloadView::setDownloadTasks(const DownloadTaskList& tasks)
{
    m_downloadTasks = tasks;
    if (tasks.size() == 1)
        m_isFolder = tasks.first() && tasks.first()->isSerial && !m_isInFolder;
    else
        m_isFolder = true;
}

// The order matters: refreshBasicInfo clears the size text and sets the progress to 0, and
// refreshState then fills both in again.
void DownloadView::refreshView()
{
    refreshBasicInfo();
    refreshState();
}

void DownloadView::refreshState()
{
    // The helpers below take the first task or divide by the number of tasks without checking, so
    // an empty tile must stop here.
    if (m_downloadTasks.isEmpty())
        return;
    refreshDownloadStatus();
    refreshProcessInfo();
    refreshEditState();
    refreshIsOpenFolderState();
}

QList<qint64> DownloadView::getAllDownloadVideoIDs() const
{
    QList<qint64> ids;
    // Gives one entry for each task, with 0 where the id is missing.
    for (const auto& task : m_downloadTasks)
        ids.append(task->videoID.value_or(0));
    return ids;
}

QString DownloadView::getDownloadSpeedTextByBytes(quint64 bytesPerSecond)
{
    return QStringLiteral("%1/S").arg(FileOperations::formattedFileSize(qint64(bytesPerSecond)));
}

// Called for tasks in the failed state only: some error codes still read as paused or waiting, 6
// and 7 as failed, and unknown codes give an empty text.
QString DownloadView::getErrorReasonWithDownloadErrorCode(int code)
{
    switch (code) {
    case 0:
    case 4:
    case -1:
        return QStringLiteral("暂停");
    case 1:
    case 2:
    case 3:
    case 5:
        return QStringLiteral("等待");
    case 6:
    case 7:
        return QStringLiteral("缓存失败");
    default:
        return QString();
    }
}

void DownloadView::refreshBasicInfo()
{
    if (m_downloadTasks.isEmpty())
        return;
    const DownloadTaskPtr& first = m_downloadTasks.first();
    // A single video and a tile inside a folder prefer the video's own picture, a folder tile the
    // default one. Each falls back to the other address when its first choice is empty.
    const bool ownPicture = first->shouldShowAsSingalVideo() || m_isInFolder;
    const QString preferred = ownPicture ? first->thumbnailURL : first->defaultThumbnailURL;
    const QString fallback = ownPicture ? first->defaultThumbnailURL : first->thumbnailURL;
    m_currentImageUrl = preferred.isEmpty() ? fallback : preferred;
    if (m_currentImageUrl.isEmpty()) {
        // A request for the former task may still be running, and its poster must not land on this
        // tile.
        cancelImageRequest();
        m_isGotImage = false;
        m_mainImageView->setImage(Image());
    } else {
        // Posters kept by earlier versions of the page come from their store.
        const QByteArray data = NimbDownloadCache::sharedCache().cachedResponseDataForURL(QUrl(m_currentImageUrl));
        const Image picture = data.isEmpty() ? Image() : Image::fromData(data);
        if (!picture.isNull()) {
            cancelImageRequest();
            m_isGotImage = true;
            m_mainImageView->setImage(picture);
            // A square picture counts as landscape. The flag takes effect in applyLayout further
            // down.
            m_isHorModel = picture.size().width >= picture.size().height;
        } else if (m_currentImageUrl != m_askedImageUrl) {
            // Reset before the load starts, because the poster may arrive within that call and set
            // both again.
            m_isGotImage = false;
            m_mainImageView->setImage(Image());
            startLoadImage(m_currentImageUrl);
        }
    }

    // refreshProcessInfo does not write this text on each pass, so a reused tile would keep the
    // size of its former task.
    m_sizeLabel->setText(QString());
    if (m_isFolder) {
        m_nameLabel->setText(first->categoryTitle);
        m_folderNumberLabel->setText(QStringLiteral("共%1集").arg(m_downloadTasks.size()));
        m_folderNumberLabel->setHidden(false);
        m_folderNumberBgView->setHidden(false);
    } else {
        m_folderNumberLabel->setHidden(true);
        m_folderNumberBgView->setHidden(true);
        const qint64 type = first->videoTypeID.value_or(0);
        const qint64 order = first->videoPlayOrder.value_or(0);
        // Inside a folder these types show the episode number instead of the title, for example
        // 第12集 for order 12. Trailers and tasks without an order keep their title.
        if (m_isInFolder && (type == 2 || type == 16) && order != 0 && !first->isTrailer)
            m_nameLabel->setText(QStringLiteral("第%1集").arg(order));
        else
            m_nameLabel->setText(first->videoTitle);
    }
    // Comes after the name is set, because layoutTitle measures it.
    applyLayout();
    // refreshProcessInfo moves the bar of a single task only forward. Without this reset, a tile
    // reused from a task at 0.8 for one at 0.3 would go on showing 0.8.
    m_progressView->setProgress(0);
}

// Places all parts for the current poster shape and the folder flag, so it has to run again
// whenever either changes.
void DownloadView::applyLayout()
{
    const DownloadTileFrames& f = downloadTileFrames(m_isHorModel);
    m_mainImageView->setFrame(f.poster);
    m_maskView->setFrame(f.poster);
    m_highlightImageView->setFrame(f.highlight);
    m_boundsView->setFrame(m_isFolder ? f.folderFrame : f.singleFrame);
    m_boundsView->setImage(
        Image::named(QString::fromLatin1(m_isFolder ? f.folderFramePicture : f.singleFramePicture)).stretchable(20, 20));
    m_postLineView->setFrame(f.outline);
    m_postLineView->setImage(Image::named(QString::fromLatin1(f.outlinePicture)).stretchable(20, 20));
    m_progressView->setFrame(f.progress);
    m_progressView->reloadBgViewFrame();
    m_stateLabel->setFrame(f.state);
    m_speedLabel->setFrame(f.speed);
    m_folderNumberBgView->setFrame(f.badge);
    m_folderNumberLabel->setFrame(Rect(f.badge.x(), f.badgeLabelY, f.badge.width(), f.badge.height()));
    m_deleteAlbumBt->setFrame(Rect(f.deleteButton.x, f.deleteButton.y, 29, 30));
    // The spinner is a child of the mask, so its centre is in the mask's own coordinates: (60,
    // 82.5) for a portrait poster.
    if (m_activityIndicator)
        m_activityIndicator->setCenter(Point(m_maskView->bounds().width() / 2, m_maskView->bounds().height() / 2));
    layoutTitle();
}

// Gives the name one or two lines of 18 points and puts the size below it. A name that needs 34
// gets 36, so the size runs from 215 to 233, the full height of the tile. The poster must already
// have its frame.
void DownloadView::layoutTitle()
{
    const Rect poster = m_mainImageView->frame();
    const Size needed = m_nameLabel->sizeThatFits(Size(poster.width(), 36));
    const double height = needed.height > 18 ? 36 : 18;
    m_nameLabel->setFrame(Rect(poster.x(), 179, poster.width(), height));
    m_sizeLabel->setFrame(Rect(poster.x(), 179 + height, poster.width(), 18));
}

void DownloadView::refreshDownloadStatus()
{
    m_speedLabel->setHidden(true);
    if (!m_isFolder) {
        const DownloadTaskPtr& task = m_downloadTasks.first();
        m_stateLabel->setHidden(false);
        QString text;
        switch (task->downloadState) {
        case DownloadTaskStateWaiting: text = QStringLiteral("等待"); break;
        case DownloadTaskStateDownloading:
            text = QStringLiteral("下载中");
            m_speedLabel->setText(getDownloadSpeedTextByBytes(task->downloadedBytesPerSecond));
            m_speedLabel->setHidden(false);
            break;
        case DownloadTaskStatePaused: text = QStringLiteral("暂停"); break;
        case DownloadTaskStateMerging: text = QStringLiteral("处理中"); break;
        case DownloadTaskStateFailed: text = getErrorReasonWithDownloadErrorCode(task->errorCode); break;
        case -1: text = QStringLiteral("失效"); break;
        default: break;
        }
        m_stateLabel->setText(text);
        return;
    }
    // One text stands for the whole folder, in the order downloading, waiting, paused, merging,
    // failed. A paused, a waiting and a failed task together show 等待; if all are finished the text
    // is empty.
    bool waiting = false, paused = false, merging = false;
    DownloadTaskPtr lastFailed;
    for (const auto& task : m_downloadTasks) {
        switch (task->downloadState) {
        case DownloadTaskStateDownloading:
            m_stateLabel->setText(QStringLiteral("下载中"));
            m_speedLabel->setText(getDownloadSpeedTextByBytes(task->downloadedBytesPerSecond));
            m_speedLabel->setHidden(false);
            return;
        case DownloadTaskStateWaiting: waiting = true; break;
        case DownloadTaskStatePaused: paused = true; break;
        case DownloadTaskStateMerging: merging = true; break;
        // With several failed tasks the last one in the list gives the reason.
        case DownloadTaskStateFailed: lastFailed = task; break;
        default: break;
        }
    }
    if (waiting)
        m_stateLabel->setText(QStringLiteral("等待"));
    else if (paused)
        m_stateLabel->setText(QStringLiteral("暂停"));
    else if (merging)
        m_stateLabel->setText(QStringLiteral("处理中"));
    else if (lastFailed)
        m_stateLabel->setText(getErrorReasonWithDownloadErrorCode(lastFailed->errorCode));
    else
        m_stateLabel->setText(QString());
}

void DownloadView::refreshProcessInfo()
{
    if (m_isFolder) {
        // A folder's bar counts finished tasks, not bytes: 3 of 12 give 0.25, however far the
        // others have come.
        removeSpinnerUnlessPosterLoads();
        int finished = 0;
        DownloadTaskPtr lastDownloading;
        for (const auto& task : m_downloadTasks) {
            finished += task->downloadState == DownloadTaskStateFinished;
            if (task->downloadState == DownloadTaskStateDownloading)
                lastDownloading = task;
        }
        // Runs after refreshDownloadStatus, so the speed that stays on the tile is that of the
        // last downloading task in the list.
        if (lastDownloading) {
            m_speedLabel->setText(getDownloadSpeedTextByBytes(lastDownloading->downloadedBytesPerSecond));
        } else {
            m_speedLabel->setText(QString());
            m_speedLabel->setHidden(true);
        }
        const double f = double(finished) / double(m_downloadTasks.size());
        if (f >= 1) {
            m_progressView->setHidden(true);
            m_maskView->setHidden(true);
        } else {
            m_progressView->setHidden(false);
            m_progressView->setProgress(std::min(f, 1.0));
            m_maskView->setHidden(!m_isGotImage);
            m_progressView->setNeedsDisplay();
        }
        return;
    }
    const DownloadTaskPtr& task = m_downloadTasks.first();
    // While the real size is still 0 the estimate stands in for it.
    const quint64 total = task->totalSize ? task->totalSize : task->estimatedTotalSize;
    const QString totalText = downloadTileSizeText(total);
    switch (task->downloadState) {
    case DownloadTaskStateFinished:
        removeSpinnerUnlessPosterLoads();
        m_progressView->setHidden(true);
        m_maskView->setHidden(true);
        m_speedLabel->setHidden(true);
        m_speedLabel->setText(QString());
        m_sizeLabel->setText(totalText);
        m_stateLabel->setText(QString());
        break;
    case DownloadTaskStateMerging:
        m_maskView->setHidden(!m_isGotImage);
        showSpinner();
        m_sizeLabel->setText(totalText);
        break;
    // Covers waiting, downloading, paused, failed and invalid tasks: all of them keep the bar and
    // the mask.
    default: {
        removeSpinnerUnlessPosterLoads();
        m_progressView->setHidden(false);
        m_maskView->setHidden(false);
        const quint64 downloaded = task->downloadedSize();
        // An unknown total gives 0 instead of a division by zero, and the result is held to 1
        // because an estimate may be too small.
        const double p = total ? std::min(1.0, double(downloaded) / double(total)) : 0.0;
        // Skips steps too small to see: with a total of 1,000,000,000 bytes, bar and text move
        // only after more than 100,000 further bytes, and not before 200,000 in all. A lower value
        // changes nothing until refreshBasicInfo resets the bar.
        if (p - m_progressView->progress() > 0.0001 && p > 0.0002) {
            m_sizeLabel->setText(QStringLiteral("%1/%2").arg(downloadTileSizeText(downloaded), totalText));
            m_progressView->setProgress(p);
        }
        if (task->downloadState == DownloadTaskStateDownloading) {
            m_speedLabel->setHidden(false);
            m_speedLabel->setText(getDownloadSpeedTextByBytes(task->downloadedBytesPerSecond));
        }
        break;
    }
    }
}

void DownloadView::refreshEditState()
{
    // The tile keeps no editing flag of its own, so after the page switches modes it needs a
    // refreshState to show or hide the button.
    m_deleteAlbumBt->setHidden(!DownloadViewController::sharedInstance()->isEditing());
}

void DownloadView::refreshIsOpenFolderState()
{
    // Only the tiles of the page fade their texts while a folder is open; those inside the folder
    // keep theirs.
    const bool hide = DownloadViewController::sharedInstance()->isFolderOpened() && !m_isInFolder;
    QList<Label*> labels;
    for (Label* label : {m_nameLabel.data(), m_sizeLabel.data()})
        if (hide ? label->alpha() == 1 : label->alpha() == 0)
            labels.append(label);
    if (labels.isEmpty())
        return;
    View::animate(0.5, 0, AnimationOptionCurveEaseInOut, [labels, hide] {
        for (Label* label : labels)
            label->setAlpha(hide ? 0 : 1);
    });
}

void DownloadView::startLoadImage(const QString& url)
{
    cancelImageRequest();
    // Address and flag are set before loadImage, whose answer may come within the call;
    // webImageDidLoad would drop it if the address did not match yet.
    m_askedImageUrl = url;
    m_imageOnItsWay = true;
    showSpinner();
    // A poster on disk comes back from within this call. One that fails
    // comes later by itself once the service answers again.
    QVWebImageCache::shared().loadImage(url, this, QVWebImageRetryFailed);
}

// An answer counts only for the address asked for last: if a reused tile asked for A and then for
// B, a late A is ignored.
void DownloadView::webImageDidLoad(const QImage& image, const QString& url)
{
    if (url != m_askedImageUrl)
        return;
    m_imageOnItsWay = false;
    removeSpinner();
    if (url != m_currentImageUrl)
        return;
    m_isGotImage = true;
    const Image picture(image);
    m_mainImageView->setImage(picture);
    m_isHorModel = picture.size().width >= picture.size().height;
    // The new picture may have changed the shape of the tile, so the frames come first. The state
    // follows because the mask of a folder depends on m_isGotImage.
    applyLayout();
    refreshState();
}

// The asked address is kept, so the next refreshBasicInfo does not ask again and a poster that
// arrives later still matches.
void DownloadView::webImageDidFail(const QString& url)
{
    if (url != m_askedImageUrl)
        return;
    m_imageOnItsWay = false;
    removeSpinner();
    m_isGotImage = false;
    refreshState();
}

void DownloadView::cancelImageRequest()
{
    // Goes only to a cache that already exists, so cancelling does not create one.
    if (auto* cache = QVWebImageCache::sharedIfMade())
        cache->cancelForRequester(this);
    // With the address cleared, an answer still under way no longer matches in either callback,
    // and the same poster can be asked for again later.
    m_askedImageUrl.clear();
    m_imageOnItsWay = false;
}

void DownloadView::removeSpinnerUnlessPosterLoads()
{
    // The spinner stands for a poster on its way or a merge: once neither
    // holds it goes (a merge spinner left on a reused tile would stay).
    if (m_isGotImage || !m_imageOnItsWay)
        removeSpinner();
}

void DownloadView::showSpinner()
{
    // The indicator is reused while it exists, so repeated refreshes during a merge do not pile up
    // new ones.
    if (!m_activityIndicator) {
        m_activityIndicator = ImageViewAdditions::activityIndicatorView();
        m_maskView->addSubview(m_activityIndicator);
    }
    m_activityIndicator->setCenter(Point(m_maskView->bounds().width() / 2, m_maskView->bounds().height() / 2));
    m_activityIndicator->startAnimating();
}

void DownloadView::removeSpinner()
{
    if (!m_activityIndicator)
        return;
    m_activityIndicator->stopAnimating();
    m_activityIndicator->removeAndDelete();
}

void DownloadView::fadeHighlight(bool in)
{
    // A fade in starts from nothing even when an earlier fade has not ended.
    if (in)
        m_highlightImageView->setAlpha(0);
    // The guarded pointer lets the block run harmlessly after the image view has been deleted.
    QPointer<ImageView> highlight = m_highlightImageView;
    View::animate(0.2, [highlight, in] {
        if (highlight)
            highlight->setAlpha(in ? 1 : 0);
    });
}

// Only a touch on the poster starts a tap; one on the name or size below it is ignored.
void DownloadView::touchesBegan(const TouchSet& touches, const Event* event)
{
    Q_UNUSED(event);
    const Touch* touch = touches.anyObject();
    if (touch && m_mainImageView->frame().contains(touch->locationInView(this))) {
        m_tracksTouch = true;
        fadeHighlight(true);
    }
}

void DownloadView::touchesMoved(const TouchSet& touches, const Event* event)
{
    Q_UNUSED(event);
    const Touch* touch = touches.anyObject();
    // The surrounding frame is larger than the poster, which leaves the finger some room. Once it
    // has left, coming back does not resume the tap, as only touchesBegan sets the flag.
    if (m_tracksTouch && touch && !m_boundsView->frame().contains(touch->locationInView(this))) {
        m_tracksTouch = false;
        fadeHighlight(false);
    }
}

void DownloadView::touchesEnded(const TouchSet& touches, const Event* event)
{
    Q_UNUSED(event);
    if (!m_tracksTouch)
        return;
    // The touch is closed before the delegate is told, since opening a folder may change this
    // tile.
    m_tracksTouch = false;
    fadeHighlight(false);
    const Touch* touch = touches.anyObject();
    if (touch && m_boundsView->frame().contains(touch->locationInView(this)) && m_delegate)
        m_delegate->didClickDownloadView(this);
}

void DownloadView::touchesCancelled(const TouchSet& touches, const Event* event)
{
    Q_UNUSED(touches); Q_UNUSED(event);
    if (m_tracksTouch) {
        m_tracksTouch = false;
        fadeHighlight(false);
    }
}

void DownloadView::longPressed(GestureRecognizer* recognizer)
{
    // A long press goes on reporting states after it begins; acting on the first one starts
    // editing once.
    if (recognizer->state() != GestureState::Began)
        return;
    // Without this, lifting the finger after the long press would also count as a tap.
    m_tracksTouch = false;
    DownloadViewController::sharedInstance()->startEdit();
    fadeHighlight(false);
}

void DownloadView::didClickDeleteAlbumBt()
{
    // Collected first, because the deletion may change the tasks of this tile; the log below uses
    // only the copy.
    const QList<qint64> ids = getAllDownloadVideoIDs();
    DownloadViewController* page = DownloadViewController::sharedInstance();
    // A folder tile on the page removes its whole album, any other tile just its own task.
    if (m_isFolder && !m_isInFolder)
        page->deleteAlbumn(this);
    else
        page->deleteSingleDownloadTaskOfDownloadView(this);
    QVariantList vids;
    for (qint64 id : ids)
        vids.append(id);
    LogCenterDownloadExtend::loggingDownloadClickDeleteBtWithIntegerVids(vids);
}

DownloadViewInFolder::DownloadViewInFolder(const Rect& frame, DownloadViewDelegate* delegate)
    : DownloadView(frame, delegate)
{
    // Must be set before the first setDownloadTasks, which reads it; otherwise a serial's single
    // task would appear as a folder again inside its own folder.
    m_isInFolder = true;
    m_isHorModel = true;
    refreshView();
}

// ------------------------------------------------------------ row

DownloadCell::DownloadCell(const QString& reuseIdentifier, bool isInFolder)
    : TableViewCell(TableViewCellStyle::Default, reuseIdentifier)
    , m_isInFolder(isInFolder)
{
    setSelectionStyle(TableViewCellSelectionStyle::None);
    setBackgroundColor(Qt::transparent);
    // The five tiles are made once and reused for the life of the row, at x 12, 212, 412, 612 and
    // 812. Starting at y 5, a tile of 233 ends at 238.
    for (int i = 0; i < 5; ++i) {
        const Rect frame(12 + 200 * i, isInFolder ? 0 : 5, 200, 233);
        DownloadView* tile = isInFolder ? new DownloadViewInFolder(frame, this) : new DownloadView(frame, this);
        tile->setCurrentIndex(i);
        contentView()->addSubview(tile);
        m_downloadViewList.push_back(tile);
    }
}

DownloadCell::~DownloadCell() = default;

// Places without a group are hidden, not emptied, so whoever searches the tiles has to check
// isHidden. Groups beyond the fifth are not shown.
void DownloadCell::reloadCellView()
{
    for (int i = 0; i < int(m_downloadViewList.size()); ++i) {
        DownloadView* tile = m_downloadViewList[size_t(i)];
        if (i >= m_categoriedTaskList.size()) {
            tile->setHidden(true);
            continue;
        }
        tile->setDownloadTasks(m_categoriedTaskList[i]);
        tile->refreshView();
        tile->setHidden(false);
    }
}

void DownloadCell::didClickDownloadView(DownloadView* view)
{
    if (!m_delegate || view->downloadTasks().isEmpty())
        return;
    if (view->isFolder()) {
        // The delegate receives only the row, so the folder's tasks and its place are stored here
        // before the call.
        m_taskListInFolder = view->downloadTasks();
        m_openedFolderIndex = view->currentIndex();
        m_delegate->openFolder(this);
    } else {
        m_delegate->downloadAction(view->downloadTasks().first());
    }
}

void DownloadCell::addMoreDownloadBtn()
{
    if (!m_addMoreDownloadBt) {
        m_addMoreDownloadBt = new Button(Rect(0, 0, 170, 128));
        m_addMoreDownloadBt->setImage(Image::named(QStringLiteral("Download-AddMore-Normal.png")));
        m_addMoreDownloadBt->setImage(Image::named(QStringLiteral("Download-AddMore-Disable.png")), ControlStateDisabled);
        m_addMoreDownloadBt->addTarget(this, &DownloadCell::didClickAddMoreBt, ControlEventTouchUpInside);
    }
    // Stands where the poster of the next landscape tile would be: after 3 groups x is 632, which
    // is 20 inside the fourth tile at 612. It fits the row only with up to 4 groups.
    m_addMoreDownloadBt->setFrame(Rect(32 + 200 * m_categoriedTaskList.size(), 34, 170, 128));
    if (m_addMoreDownloadBt->superview() != contentView())
        contentView()->addSubview(m_addMoreDownloadBt);
}

void DownloadCell::removeMoreDownloadBtn()
{
    if (!m_addMoreDownloadBt)
        return;
    // The button's own tap may reload the folder that lands here: it goes
    // once the tap is over.
    m_addMoreDownloadBt->removeFromSuperview();
    m_addMoreDownloadBt->deleteLater();
    // Cleared at once, as deleteLater keeps the button alive until the event loop runs and
    // addMoreDownloadBtn would otherwise take it up again.
    m_addMoreDownloadBt = nullptr;
}

void DownloadCell::didClickAddMoreBt()
{
    if (m_delegate && !DownloadViewController::sharedInstance()->isEditing())
        m_delegate->didClickAddMoreDownloadTasksBt(this);
    // Stays empty when the row holds only the button, as after exactly 5 tasks; a task without an
    // album id gives 0.
    QString aid;
    if (!m_categoriedTaskList.isEmpty() && !m_categoriedTaskList.first().isEmpty())
        aid = QString::number(m_categoriedTaskList.first().first()->categoryID.value_or(0));
    LogCenterDownloadExtend::loggingDownloadMoreVideosWithAid(aid);
}

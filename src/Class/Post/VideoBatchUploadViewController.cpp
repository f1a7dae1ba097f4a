/*
 * Shows local videos as a grid of selectable tiles and uploads the chosen ones one after another.
 * The records arrive by notification and fill m_postitemList; a tap on a tile goes through
 * tileToggled, which flips hasSelected on the shared record and keeps m_uploadVideoList in the
 * order of selection. The upload button starts only the first record of that list; a form's finish
 * notification then removes its record and, a second later, the next one is posted, until the list
 * is empty. The view has to be loaded first, since viewDidLoad registers the observers.
 */
#include "Class/Post/VideoBatchUploadViewController.h"

#include "Class/PersonalCenter/PersonalCenterShell.h"
#include "Class/Post/PostMediaView.h"
#include "Class/Post/UploadPagesShell.h"
#include "Class/View/CustombgView.h"
#include "modules/AutomaticalUpload/AutomaticalUpload/AutomaticalUpload.h"
#include "modules/LogCenter/LogCenter+PersonalCenter.h"
#include "platform/foundation/Scheduler.h"
#include "platform/ui/Button.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

using namespace platform::ui;

inline constexpr const char* kNotificationVideoBatchUploadPostMediaItem = "Notification_VideoBatchUploadPostMediaItem";

// ==================================================================== a tile

VideoBatchUploadView::VideoBatchUploadView(const Rect& frame) : View(frame)
{
    m_videoImageView = new ImageView(Rect(0, 0, 120, 90));
    // A picture that fills the 120 by 90 frame while keeping its proportions can reach past it, so
    // the overflow is clipped.
    m_videoImageView->setContentMode(ContentMode::ScaleAspectFill);
    m_videoImageView->setClipsToBounds(true);
    m_videoImageView->setBackgroundColor(QColor(40, 40, 40));
    addSubview(m_videoImageView);
    m_timeLabel = new Label(Rect(0, 60, 120, 30));
    m_timeLabel->setTextColor(Qt::white);
    m_timeLabel->setFont(fonts::systemFont(14));
    m_timeLabel->setBackgroundColor(Qt::transparent);
    addSubview(m_timeLabel);
    m_selectedIcon = new ImageView(Rect(90, 60, 30, 30));
    addSubview(m_selectedIcon);
    setIcon(QStringLiteral("cache_no_selected.png"));
    setHidden(true);
}

void VideoBatchUploadView::setIcon(const QString& name)
{
    m_iconName = name;
    m_selectedIcon->setImage(Image::named(name));
}

void VideoBatchUploadView::loadVideoBatchUploadViewWithPostMediaItem(const PostMediaItemPtr& item)
{
    if (!item)
        return;
    m_item = item;
    m_videoImageView->setImage(Image(item->image));
    m_timeLabel->setText(PostMediaView::durationText(item->videoLength));
    setHidden(false);
    // The icon comes from the record and not from the tile, so a selection survives scrolling when
    // the row's tiles are reused for other records.
    setIcon(item->hasSelected ? QStringLiteral("cache_selected.png") : QStringLiteral("cache_no_selected.png"));
}

// Empties the tile before its row is reused. Dropping the record matters as much as hiding the
// tile: a tile without a record ignores selection.
void VideoBatchUploadView::setDefault()
{
    m_item.reset();
    m_videoImageView->setImage(Image());
    setHidden(true);
}

// The icon is chosen from hasSelected as it was before the tap: a record that is still selected
// gets the normal box, because tileToggled is about to clear the flag. Telling the panel before
// choosing the icon would turn the two icons round.
void VideoBatchUploadView::selectedVideoBatchUploadView()
{
    if (!m_item)
        return;
    setIcon(m_item->hasSelected ? QStringLiteral("Checkbox2-Normal.png") : QStringLiteral("Checkbox2-Selected.png"));
    if (m_panel)
        m_panel->tileToggled(this);
}

void VideoBatchUploadView::touchesEnded(const TouchSet& touches, const Event* event)
{
    View::touchesEnded(touches, event);
    selectedVideoBatchUploadView();
}

// ==================================================================== a row

VideoBatchUploadTableVCell::VideoBatchUploadTableVCell(const QString& reuseIdentifier)
    : TableViewCell(TableViewCellStyle::Default, reuseIdentifier)
{
    setSelectionStyle(TableViewCellSelectionStyle::None);
    setBackgroundColor(Qt::transparent);
    // Tiles of 120 with gaps of 29: 29 + 120 + 29 = 178, and so on. The last one ends at 596,
    // which leaves the same 29 at the right edge of the 625 wide table.
    const double xs[4] = {29, 178, 327, 476};
    for (int i = 0; i < 4; ++i) {
        m_views[i] = new VideoBatchUploadView(Rect(xs[i], 10, 120, 90));
        contentView()->addSubview(m_views[i]);
    }
}

void VideoBatchUploadTableVCell::setDefault()
{
    for (auto* v : m_views)
        v->setDefault();
}

// ==================================================================== the panel

VideoBatchUploadViewController::VideoBatchUploadViewController() = default;

VideoBatchUploadViewController::~VideoBatchUploadViewController()
{
    // The observers and the delayed post go first, so neither can call into the panel while the
    // rest is torn down.
    m_observers.clear();
    platform::cancelPreviousPerformRequests(static_cast<const void*>(this));
    // The dimming view is added to the host and not to the panel, so it does not go away with the
    // panel's own view and is deleted here.
    delete m_bgView.data();
    AutomaticalUpload::releaseAutomaticalUpload();
}

void VideoBatchUploadViewController::loadView()
{
    auto* panel = new View(kHiddenFrame);
    setView(panel);
    auto* bg = new CustombgView(Rect(0, 0, 625, 415), Image::named(QStringLiteral("comment_l_bg.png")),
                                Image::named(QStringLiteral("comment_m_bg.png")),
                                Image::named(QStringLiteral("comment_r_bg.png")));
    panel->addSubview(bg);
    auto* heading = new Label(Rect(280, 12, 90, 25));
    heading->setText(QString::fromUtf8("本地视频"));
    heading->setTextColor(Qt::white);
    heading->setFont(fonts::systemFont(20));
    heading->setBackgroundColor(Qt::transparent);
    panel->addSubview(heading);

    m_postBtn = new Button(Rect(625 - 97, 8, 87, 35));
    m_postBtn->setTitle(QString::fromUtf8("立即上传"));
    m_postBtn->titleLabel()->setFont(fonts::systemFont(15));
    m_postBtn->setTitleColor(Qt::white);
    m_postBtn->setBackgroundImage(Image::named(QStringLiteral("upload_87-35-default1.png")));
    m_postBtn->setBackgroundImage(Image::named(QStringLiteral("upload_87-35-selected.png")), ControlStateHighlighted);
    // Nothing is selected yet; tileToggled enables the button with the first selected record and
    // disables it when the last one is deselected.
    m_postBtn->setEnabled(false);
    m_postBtn->addTarget(this, &VideoBatchUploadViewController::didClickForPostVideoBatchUpload,
                         ControlEventTouchUpInside);
    panel->addSubview(m_postBtn);
    m_closeBtn = new Button(Rect(10, 8, 87, 35));
    m_closeBtn->setTitle(QString::fromUtf8("取消上传"));
    m_closeBtn->titleLabel()->setFont(fonts::systemFont(15));
    m_closeBtn->setTitleColor(Qt::white);
    m_closeBtn->setBackgroundImage(Image::named(QStringLiteral("cancel button 87-35_default.png")));
    m_closeBtn->setBackgroundImage(Image::named(QStringLiteral("cancel button 87-35_selected.png")),
                                   ControlStateHighlighted);
    m_closeBtn->addTarget(this, &VideoBatchUploadViewController::hideVideoBatchUploadView, ControlEventTouchUpInside);
    panel->addSubview(m_closeBtn);

    auto* note = new Label(Rect(30, 75, 280, 20));
    note->setText(QString::fromUtf8("上传视频默认仅自己可见"));
    note->setTextColor(Qt::white);
    note->setFont(fonts::systemFont(20));
    note->setBackgroundColor(Qt::transparent);
    panel->addSubview(note);

    // Created with the panel but left without a superview: it has to lie in the host, below the
    // panel, and the host is known only when the panel is shown.
    m_bgView = new PostMediaInfoBackgroundView(Rect(0, 0, 1024, 768));
}

void VideoBatchUploadViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    addNotifications();
}

void VideoBatchUploadViewController::viewDidUnload()
{
    ViewController::viewDidUnload();
    m_observers.clear();
}

void VideoBatchUploadViewController::addNotifications()
{
    // Clearing first keeps a repeated call from registering the handlers twice; a doubled finish
    // handler would schedule the next upload twice. The handlers hold a QPointer, so they do
    // nothing once the panel is gone.
    m_observers.clear();
    auto& center = platform::NotificationCenter::defaultCenter();
    QPointer<VideoBatchUploadViewController> self(this);
    m_observers.push_back(center.addObserver(QString::fromLatin1(kNotificationLoadLibaryVideoBatchUpload), nullptr,
                                             [self](const platform::Notification& n) {
                                                 if (self)
                                                     self->loadLibaryVideoBatchUpload(
                                                         n.userInfo.value(QStringLiteral("object")));
                                             }));
    m_observers.push_back(center.addObserver(QString::fromLatin1(kNotificationVideoBatchUploadPostMediaItem), nullptr,
                                             [self](const platform::Notification& n) {
                                                 if (self)
                                                     self->videoBatchUploadPostMediaItem(
                                                         n.userInfo.value(QStringLiteral("object")));
                                             }));
    m_observers.push_back(center.addObserver(QString::fromLatin1(kNotificationPostMediaFormRequestFinish), nullptr,
                                             [self](const platform::Notification& n) {
                                                 if (self)
                                                     self->postMediaFormRequestFinishNotification(n);
                                             }));
}

QString VideoBatchUploadViewController::appPassport() const
{
    return platform::service<PersonalCenterShell>()->passport();
}

void VideoBatchUploadViewController::checkVideoLibaryForBatchUpload()
{
    // Called for its side effect: loading the view runs viewDidLoad, so the observer for the
    // library's records is in place before they are asked for.
    view();
    AutomaticalUpload::shareAutomaticalUpload()->loadLibaryVideoBatchUpload();
}

void VideoBatchUploadViewController::loadLibaryVideoBatchUpload(const QVariant& object)
{
    m_postitemList.clear();
    // Entries that hold no record are skipped, so the tiles and the selection can use the list's
    // records without a null check.
    for (const QVariant& v : object.toList())
        if (const auto item = v.value<PostMediaItemPtr>())
            m_postitemList << item;
    if (m_postitemList.isEmpty())
        return;
    // The table is made with the first list that has records; later lists only reload it.
    if (!m_tableView)
        loadTableView();
    else
        m_tableView->reloadData();
}

void VideoBatchUploadViewController::loadTableView()
{
    auto* table = new TableView(Rect(0, 115, 625, 300));
    table->setRowHeight(140);
    table->setSeparatorStyle(TableViewCellSeparatorStyle::None);
    table->setBackgroundColor(Qt::transparent);
    table->setDataSource(this, this);
    table->setDelegate(this, this);
    m_tableView = table;
    view()->addSubview(table);
    table->reloadData();
}

int VideoBatchUploadViewController::numberOfRowsInSection(TableView*, int)
{
    return cellCount();
}

TableViewCell* VideoBatchUploadViewController::cellForRowAtIndexPath(TableView* table, const IndexPath& indexPath)
{
    const QString identifier = QString::fromLatin1(VideoBatchUploadTableVCell::kReuseIdentifier);
    auto* cell = static_cast<VideoBatchUploadTableVCell*>(table->dequeueReusableCellWithIdentifier(identifier));
    if (!cell)
        cell = new VideoBatchUploadTableVCell(identifier);
    // A reused row still carries its old records, and the loop below stops at the end of the list.
    // With 6 records, row 1 loads indexes 4 and 5 and breaks at 6, so its last two tiles must
    // already be empty and hidden.
    cell->setDefault();
    for (int i = 0; i < 4; ++i) {
        const int index = indexPath.row * 4 + i;
        if (index >= m_postitemList.size())
            break;
        cell->videoView(i)->setVideoBatchUploadVC(this);
        cell->videoView(i)->loadVideoBatchUploadViewWithPostMediaItem(m_postitemList.at(index));
    }
    return cell;
}

// Called by a tile after it has changed its icon. hasSelected still holds the old state here, so
// true means the record is being deselected. New records go to the end of m_uploadVideoList, which
// makes the order of selection the order of upload.
void VideoBatchUploadViewController::tileToggled(VideoBatchUploadView* tile)
{
    const PostMediaItemPtr item = tile->item();
    if (!item)
        return;
    if (item->hasSelected) {
        m_uploadVideoList.removeAll(item);
        if (m_uploadVideoList.isEmpty() && m_postBtn)
            m_postBtn->setEnabled(false);
    } else {
        m_uploadVideoList.append(item);
        if (m_postBtn)
            m_postBtn->setEnabled(true);
    }
    // Flipped only after the branch above has read the old value. The tiles share this record, so
    // the next redraw shows the new state.
    item->hasSelected = !item->hasSelected;
    showCountLabel();
}

void VideoBatchUploadViewController::showCountLabel()
{
    if (!m_countLabel) {
        auto* label = new Label(Rect(320, 75, 270, 20));
        label->setTextColor(QColor(170, 170, 170));
        label->setFont(fonts::systemFont(20));
        label->setTextAlignment(TextAlignment::Right);
        label->setBackgroundColor(Qt::transparent);
        m_countLabel = label;
        view()->addSubview(label);
    }
    // The sizes are added up as whole bytes and divided only for the text, with 1048576 bytes to
    // the MB: records of 1572864 and 524288 bytes make 2097152, shown as "2.0".
    quint64 bytes = 0;
    for (const auto& item : std::as_const(m_uploadVideoList))
        bytes += item->videoSize;
    m_countLabel->setText(QString::fromUtf8("已选择%1个视频 共%2MB")
                              .arg(m_uploadVideoList.size())
                              .arg(QString::asprintf("%.1f", double(bytes) / 1048576.0)));
}

void VideoBatchUploadViewController::showVideoBatchUploadViewWithView(View* host)
{
    if (!host)
        return;
    // Fetching the view first also creates m_bgView, which loadView makes, so on a first showing
    // the checks below already find it.
    View* panel = view();
    // Both views stay in the host after hiding, so they are added only when the host is a
    // different one. The dimming view goes in first because the panel is placed relative to it.
    if (m_bgView && m_bgView->superview() != host)
        host->addSubview(m_bgView);
    if (panel->superview() != host)
        host->insertSubviewAbove(panel, m_bgView);
    View::animate(0.5, [this, panel] {
        if (m_bgView)
            m_bgView->setAlpha(0.5);
        panel->setFrame(kShownFrame);
    });
}

// Only fades the dimming view and moves the panel to its hidden frame. Both stay in the host, and
// the selection is kept, since the uploads that follow are still taken from it.
void VideoBatchUploadViewController::hideVideoBatchUploadView()
{
    View* panel = view();
    View::animate(0.5, [this, panel] {
        if (m_bgView)
            m_bgView->setAlpha(0);
        panel->setFrame(kHiddenFrame);
    });
}

void VideoBatchUploadViewController::didClickForPostVideoBatchUpload()
{
    // The answer to the cellular question may come after the panel has been destroyed, so the
    // callback checks a QPointer and does not rely on `this`.
    QPointer<VideoBatchUploadViewController> self(this);
    askBeforeUploadingOverCellular([self] {
        if (self)
            self->postVideoBatchUpload();
    });
}

// Starts the batch with its first record only; the others follow through the finish notification.
// Without a selection or a passport nothing is posted, but the panel is hidden all the same.
void VideoBatchUploadViewController::postVideoBatchUpload()
{
    const QString passport = appPassport();
    auto engine = PostMediaOperation::sharedPostMediaOperationWithPassport(passport);
    engine->setDelegate(this);
    if (!m_uploadVideoList.isEmpty() && !passport.isEmpty()) {
        const PostMediaItemPtr first = m_uploadVideoList.first();
        // The status has to be set before the engine gets the record: waiting when another file is
        // being posted already, uploading otherwise.
        first->videoStatus = QString::fromLatin1(PostFileManager::isCurrentPosting() ? kPostStatusWaiting
                                                                                   : kPostStatusUploading);
        engine->postMedioWithItem(first, PostMediaTypeManual);
        LogCenterUploadExtend::loggingUploadStartBatchUpload();
    }
    hideVideoBatchUploadView();
}

void VideoBatchUploadViewController::removePostMeidaItemWithAutoUrlString(const QString& url,
                                                                          QList<PostMediaItemPtr>& list)
{
    // Records are matched by autoUrlString and not by pointer, so a different object for the same
    // upload is found too. Only the first match is removed, and returning at once means the
    // shifted indexes are never used.
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list.at(i)->autoUrlString == url) {
            list.removeAt(i);
            return;
        }
}

void VideoBatchUploadViewController::postMediaFormRequestFinishNotification(const platform::Notification& note)
{
    const auto item = note.userInfo.value(QStringLiteral("object")).value<PostMediaItemPtr>();
    if (!item || m_uploadVideoList.isEmpty())
        return;
    // A posted record stays at the head of the list until this point. With A, B and C selected,
    // the finish of A leaves B and C, and the delayed call then posts B as the new first record.
    removePostMeidaItemWithAutoUrlString(item->autoUrlString, m_uploadVideoList);
    QPointer<VideoBatchUploadViewController> self(this);
    // Scheduled under the same `this` key that the destructor cancels, so a post still pending
    // does not outlive the panel.
    platform::performAfterDelay(static_cast<const void*>(this), 1.0, [self] {
        if (self)
            self->postNextVideoBatchUpload();
    });
}

void VideoBatchUploadViewController::postNextVideoBatchUpload()
{
    // Checked again after the delay: the list is empty once the last record has finished, or when
    // it was deselected in the meantime, and the batch ends here.
    if (m_uploadVideoList.isEmpty())
        return;
    const PostMediaItemPtr next = m_uploadVideoList.first();
    next->videoStatus = QString::fromLatin1(kPostStatusWaiting);
    auto engine = PostMediaOperation::sharedPostMediaOperationWithPassport(appPassport());
    // The engine is shared and videoBatchUploadPostMediaItem gives it another delegate, so the
    // panel sets itself again before each post.
    engine->setDelegate(this);
    engine->postFormWithItem(next);
}

// Posts a single record that arrives by notification, apart from the panel's selection:
// m_uploadVideoList is not touched, and the engine's answers go to AutomaticalUpload instead of
// the panel.
void VideoBatchUploadViewController::videoBatchUploadPostMediaItem(const QVariant& object)
{
    const auto item = object.value<PostMediaItemPtr>();
    // toInt() also gives 0 for an empty text, so the separate isEmpty() check is what turns away a
    // record without a status; "0" passes and "1" does not.
    if (!item || item->mediaPath.isEmpty() || item->videoStatus.toInt() != 0 || item->videoStatus.isEmpty())
        return;
    auto engine = PostMediaOperation::sharedPostMediaOperationWithPassport(appPassport());
    engine->setDelegate(AutomaticalUpload::shareAutomaticalUpload().get());
    engine->postMedioWithItem(item, PostMediaTypeManual);
    LogCenterUploadExtend::loggingUploadStartBatchUpload();
}

// The uploads page's posting: opening and closing the upload and change
// forms, the agreement, the video picker, the checks of what was typed and
// the hand-over to the upload engine, and the engine's answer to the form.
#include "Class/Post/PostMediaViewController.h"

#include "Class/Post/UploadPagesShell.h"
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/LogCenter/LogCenter+PersonalCenter.h"
#include "modules/UserCenter/UserCenter/UserCenter.h"
#include "modules/Utility/Classes/FileOperations.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PopoverController.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <cmath>

using namespace platform::ui;

namespace {
QString postingText(const char* key)
{
    return platform::localizedString(QString::fromLatin1(key));
}

// Gives an empty string when nobody is logged in, so the suggested title built from it then simply
// begins with "于".
QString postingNickname()
{
    const UserInterfacePtr user = UserCenter::shareInstance().getCurrentUser();
    return user ? user->getModelNickname() : QString();
}
} // namespace

QString PostMediaViewController::pickedDateText()
{
    // Local wall-clock time written as if it were GMT.
    const QDateTime local = QDateTime::currentDateTime();
    // The one text serves twice: whole as the file name of a picked video, and cut at the plus
    // sign as the time in the suggested title. The picker's handler searches for that "+", so the
    // format needs exactly one, after the time.
    return local.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" +0000");
}

// The form must exist, since it is used here unchecked; both callers test it first. They also pass
// kHiddenFormFrame to the form beforehand, so the move to kRestFrame has a hidden place to start
// from.
void PostMediaViewController::presentForm(double dimming)
{
    PostMediaInfoView* form = m_postInfoView.data();
    // The form goes beside the page's own view when that has a parent, and inside it only when
    // there is none.
    View* host = view()->superview() ? view()->superview() : view();
    if (form->superview() != host)
        host->addSubview(form);
    // Must come after the form has been added, because the dimming view is placed relative to the
    // form within the same host.
    if (m_postInfoBackgroundView && m_postInfoBackgroundView->superview() != host)
        host->insertSubviewBelow(m_postInfoBackgroundView, form);
    View::beginAnimations(QStringLiteral("PostInfoViewShow"));
    View::setAnimationDuration(0.5);
    if (m_postInfoBackgroundView)
        m_postInfoBackgroundView->setAlpha(dimming);
    form->setFrame(PostMediaInfoView::kRestFrame);
    View::commitAnimations();
}

// Tests network, queue length and disk space in that order, with a notice for the first that
// fails. The click is logged on each way out except the one without a network, even when an empty
// passport keeps the form closed.
void PostMediaViewController::showPostInfoView()
{
    if (!hasNetwork()) {
        notice(postingText("PostAlert"));
        return;
    }
    // With 20 records in the array the form still opens; with 21 it is refused. The array is taken
    // as last read and is not refreshed here.
    if (m_updateArray.size() >= 21) {
        notice(postingText("waiting upload"));
        LogCenterUploadExtend::loggingUploadClickUploadBt();
        return;
    }
    if (FileOperations::freeSpaceSize() < 1) {
        notice(postingText("no memory"));
        LogCenterUploadExtend::loggingUploadClickUploadBt();
        return;
    }
    const QString passport = appPassport();
    if (!passport.isEmpty() && m_postInfoView) {
        // A new record each time: the one posted before belongs to the engine now.
        auto item = std::make_shared<PostMediaItem>(passport);
        item->loadPostMediaItemWithPassport(passport);
        // Cleared after the load, so that no vid the load may have filled in stays with what is to
        // be a new video.
        item->vid.clear();
        m_postInfoView->setPostMediaItem(item);
        m_postInfoView->loadViewWithFrame(kHiddenFormFrame, m_postInfoView->categoryArray());
        // 0 sets the button up for a new upload; showChangeInfoView passes 1 for changing an
        // existing one.
        m_postInfoView->changePostBtn(0);
        presentForm(0.5);
    }
    LogCenterUploadExtend::loggingUploadClickUploadBt();
}

// Unlike showPostInfoView this makes no new record: it reloads the one already in the form, so the
// record to change has to be set there before the call.
void PostMediaViewController::showChangeInfoView()
{
    if (!hasNetwork()) {
        notice(postingText("PostAlert"));
        return;
    }
    const QString passport = appPassport();
    if (passport.isEmpty() || !m_postInfoView)
        return;
    if (const PostMediaItemPtr item = m_postInfoView->postMediaItem())
        item->loadPostMediaItemWithPassport(passport);
    m_postInfoView->loadViewWithFrame(kHiddenFormFrame, m_postInfoView->categoryArray());
    m_postInfoView->changePostBtn(1);
    presentForm(0.2);
}

// The sender decides what happens to the picked video. With one, the form was closed without
// sending and the file in the upload folder is deleted. postMedia and changeMedia pass null, which
// keeps the file; passing anything else after a post would remove the video the engine has been
// given.
void PostMediaViewController::hiddenPostInfoView(QObject* sender)
{
    PostMediaInfoView* form = m_postInfoView.data();
    if (!form)
        return;
    View::beginAnimations(QStringLiteral("PostInfoViewHidden"));
    View::setAnimationDuration(0.5);
    if (m_postInfoBackgroundView)
        m_postInfoBackgroundView->setAlpha(0);
    form->setFrame(kHiddenFormFrame);
    View::commitAnimations();
    // Dismissed without animation because the reset right after destroys the popover.
    if (m_popOverCtrl)
        m_popOverCtrl->dismissPopoverAnimated(false);
    m_popOverCtrl.reset();
    if (sender && !form->mediaPath().isEmpty()) {
        // A throwaway record with just the passport and the path, so the form's own record is not
        // involved in the deletion. The path has to be read before the form is cleared below.
        PostMediaItem picked(m_operation ? m_operation->passport() : QString());
        picked.mediaPath = form->mediaPath();
        PostFileManager::deleteMediaWithPostMediaItem(picked);
    }
    form->clearPostMediaInfoView();
}

void PostMediaViewController::showPostProtacolView()
{
    if (!m_postInfoView)
        return;
    m_postInfoView->toggleAgreement();
    // Read after the toggle, so the close button is hidden exactly when the post button is.
    changeCloseBtn(m_postInfoView->postBtn() && m_postInfoView->postBtn()->isHidden());
}

void PostMediaViewController::changeCloseBtn(bool hidden)
{
    if (m_postInfoView)
        m_postInfoView->changeCloseBtn(hidden);
}

bool PostMediaViewController::videoSourceTypeAvailable() const
{
    return ImagePickerController::availableMediaTypesForSourceType(ImagePickerSourceType::SavedPhotosAlbum)
        .contains(QString::fromLatin1(kImagePickerMovieType));
}

void PostMediaViewController::recordVideo(QObject*)
{
    // There is no camera here; the platform says so.
    if (!ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType::Camera))
        notice(postingText("no camera"));
}

void PostMediaViewController::photoLibrary(QObject*)
{
    if (!m_postInfoView || !m_postInfoView->photoLibaryBtn())
        return;
    auto* picker = new ImagePickerController();
    picker->setSourceType(ImagePickerSourceType::PhotoLibrary);
    picker->setVideoMaximumDuration(1800);
    picker->setAllowsEditing(true);
    picker->setMediaTypes({QString::fromLatin1(kImagePickerMovieType)});
    picker->setLibrary(platform::media::PhotoLibrary::defaultFolder(), &platform::media::PhotoLibrary::durationOfFile,
                       [](const QString& path) {
                           // Only the bare file name goes into the URL; the folder part of the
                           // path plays no role.
                           return platform::media::PhotoLibrary::urlForFileName(QFileInfo(path).fileName());
                       });
    picker->setEmptyLibraryText(QStringLiteral("本地视频库里还没有视频。\n把视频文件放进\n%1\n之后就可以在这里选择上传。")
                                    .arg(QDir::toNativeSeparators(platform::media::PhotoLibrary::defaultFolder())));
    picker->setDelegate(this, this);
    m_picker = picker;
    // An older popover is dismissed first, since assigning the new one destroys it.
    if (m_popOverCtrl)
        m_popOverCtrl->dismissPopoverAnimated(false);
    m_popOverCtrl = std::make_unique<PopoverController>(picker);
    m_popOverCtrl->setPopoverContentSize(Size(320, 480));
    m_popOverCtrl->presentPopoverFromRect(m_postInfoView->photoLibaryBtn()->frame(), m_postInfoView,
                                          PopoverArrowDirectionUp, true);
}

QImage PostMediaViewController::cutVideoImageWithURL(const QString& path)
{
    if (ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType::Camera))
        return platform::media::PhotoLibrary::thumbnailOfFile(path, QSize(175, 130), 1.0);
    return platform::media::PhotoLibrary::thumbnailOfFile(path, QSize(640, 480), 5.0);
}

// The file behind the media URL does not stay where it was: it is moved into the upload folder, or
// deleted when the move fails. Everything after the move works with the new path.
void PostMediaViewController::imagePickerControllerDidFinishPickingMediaWithInfo(ImagePickerController* picker,
                                                                                  const QVariantMap& info)
{
    const QUrl url = info.value(QString::fromLatin1(kImagePickerMediaURL)).toUrl();
    PostMediaInfoView* form = m_postInfoView.data();
    if (url.isEmpty() || !form)
        return;
    const QString from = url.toLocalFile();
    // Taken before the move, while the file is still at its old path.
    const QImage thumbnail = cutVideoImageWithURL(from);
    if (form->postMediaItem())
        form->postMediaItem()->image = thumbnail;
    // The picked file goes into the upload folder, where the client may remove it later.
    const QString date = pickedDateText();
    const QString folder = PostFileManager::uploadFolder();
    const QString path = QStringLiteral("%1/%2.MOV").arg(folder, date);
    // QFile::rename does not overwrite, so a file of the same name has to go first. Names are only
    // exact to the second: a pick at 09:07:03 on 5 March 2024 becomes "2024-03-05 09:07:03
    // +0000.MOV".
    QFile::remove(path);
    const bool moved = !folder.isEmpty() && QFile::rename(from, path);
    if (!moved) {
        QFile::remove(from);
        auto* alert = new AlertView(QString(), postingText("load video error"), nullptr, nullptr, postingText("OK"));
        alert->show();
        if (m_popOverCtrl)
            m_popOverCtrl->dismissPopoverAnimated(true);
        return;
    }
    const QString reference = info.value(QString::fromLatin1(kImagePickerReferenceURL)).toString();
    if (!reference.isEmpty()) {
        PostFileManager::saveAutomaticalUploadVideoWithUrlString(reference);
        if (form->postMediaItem())
            form->postMediaItem()->autoUrlString = reference;
    }
    // From here closing the form with a sender deletes this file, while postMedia copies the path
    // into the record.
    form->setMediaPath(path);
    // Rounded to the nearest whole number: 12.4 gives 12 and 12.5 gives 13.
    form->setVideoLength(unsigned(std::lround(platform::media::PhotoLibrary::durationOfFile(path))));
    // For "2024-03-05 09:07:03 +0000" the plus sign is at index 20, so the first 20 characters are
    // kept, including the space before "上传".
    const QString placeholder = QStringLiteral("%1于%2上传").arg(postingNickname(), date.left(date.indexOf(QLatin1Char('+'))));
    form->showPickedVideo(thumbnail, placeholder);
    // Only a video from the camera is saved to the album; one from the library was picked there.
    if (picker && picker->sourceType() == ImagePickerSourceType::Camera) {
        if (ImagePickerController::isVideoAtPathCompatibleWithSavedPhotosAlbum(path))
            ImagePickerController::saveVideoAtPathToSavedPhotosAlbum(path, platform::media::PhotoLibrary::defaultFolder());
    } else if (m_popOverCtrl) {
        m_popOverCtrl->dismissPopoverAnimated(true);
    }
}

void PostMediaViewController::imagePickerControllerDidCancel(ImagePickerController*)
{
    if (m_popOverCtrl)
        m_popOverCtrl->dismissPopoverAnimated(true);
}

void PostMediaViewController::didClickForPostVideo()
{
    // The answer to the cellular question may come after the page is gone, so the callback holds a
    // guarded pointer instead of a bare this.
    QPointer<PostMediaViewController> self(this);
    askBeforeUploadingOverCellular([self] {
        if (self)
            self->postMedia();
    });
}

namespace {
// Title, privacy and password from the form into the record; answers false
// (after the notice) for a password level without a password.
bool postingTakeTexts(PostMediaViewController* page, PostMediaInfoView* form, PostMediaItem& item)
{
    const QString title = form->titleField()->text();
    // A title of nothing but spaces counts as empty and the placeholder is sent instead. Any other
    // title is kept as typed, outer spaces included.
    item.name = title.trimmed().isEmpty() ? form->titleField()->placeholder() : title;
    item.privacyLevel = form->selectedPrivacyLevel();
    // Level 2 is the one that needs a password; for other levels the record's password is left as
    // it was. On a refusal the title and level are already in the record, which does no harm as
    // the next try writes them again.
    if (item.privacyLevel == 2) {
        const QString password = form->passwordField()->text();
        if (password.trimmed().isEmpty()) {
            page->notice(postingText("no password"));
            return false;
        }
        item.password = password;
    }
    return true;
}
} // namespace

// Common start of postMedia and changeMedia. Null means stop; only the missing network gives a
// notice. The result is the form's own record, not a copy, so what the callers write shows in the
// form's record too.
PostMediaItemPtr PostMediaViewController::formItemToSend()
{
    if (!hasNetwork()) {
        notice(postingText("PostAlert"));
        return nullptr;
    }
    PostMediaInfoView* form = m_postInfoView.data();
    if (!form || !form->isBuilt())
        return nullptr;
    return form->postMediaItem();
}

// The checks all come before the waiting view, so a refusal leaves the form open with nothing to
// take down.
void PostMediaViewController::postMedia()
{
    PostMediaInfoView* form = m_postInfoView.data();
    const PostMediaItemPtr item = formItemToSend();
    if (!item)
        return;
    if (!item->agreePostProtocol) {
        notice(postingText("no accept protacol"));
        return;
    }
    if (!postingTakeTexts(this, form, *item))
        return;
    item->mediaPath = form->mediaPath();
    // The size is signed in Qt; it is held at 0 or above before the cast, as -1 would turn into
    // 18446744073709551615.
    item->videoSize = quint64(std::max<qint64>(QFileInfo(form->mediaPath()).size(), 0));
    item->categoryID = form->selectedCategoryID();
    // Without a picture in the form the record keeps the image it already has, such as the
    // thumbnail set when the video was picked.
    if (!form->photoImageView()->image().isNull())
        item->image = form->photoImageView()->image().pixels();
    item->videoLength = form->videoLength();
    addWaitingView(QString::fromUtf8("正在上传"));
    // While another upload is running the record is only marked as waiting and its form posted.
    // Otherwise the page becomes the engine's delegate and the upload starts at once; the status
    // is set before the hand-over in both cases.
    if (PostFileManager::isCurrentPosting()) {
        item->videoStatus = QString::fromLatin1(kPostStatusWaiting);
        m_operation->postFormWithItem(item);
    } else {
        m_operation->setDelegate(this);
        item->videoStatus = QString::fromLatin1(kPostStatusUploading);
        m_operation->postMedioWithItem(item, PostMediaTypeManual);
        LogCenterUploadExtend::loggingUploadStartManualUpload();
    }
    hiddenPostInfoView(nullptr);
}

// Sends only title, privacy, password and category; the agreement and the video file play no part
// in a change.
void PostMediaViewController::changeMedia()
{
    PostMediaInfoView* form = m_postInfoView.data();
    const PostMediaItemPtr item = formItemToSend();
    if (!item || !postingTakeTexts(this, form, *item))
        return;
    item->categoryID = form->selectedCategoryID();
    if (m_operation)
        m_operation->changePostMeidaInfoWithPostMediaItem(item);
    hiddenPostInfoView(nullptr);
}

void PostMediaViewController::postMediaFormRequestFinishNotification(const platform::Notification&)
{
    // Answers to uploads of another type are ignored, so they do not switch the tab under the
    // user.
    if (!m_operation || m_operation->postMediaType() != PostMediaTypeManual)
        return;
    removeWaitingView();
    // Read again before the reload, so the uploading tab chosen below works from the current
    // records.
    readUpdateArray();
    m_type = 1;
    if (m_segmentCtr)
        m_segmentCtr->selectIndex(1);
    reloadPostMediaData();
    if (!m_updateArray.isEmpty()) {
        m_editing = false;
        if (m_editeBtn)
            m_editeBtn->setEnabled(true);
    }
    // Shown after each accepted manual upload until the user confirms it;
    // customAlertViewControllerClickedButtonAtIndex then stores the flag tested here.
    if (!platform::UserDefaults::standard().boolForKey(QString::fromLatin1(kIsDontShowAlert72hour)))
        notice(postingText("upload 72 hour"), postingText("no notice"), true);
}

void PostMediaViewController::postMediaFormFailedNotification(const platform::Notification& note)
{
    removeWaitingView();
    notice(note.userInfo.value(QStringLiteral("object")).toString());
}

void PostMediaViewController::customAlertViewControllerClickedButtonAtIndex(CustomAlertViewController*, int index)
{
    // Any other button leaves the flag alone, so the notice comes back after the next upload.
    if (index == CustomAlertViewController::kConfirmButtonIndex) {
        auto& defaults = platform::UserDefaults::standard();
        defaults.setBool(true, QString::fromLatin1(kIsDontShowAlert72hour));
        defaults.synchronize();
    }
}

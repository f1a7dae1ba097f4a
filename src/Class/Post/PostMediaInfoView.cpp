/*
 * Builds and runs the form that posts a new video or changes an existing one. loadViewWithFrame
 * creates the subviews once; before that, setters and changePostBtn only store state.
 * changePostBtn selects upload or change mode, which sets the wording, the visible buttons and the
 * delegate call made by postTapped. The category titles and the id read back for posting both come
 * from shownCategories, while the privacy slider also opens and closes the password row. The
 * agreement check mark lives in the shared PostMediaItem, and the picked file's path and length
 * live in the view itself.
 */
#include "Class/Post/PostMediaInfoView.h"

#include "Class/Post/UploadPagesShell.h"
#include "modules/AutomaticalUpload/AutomaticalUpload/UploadVideo/PostFileManager.h"
#include "modules/AutomaticalUpload/AutomaticalUpload/UploadVideo/UploadServiceSupport.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/ui/Button.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <QUrl>

#include <algorithm>

using namespace platform::ui;

namespace {
const QColor kInfoViewDarkGrey(80, 80, 80);
const QColor kInfoViewGrey(130, 130, 130);
const QColor kInfoViewRed(204, 34, 34);
// The built-in list has this many entries too, so the slider gets five titles from either source
// unless the supplied list holds fewer maps.
constexpr int kInfoViewShownCategories = 5;

// The button comes back unattached: the caller sets its target and adds it to the form.
Button* infoViewButton(const Rect& frame, const QString& picture)
{
    auto* b = new Button(frame);
    b->setImage(Image::named(picture));
    return b;
}

// The check mark is a swapped picture, so code that changes agreePostProtocol must set the image
// as well. acceptProtocol and clearPostMediaInfoView do both.
Image infoViewCheckbox(bool accepted)
{
    return Image::named(accepted ? QStringLiteral("Checkbox-Selected.png") : QStringLiteral("Checkbox-Normal.png"));
}
} // namespace

PostMediaInfoBackgroundView::PostMediaInfoBackgroundView(const Rect& frame) : View(frame)
{
    setBackgroundColor(Qt::black);
    setAlpha(0);
}

PostMediaInfoView::PostMediaInfoView(const Rect& frame, const QString& passport) : View(frame)
{
    // An empty passport leaves m_postMediaItem null. The methods here that use the item test for
    // this, and setPostMediaItem can supply one later.
    if (!passport.isEmpty())
        m_postMediaItem = std::make_shared<PostMediaItem>(passport);
}

QVariantList PostMediaInfoView::builtInCategories()
{
    auto entry = [](const char* name, const char* id) {
        // Ids are stored as text, but selectedCategoryID reads them with toInt, so a supplied list
        // may hold either text or numbers. The names need fromUtf8 because they are Chinese.
        return QVariantMap{{QStringLiteral("id"), QString::fromLatin1(id)}, {QStringLiteral("name"), QString::fromUtf8(name)}};
    };
    return {entry("原创", "8"), entry("搞笑", "2"), entry("美女", "20"), entry("体育", "10"), entry("八卦", "19")};
}

QString PostMediaInfoView::agreementAddress()
{
    const QUrl base(UploadServiceSupport::serviceBase());
    // The path begins with a slash, so resolving keeps the scheme and host of the base and
    // replaces its whole path: a base ending in /a/b still gives
    // /upload/new/client/agreementPad.html.
    return base.resolved(QUrl(QStringLiteral("/upload/new/client/agreementPad.html"))).toString();
}

// Before the form is built the list is only stored, and loadViewWithFrame then replaces it with
// its own argument.
void PostMediaInfoView::setCategoryArray(const QVariantList& categories)
{
    m_categoryArray = categories;
    rebuildCategoryTitles();
}

// Entries that are not maps are skipped without using up a place: if the second of seven entries
// is a plain string, the first and the third to sixth are shown. A list without a single map falls
// back to the built-in one, so the result is never empty. The clamps on the slider index rely on
// that.
QVariantList PostMediaInfoView::shownCategories() const
{
    QVariantList shown;
    for (const QVariant& entry : m_categoryArray) {
        if (entry.typeId() != QMetaType::QVariantMap)
            continue;
        shown << entry;
        if (shown.size() == kInfoViewShownCategories)
            break;
    }
    return shown.isEmpty() ? builtInCategories() : shown;
}

QString PostMediaInfoView::selectedCategoryID() const
{
    const QVariantList shown = shownCategories();
    // The upper bound is at least 0 because shownCategories is never empty. Index 4 with three
    // entries gives clamp(4, 0, 2) = 2, the last entry.
    const int index = std::clamp(m_categorySegmente ? m_categorySegmente->index() : 0, 0, int(shown.size()) - 1);
    // The round trip through int turns a missing or non-numeric id into "0".
    return QString::number(shown.at(index).toMap().value(QStringLiteral("id")).toInt());
}

// Slider positions 0, 1, 2 stand for levels 0, 2, 3; there is no level 1. defaultChangeUI holds
// the reverse mapping, so the two must change together. Before the form is built the answer is 0.
int PostMediaInfoView::selectedPrivacyLevel() const
{
    switch (m_privacySlider ? m_privacySlider->index() : 0) {
    case 1:
        return 2;
    case 2:
        return 3;
    default:
        return 0;
    }
}

void PostMediaInfoView::rebuildCategoryTitles()
{
    if (!m_categorySegmente)
        return;
    QStringList titles;
    for (const QVariant& entry : shownCategories())
        titles << entry.toMap().value(QStringLiteral("name")).toString();
    // The index is read before the titles are replaced, so the position survives whatever
    // resetTitles does to it. It is the position that is kept, not the category id: index 4 with
    // three new titles becomes 2.
    const int index = std::clamp(m_categorySegmente->index(), 0, int(titles.size()) - 1);
    m_categorySegmente->resetTitles(titles);
    m_categorySegmente->resetIndex(index);
}

// The label is already added when it is returned, so callers only restyle it, as loadViewWithFrame
// does for the two captions under the picture buttons.
Label* PostMediaInfoView::addLabel(const Rect& frame, const QString& title)
{
    auto* label = new Label(frame);
    label->setText(title);
    label->setFont(fonts::boldSystemFont(18));
    label->setTextColor(kInfoViewDarkGrey);
    label->setBackgroundColor(Qt::transparent);
    addSubview(label);
    return label;
}

// Creates the title row and the password row. The password row starts at alpha 0 because it shares
// the height 400 with the agreement row; setPasswordRowShown fades it in and moves the agreement
// down.
void PostMediaInfoView::addTextFaild()
{
    m_titleField = new TextField(Rect(125, 262, 400, 35));
    m_titleField->setTag(kTitleFieldTag);
    m_titleField->setBorderStyle(TextBorderStyle::RoundedRect);
    m_titleField->setFont(fonts::systemFont(18));
    m_titleField->setDelegate(this, this);
    addSubview(m_titleField);

    m_passwordText = addLabel(Rect(70, 410, 70, 20), QString::fromUtf8("密码："));
    m_passwordText->setAlpha(0);
    m_passwordField = new TextField(Rect(125, 400, 400, 35));
    m_passwordField->setTag(kPasswordFieldTag);
    m_passwordField->setBorderStyle(TextBorderStyle::RoundedRect);
    m_passwordField->setSecureTextEntry(true);
    m_passwordField->setReturnKeyType(ReturnKeyType::Done);
    m_passwordField->setFont(fonts::systemFont(18));
    m_passwordField->setDelegate(this, this);
    m_passwordField->setAlpha(0);
    addSubview(m_passwordField);
}

void PostMediaInfoView::loadViewWithFrame(const Rect& frame, const QVariantList& categories)
{
    // isBuilt looks for the view tagged kBackgroundTag, so the background created below is what
    // marks the form as built. A second call stops here and does not add a second set of subviews.
    if (isBuilt())
        return;
    const double w = frame.width();
    const double h = frame.height();
    // Added first so that it lies behind the rest. It is a stretchable picture because
    // setPasswordRowShown changes its height.
    m_background = new ImageView(Image::named(QStringLiteral("Upload-Bg.png")).stretchable(80, 100));
    m_background->setFrame(Rect(0, 0, w, h));
    m_background->setContentMode(ContentMode::ScaleToFill);
    m_background->setTag(kBackgroundTag);
    addSubview(m_background);

    m_title = new Label(Rect(240, 40, 120, 25));
    m_title->setFont(fonts::systemFont(24));
    m_title->setTextColor(Qt::black);
    m_title->setTextAlignment(TextAlignment::Center);
    m_title->setBackgroundColor(Qt::transparent);
    addSubview(m_title);

    m_postBtn = new Button(Rect(w - 128, 35, 104, 45));
    m_postBtn->setBackgroundImage(Image::named(QStringLiteral("BtnAlertBg-Warm.png")).stretchable(10, 10));
    m_postBtn->setTitleColor(Qt::white);
    m_postBtn->titleLabel()->setFont(fonts::systemFont(18));
    m_postBtn->addTarget(this, &PostMediaInfoView::postTapped, ControlEventTouchUpInside);
    addSubview(m_postBtn);

    m_closeBtn = new Button(Rect(24, 35, 104, 45));
    m_closeBtn->setBackgroundImage(Image::named(QStringLiteral("BtnAlertBg-Common.png")).stretchable(10, 10));
    m_closeBtn->setTitleColor(kInfoViewDarkGrey);
    m_closeBtn->titleLabel()->setFont(fonts::systemFont(18));
    m_closeBtn->addTarget(this, &PostMediaInfoView::closeTapped, ControlEventTouchUpInside);
    addSubview(m_closeBtn);

    m_photoImageView = new ImageView(Rect(200, 100, 187, 132));
    m_photoImageView->setContentMode(ContentMode::ScaleAspectFit);
    addSubview(m_photoImageView);

    m_cancelButton = infoViewButton(Rect(190, 90, 30, 30), QStringLiteral("DeleteBtn.png"));
    m_cancelButton->setHidden(true);
    m_cancelButton->addTarget(this, [this](Control*, const Event*) {
        // The order matters: clearPostMediaInfoView empties m_mediaPath, which deleteMedia still
        // needs to name the file.
        deleteMedia();
        clearPostMediaInfoView();
    }, ControlEventTouchUpInside);
    addSubview(m_cancelButton);

    m_camaraBtn = infoViewButton(Rect(100, 100, 114, 113), QString::fromUtf8("Upload-Icon－Shoot.png"));
    m_camaraBtn->addTarget(this, [this](Control* sender, const Event*) {
        if (auto* d = m_delegate.get())
            d->recordVideo(sender);
        cancelKeybord();
    }, ControlEventTouchUpInside);
    addSubview(m_camaraBtn);
    m_photoLibaryBtn = infoViewButton(Rect(377, 100, 114, 113), QString::fromUtf8("Upload-Icon－Local.png"));
    m_photoLibaryBtn->addTarget(this, [this](Control* sender, const Event*) {
        if (auto* d = m_delegate.get())
            d->photoLibrary(sender);
        cancelKeybord();
    }, ControlEventTouchUpInside);
    addSubview(m_photoLibaryBtn);

    auto* line = new ImageView(Image::named(QStringLiteral("Upload-BgLine.png")));
    line->setFrame(Rect(30, 250, w - 60, 2));
    addSubview(line);

    // Each tuple carries the address of the member to fill, so one loop body can build both
    // captions.
    for (auto [slot, frame, text] : {std::tuple{&m_camaraText, Rect(106, 220, 102, 20), "拍摄视频"},
                                     std::tuple{&m_photoText, Rect(385, 220, 102, 20), "本地视频"}}) {
        Label* label = addLabel(frame, QString::fromUtf8(text));
        label->setFont(fonts::boldSystemFont(16));
        label->setTextAlignment(TextAlignment::Center);
        *slot = label;
    }
    addLabel(Rect(70, 270, 70, 20), QString::fromUtf8("标题："));
    addLabel(Rect(70, 322, 70, 20), QString::fromUtf8("分类："));
    addLabel(Rect(70, 357, 70, 20), QString::fromUtf8("隐私："));
    addTextFaild();

    auto slider = [this](const Rect& frame) {
        auto* s = new CustomSliderView(frame);
        s->setTextColor(kInfoViewGrey);
        s->setHighlightedTextColor(kInfoViewRed);
        s->setFont(fonts::systemFont(18));
        s->setBackgroundImage(Image());
        s->setThumbButtonImage(Image());
        // No thumb: the chosen title shows in red only (the slider puts its
        // own thumb picture back whenever the thumb moves).
        if (s->thumbBtn())
            s->thumbBtn()->setAlpha(0);
        addSubview(s);
        return s;
    };
    m_categorySegmente = slider(Rect(110, 317, 365, 30));
    m_categoryArray = categories;
    // rebuildCategoryTitles returns at once while m_categorySegmente is null and reads
    // m_categoryArray, so both must be assigned before this call.
    rebuildCategoryTitles();
    m_privacySlider = slider(Rect(110, 352, 219, 30));
    m_privacySlider->setTitles({QString::fromUtf8("公开"), QString::fromUtf8("密码"), QString::fromUtf8("自己")});
    // Set after the titles, so an index change during setTitles cannot reach setPasswordRowShown
    // while m_protocol and m_warningText are still null. isBuilt would not stop it, since the
    // background already exists.
    m_privacySlider->setDelegate(this);

    m_protocol = new Button(Rect(60, 400, 120, 20));
    m_protocol->setTitle(platform::localizedString(QStringLiteral("uploadVideoProtacol")));
    m_protocol->titleLabel()->setFont(fonts::systemFont(14));
    m_protocol->setTitleColor(kInfoViewDarkGrey);
    m_protocol->setImage(infoViewCheckbox(true));
    m_protocol->addTarget(this, &PostMediaInfoView::acceptProtocol, ControlEventTouchUpInside);
    addSubview(m_protocol);
    m_protocolBtn = infoViewButton(Rect(170, 400, 120, 20), QStringLiteral("Myspace-UploadProtocol.png"));
    m_protocolBtn->addTarget(this, [this](Control*, const Event*) {
        if (auto* d = m_delegate.get())
            d->showPostProtacolView();
    }, ControlEventTouchUpInside);
    addSubview(m_protocolBtn);

    m_warningText = new Label(Rect(67, 430, 400, 20));
    m_warningText->setText(platform::localizedString(QStringLiteral("upload 72 hour")));
    m_warningText->setFont(fonts::systemFont(14));
    m_warningText->setTextColor(kInfoViewGrey);
    m_warningText->setBackgroundColor(Qt::transparent);
    addSubview(m_warningText);

    // Added last so that it covers the fields. It starts at y 88, below the post and close
    // buttons, which end at 35 + 45 = 80, so the close button can still be tapped to flip back.
    m_protocolView = platform::service<UploadPagesShell>()->makeAgreementView(Rect(15, 88, w - 30, h - 90),
                                                                               agreementAddress());
    m_protocolView->setHidden(true);
    addSubview(m_protocolView);
}

// Mode 1 is the change form and every other value the upload form. The mode is stored even before
// the form is built, because postTapped and changeCloseBtn read it later.
void PostMediaInfoView::changePostBtn(int mode)
{
    m_mode = mode;
    if (mode == 1)
        defaultChangeUI();
    else
        defaultUploadUI();
}

void PostMediaInfoView::postTapped()
{
    auto* d = m_delegate.get();
    if (!d)
        return;
    if (m_mode == 1)
        d->changeMedia();
    else
        d->didClickForPostVideo();
}

void PostMediaInfoView::closeTapped()
{
    auto* d = m_delegate.get();
    if (!d)
        return;
    // While the agreement shows, the close button makes the same delegate call as m_protocolBtn,
    // so one delegate method serves both directions of the flip.
    if (m_closeFlipsBack)
        d->showPostProtacolView();
    else
        d->hiddenPostInfoView(m_closeBtn);
}

void PostMediaInfoView::defaultUploadUI()
{
    if (!isBuilt())
        return;
    m_postBtn->setTitle(QString::fromUtf8("立即上传"));
    m_closeBtn->setTitle(QString::fromUtf8("取消上传"));
    m_closeFlipsBack = false;
    m_title->setText(QString::fromUtf8("上传视频"));
    m_warningText->setFrame(Rect(67, 430, 400, 20));
    for (View* v : {static_cast<View*>(m_camaraBtn), static_cast<View*>(m_photoLibaryBtn),
                    static_cast<View*>(m_camaraText), static_cast<View*>(m_photoText)})
        v->setHidden(false);
    m_cancelButton->setHidden(true);
    // Nothing has been picked yet; showPickedVideo turns the button on.
    m_postBtn->setEnabled(false);
    m_postBtn->titleLabel()->setShadowOffset(Size(0, 1));
    m_protocol->setHidden(false);
    m_protocolBtn->setHidden(false);
}

void PostMediaInfoView::defaultChangeUI()
{
    if (!isBuilt())
        return;
    m_postBtn->setTitle(QString::fromUtf8("立即修改"));
    m_closeBtn->setTitle(QString::fromUtf8("取消修改"));
    m_closeFlipsBack = false;
    m_title->setText(QString::fromUtf8("修改视频"));
    m_warningText->setFrame(Rect(67, 430, 400, 20));
    if (m_postMediaItem) {
        // The current name goes in as a placeholder, so the field's own text is not touched here.
        m_titleField->setPlaceholder(m_postMediaItem->name);
        const int level = m_postMediaItem->privacyLevel;
        // The reverse of selectedPrivacyLevel: level 3 gives position 2, level 2 gives position 1,
        // and anything else counts as public.
        m_privacySlider->setIndex(level == 3 ? 2 : level == 2 ? 1 : 0);
        const int id = m_postMediaItem->categoryID.toInt();
        m_categorySegmente->setIndex(id == 2 ? 1 : id == 20 ? 2 : id == 10 ? 3 : id == 19 ? 4 : 0);
    }
    for (View* v : {static_cast<View*>(m_camaraBtn), static_cast<View*>(m_photoLibaryBtn),
                    static_cast<View*>(m_camaraText), static_cast<View*>(m_photoText)})
        v->setHidden(true);
    // A change needs no picked video, so the button is on from the start, and the camera and
    // library buttons are hidden above.
    m_postBtn->setEnabled(true);
    m_postBtn->titleLabel()->setShadowOffset(Size(0, -1));
    m_protocol->setHidden(true);
    m_protocolBtn->setHidden(true);
}

// Makes or closes a gap of 50 points for the password field, which covers y 400 to 435. The
// agreement row moves from 400 to 450, the warning from 430 to 480, and the background grows from
// 490 to 540. A new row below the privacy slider has to be moved here too.
void PostMediaInfoView::setPasswordRowShown(bool shown)
{
    View::beginAnimations(QStringLiteral("Password"));
    View::setAnimationDuration(0.5);
    m_passwordText->setAlpha(shown ? 1 : 0);
    m_passwordField->setAlpha(shown ? 1 : 0);
    const double row = shown ? 450 : 400;
    m_protocol->setFrame(Rect(60, row, 120, 20));
    m_protocolBtn->setFrame(Rect(170, row, 120, 20));
    m_warningText->setFrame(Rect(67, shown ? 480 : 430, 400, 20));
    m_background->setFrame(Rect(0, 0, bounds().width(), shown ? 540 : 490));
    View::commitAnimations();
}

void PostMediaInfoView::customSliderViewIndexChanged(CustomSliderView* slider, int newIndex, int)
{
    // Position 1 is the password title, so moving to any other position closes the row again.
    if (slider == m_privacySlider && isBuilt())
        setPasswordRowShown(newIndex == 1);
}

bool PostMediaInfoView::textFieldShouldBeginEditing(TextField* field)
{
    // The tag is stored before the previous field reports its end. Going from the title (101) to
    // the password (102) sets 102 first, so the title's end no longer matches in
    // textFieldDidEndEditing and the sheet stays raised instead of dropping and rising again.
    m_textFaildTag = field->tag();
    View::beginAnimations(QStringLiteral("PostInfoViewMove"));
    View::setAnimationDuration(0.3);
    setFrame(kRaisedFrame);
    View::commitAnimations();
    return true;
}

void PostMediaInfoView::textFieldDidEndEditing(TextField* field)
{
    // Only the end of the field entered last lowers the sheet.
    if (field->tag() != m_textFaildTag)
        return;
    View::beginAnimations(QStringLiteral("PostInfoViewMove"));
    View::setAnimationDuration(0.3);
    setFrame(kRestFrame);
    View::commitAnimations();
}

bool PostMediaInfoView::textFieldShouldReturn(TextField* field)
{
    if (field == m_titleField)
        m_passwordField->becomeFirstResponder();
    else
        cancelKeybord();
    return true;
}

void PostMediaInfoView::cancelKeybord()
{
    if (m_titleField)
        m_titleField->resignFirstResponder();
    if (m_passwordField)
        m_passwordField->resignFirstResponder();
}

void PostMediaInfoView::touchesBegan(const TouchSet&, const Event*)
{
    cancelKeybord();
}

void PostMediaInfoView::touchesMoved(const TouchSet&, const Event*)
{
    cancelKeybord();
}

void PostMediaInfoView::acceptProtocol()
{
    // Without an item there is nowhere to keep the answer, so the check mark does not change
    // either.
    if (!m_postMediaItem)
        return;
    m_postMediaItem->agreePostProtocol = !m_postMediaItem->agreePostProtocol;
    if (m_protocol)
        m_protocol->setImage(infoViewCheckbox(m_postMediaItem->agreePostProtocol));
}

// Changes only what is seen. The path and length of the picked video must be set through
// setMediaPath and setVideoLength.
void PostMediaInfoView::showPickedVideo(const QImage& thumbnail, const QString& titlePlaceholder)
{
    if (!isBuilt())
        return;
    m_photoImageView->setImage(Image(thumbnail));
    m_titleField->setPlaceholder(titlePlaceholder);
    for (View* v : {static_cast<View*>(m_camaraBtn), static_cast<View*>(m_photoLibaryBtn),
                    static_cast<View*>(m_camaraText), static_cast<View*>(m_photoText)})
        v->setHidden(true);
    m_cancelButton->setHidden(false);
    m_postBtn->setEnabled(true);
}

void PostMediaInfoView::clearPostMediaInfoView()
{
    // The stored values are reset even when the form has not been built; the part after the
    // isBuilt test needs the subviews.
    m_mediaPath.clear();
    m_videoLength = 0;
    if (m_postMediaItem)
        m_postMediaItem->agreePostProtocol = true;
    if (!isBuilt())
        return;
    for (View* v : {static_cast<View*>(m_camaraBtn), static_cast<View*>(m_photoLibaryBtn),
                    static_cast<View*>(m_camaraText), static_cast<View*>(m_photoText)})
        v->setHidden(false);
    m_protocol->setImage(infoViewCheckbox(true));
    m_titleField->setText(QString());
    m_titleField->setPlaceholder(QString());
    m_passwordField->setText(QString());
    m_passwordField->setPlaceholder(QString());
    m_categorySegmente->setIndex(0);
    m_photoImageView->setImage(Image());
    m_cancelButton->setHidden(true);
    m_postBtn->setEnabled(false);
    m_postBtn->titleLabel()->setShadowOffset(Size(0, 1));
    cancelKeybord();
}

void PostMediaInfoView::deleteMedia()
{
    m_textFaildTag = 0;
    // A temporary item carries only the passport and the picked path, so the form's own item is
    // left unchanged by the deletion.
    PostMediaItem picked(m_postMediaItem ? m_postMediaItem->passport : QString());
    picked.mediaPath = m_mediaPath;
    PostFileManager::deleteMediaWithPostMediaItem(picked);
}

void PostMediaInfoView::changeCloseBtn(bool agreementShown)
{
    if (!m_closeBtn)
        return;
    m_closeFlipsBack = agreementShown;
    // The wording for the hidden agreement depends on m_mode, so changePostBtn must have run
    // before this.
    m_closeBtn->setTitle(agreementShown ? QString::fromUtf8("返回")
                                        : (m_mode == 1 ? QString::fromUtf8("取消修改") : QString::fromUtf8("取消上传")));
}

bool PostMediaInfoView::toggleAgreement()
{
    if (!m_protocolView)
        return false;
    View::transitionWithView(this, 1.0, ViewTransition::FlipFromRight, [this] {
        m_protocolView->setHidden(!m_protocolView->isHidden());
        // The agreement's hidden flag has already been flipped on the line above, so the post
        // button is hidden exactly while the agreement shows.
        m_postBtn->setHidden(!m_protocolView->isHidden());
    });
    // Read straight after the call, so the answer relies on the block having run by then. It has
    // the meaning that changeCloseBtn expects as its argument.
    return !m_protocolView->isHidden();
}

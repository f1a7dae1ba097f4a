/*
 * Shows an account's avatar, nickname, gender, e-mail and membership, and lets the user change the
 * first three. Each change takes the same path: a spinner starts, UserCenter gets a request made
 * by ownedRequest(), and the answer reaches a success or failure method that stops the spinner and
 * gives the controls back. The account is read again from UserCenter before a new value is
 * compared and after a change is accepted. Pop-ups are placed in a host view outside this one
 * where there is one, with a transparent touch catcher below them; the nickname field shares that
 * catcher while it is edited.
 */
#include "Class/PersonalCenter/UserInfo/UserInfoView_Quma.h"

#include "Class/PersonalCenter/Logging.h"
#include "Class/PersonalCenter/PersonalCenterShell.h"
#include "modules/DataCenter/DataCenter/SupportModels/RequestItem.h"
#include "modules/DataCenter/DataCenter/SupportModels/ResponseItem.h"
#include "modules/UserCenter/UserCenter/UserCenter.h"
#include "modules/UserCenter/UserCenter/UserCenterUpdateManager.h"
#include "modules/UserCenter/UserCenter/UserInterface.h"
#include "modules/Utility/Classes/GrowlView/GrowlView.h"
#include "modules/Utility/Classes/GrowlView/QVLoadingView.h"
#include "platform/foundation/Services.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/Button.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PopoverController.h"
#include "platform/ui/Window.h"

#include <QImage>

using namespace platform::ui;

namespace {
const QColor kUserInfoDescColour(81, 85, 88);
const QColor kUserInfoValueColour(102, 113, 131);
const Rect kUserInfoIconFrame(90, 70, 120, 120);

// A toast of the page showing `view`, going with it.
void userInfoToast(const QString& text, View* view)
{
    GrowlView::showPageToast(text, GrowlView::pageOfView(view));
}

Label* userInfoLabel(const Rect& frame, const QColor& colour)
{
    auto* label = new Label(frame);
    label->setFont(fonts::systemFont(18));
    label->setTextAlignment(TextAlignment::Left);
    label->setBackgroundColor(Qt::transparent);
    label->setTextColor(colour);
    label->setShadowColor(Qt::white);
    label->setShadowOffset(Size(0, 1));
    return label;
}
} // namespace

// ==================================================================== gender description

UserInfoGenderDescView::UserInfoGenderDescView(const Rect& frame) : View(frame)
{
    // This view sits inside buttons, so it must let touches through; otherwise a tap on the icon
    // or the text would not reach the button.
    setUserInteractionEnabled(false);
    setBackgroundColor(Qt::transparent);
    m_genderImageView = new ImageView(Rect(0, 0, 20, 22));
    addSubview(m_genderImageView);
    m_genderDescLabel = new Label(Rect(0, 0, 20, 22));
    m_genderDescLabel->setFont(fonts::systemFont(20));
    m_genderDescLabel->setTextColor(Qt::black);
    m_genderDescLabel->setTextAlignment(TextAlignment::Left);
    m_genderDescLabel->setBackgroundColor(Qt::transparent);
    addSubview(m_genderDescLabel);
    layout();
}

void UserInfoGenderDescView::setIsMale(bool male)
{
    m_isMale = male;
    layout();
}

void UserInfoGenderDescView::setTheCapBetween(double cap)
{
    m_cap = cap;
    layout();
}

void UserInfoGenderDescView::layout()
{
    m_genderImageView->setImage(
        Image::named(m_isMale ? QStringLiteral("Account-Icon-Man.png") : QStringLiteral("Account-Icon-Women.png")));
    m_genderDescLabel->setText(m_isMale ? QStringLiteral("男") : QStringLiteral("女"));
    // The icon is 20 wide, so the label starts at 20 plus the gap: with the gap of 15 used in the
    // gender pop-up it starts at 35.
    m_genderDescLabel->setFrame(Rect(theCapBetween() + 20, 0, 20, 22));
}

// ==================================================================== nickname field

CustomTextField_NickName::CustomTextField_NickName(const Rect& frame) : CustomTextField(frame)
{
    // The search decoration of the base goes: no magnifier, its own delete button.
    setLeftView(nullptr);
    setLeftViewMode(TextFieldViewMode::Never);
    auto* right = new View(Rect(0, 0, 29, 29));
    auto* del = new Button(Rect(-5, 0, 29, 29), ButtonType::Custom);
    del->setImage(Image::named(QStringLiteral("Account-TxtField-Icon-Delete.png")));
    del->addTarget(this, [this](Control*, const Event*) {
        // The delete button hides itself after clearing, because an empty field has nothing left
        // to delete.
        CustomTextField::clearText();
        setDeleteShown(false);
    }, ControlEventTouchUpInside);
    right->addSubview(del);
    setRightView(right);
    setDeleteShown(false);
    setEnablesReturnKeyAutomatically(true);
    setExclusiveTouch(true);
    changeBgWhileEditing(false);
}

void CustomTextField_NickName::setDeleteShown(bool shown)
{
    // The field lays its right view out by its mode: the mode says it.
    setRightViewMode(shown ? TextFieldViewMode::Always : TextFieldViewMode::Never);
    if (View* right = rightView())
        right->setHidden(!shown);
}

bool CustomTextField_NickName::isDeleteShown() const
{
    // The view mode is the single record of whether the button is shown, so there is no separate
    // flag that could disagree with it.
    return rightViewMode() == TextFieldViewMode::Always;
}

void CustomTextField_NickName::changeBgWhileEditing(bool editing)
{
    setBackground(Image::named(editing ? QStringLiteral("Account-TxtField-Selected.png")
                                       : QStringLiteral("Account-TxtField-Normal.png"))
                      .stretchable(10, 0));
}

Rect CustomTextField_NickName::textRectForBounds(const Rect& b) const
{
    // Keeps the text clear of the delete button: in the 320 wide field the text starts at 8 and is
    // 275 wide, which leaves 37 at the right for the 29 wide button.
    return Rect(b.x() + 8, b.y() + 8, b.width() - 45, b.height());
}

// ==================================================================== the details view

UserInfoView_Quma::UserInfoView_Quma(const Rect& frame) : View(frame)
{
    setBackgroundColor(Qt::transparent);
    setupViews();
}

UserInfoView_Quma::~UserInfoView_Quma()
{
    // Requests this view made answer nobody once it is gone.
    UserCenter::shareInstance().cancelUserCenterRequestViaOwner(RequestOwner(this));
    removeTouchCatcher();
    // The pop-ups, like the catcher, may hang in the host view and would outlive this view there,
    // while their buttons call back into it. They are therefore removed here, at once and without
    // the fade.
    for (QPointer<View>* popUp : {&m_userIconSelectonView, &m_genderSelectionView})
        if (*popUp)
            (*popUp)->removeAndDelete();
    if (m_popoverVC)
        m_popoverVC->dismissPopoverAnimated(false);
}

void UserInfoView_Quma::setupViews()
{
    // The avatar.
    m_userIconButton = new Button(kUserInfoIconFrame, ButtonType::Custom);
    m_userIconButton->setBackgroundImage(Image::named(QStringLiteral("default_head.png")));
    m_userIconButton->addTarget(this, &UserInfoView_Quma::didClickUserIconBt, ControlEventTouchUpInside);
    addSubview(m_userIconButton);
    // The frame picture reaches 6 points past the avatar on each side: 90, 70, 120 by 120 becomes
    // 84, 64, 132 by 132.
    m_iconFrameImageView = new ImageView(kUserInfoIconFrame.insetBy(-6, -6));
    m_iconFrameImageView->setImage(Image::named(QStringLiteral("UserInfo-HeadFrame.png")));
    // The frame picture covers the whole avatar button and lies above it, so it must not take
    // touches or the button would never be tapped.
    m_iconFrameImageView->setUserInteractionEnabled(false);
    addSubview(m_iconFrameImageView);
    m_vipImageView = new ImageView(Rect(kUserInfoIconFrame.x() - 14, kUserInfoIconFrame.y() - 14, 44, 44));
    m_vipImageView->setImage(Image::named(QStringLiteral("MySpace-UserInfo-Vip.png")));
    m_vipImageView->setHidden(true);
    addSubview(m_vipImageView);

    // The nickname.
    m_nickNameTextField = new CustomTextField_NickName(Rect(250, 76, 320, 44));
    m_nickNameTextField->setFont(fonts::systemFont(22));
    m_nickNameTextField->setTextColor(Qt::black);
    m_nickNameTextField->setBorderStyle(TextBorderStyle::None);
    m_nickNameTextField->setPlaceholder(QString());
    m_nickNameTextField->setReturnKeyType(ReturnKeyType::Done);
    m_nickNameTextField->setClearButtonMode(TextFieldViewMode::Never);
    m_nickNameTextField->setDelegate(this, this);
    // The field stays locked until the first reload() has put the account's nickname into it.
    m_nickNameTextField->setEnabled(false);
    addSubview(m_nickNameTextField);

    // The gender.
    m_genderSelectionBtn = new Button(Rect(590, 76, 110, 44), ButtonType::Custom);
    const Image genderBg = Image::named(QStringLiteral("Account-SexAmend-BtnBg.png")).stretchable(10, 0);
    m_genderSelectionBtn->setBackgroundImage(genderBg);
    // The button is disabled while its pop-up fades in or out, so the disabled state gets the same
    // background to keep its look during the animation.
    m_genderSelectionBtn->setBackgroundImage(genderBg, ControlStateDisabled);
    m_genderSelectionBtn->addTarget(this, &UserInfoView_Quma::didClickGenderBtn, ControlEventTouchUpInside);
    m_genderDescView = new UserInfoGenderDescView(Rect(18, 11, 60, 22));
    m_genderSelectionBtn->addSubview(m_genderDescView);
    addSubview(m_genderSelectionBtn);

    // The e-mail row.
    m_mailImageView = new ImageView(Rect(252, 146, 22, 22));
    m_mailImageView->setImage(Image::named(QStringLiteral("Account-Icon-Email.png")));
    addSubview(m_mailImageView);
    m_mailDescLabel = userInfoLabel(Rect(282, 144, 70, 26), kUserInfoDescColour);
    m_mailDescLabel->setText(QStringLiteral("邮箱 : "));
    addSubview(m_mailDescLabel);
    m_mailLabel = userInfoLabel(Rect(352, 144, 380, 26), kUserInfoValueColour);
    addSubview(m_mailLabel);

    // The membership row.
    m_validateDateImage = new ImageView(Rect(252, 186, 22, 22));
    m_validateDateImage->setImage(Image::named(QStringLiteral("Account-Icon-Time.png")));
    addSubview(m_validateDateImage);
    m_validateDescLabel = userInfoLabel(Rect(282, 184, 130, 26), kUserInfoDescColour);
    m_validateDescLabel->setText(QStringLiteral("会员有效期至 : "));
    addSubview(m_validateDescLabel);
    m_validateDateLabel = userInfoLabel(Rect(412, 184, 320, 26), kUserInfoValueColour);
    addSubview(m_validateDateLabel);
    // The membership row stays hidden until reload() finds a VIP account.
    for (View* v : std::initializer_list<View*>{m_validateDateImage, m_validateDescLabel, m_validateDateLabel})
        v->setHidden(true);
}

// The spinner pointers double as the busy flags: a spinner exists only while its work runs. This
// holds because stopSpinner() sets the pointer back to null.
bool UserInfoView_Quma::isBusy() const
{
    return m_iconSpinner || m_nickSpinner || m_genderSpinner;
}

void UserInfoView_Quma::reload()
{
    m_currentUser = UserCenter::shareInstance().getCurrentUser();
    const UserInterfacePtr user = m_currentUser;
    m_nickNameTextField->setText(user ? user->getModelNickname() : QString());
    m_nickNameTextField->setEnabled(true);
    // An account with a provider item came through an outside provider, so its e-mail row is
    // hidden and emptied.
    const bool outside = user && user->providerItem();
    for (View* v : std::initializer_list<View*>{m_mailImageView, m_mailDescLabel, m_mailLabel})
        v->setHidden(outside);
    m_mailLabel->setText(user && !outside ? user->getModelPassport() : QString());
    // Only the value 1 is shown as male; other values, and no account at all, show the female
    // icon.
    m_genderDescView->setIsMale(user && user->getModelGender() == 1);
    const bool vip = user && user->getModelIsVip();
    for (View* v : std::initializer_list<View*>{m_vipImageView, m_validateDateImage, m_validateDescLabel,
                                                 m_validateDateLabel})
        v->setHidden(!vip);
    m_validateDateLabel->setText(vip ? user->getModelVipExpire() : QString());
    // An open pop-up was built from the former values, the gender one even in its background, so
    // it is closed rather than updated.
    closePopUps();
    reloadIconPic();
}

void UserInfoView_Quma::reloadIconPic()
{
    const QString address = m_currentUser ? m_currentUser->getModelProfileImage() : QString();
    if (address.isEmpty())
        return;
    showSpinner(m_iconSpinner, m_userIconButton->center());
    m_iconLoader.load(address, [this](const QImage& picture) {
        // The loader also answers a failed load, with a null picture, so the spinner stops in
        // either case and the old avatar stays on failure.
        stopSpinner(m_iconSpinner);
        if (!picture.isNull())
            m_userIconButton->setBackgroundImage(Image(picture));
    });
}

// Takes the caller's pointer by reference, so one method serves the avatar, nickname and gender
// spinners. A spinner that already runs is moved and started again instead of being doubled.
void UserInfoView_Quma::showSpinner(ImageView*& spinner, Point centre)
{
    if (!spinner) {
        spinner = ImageViewAdditions::activityIndicatorView();
        addSubview(spinner);
    }
    spinner->setCenter(centre);
    spinner->startAnimating();
}

void UserInfoView_Quma::stopSpinner(ImageView*& spinner)
{
    if (!spinner)
        return;
    spinner->stopAnimating();
    spinner->removeAndDelete();
    spinner = nullptr;
}

// The owner given here is the one the destructor cancels by, so requests of this view should be
// made through this method. The two arguments are the methods that receive a successful and a
// failed answer.
std::shared_ptr<RequestItem> UserInfoView_Quma::ownedRequest(
    void (UserInfoView_Quma::*succeed)(const std::shared_ptr<ResponseItem>&),
    void (UserInfoView_Quma::*failed)(const std::shared_ptr<ResponseItem>&))
{
    auto item = RequestItem::requestItemWithOwner(RequestOwner(this));
    item->useDelegate = true;
    QPointer<UserInfoView_Quma> self(this);
    // A late answer (the view gone) does nothing.
    item->setDelegateTarget(
        RequestOwner(this), [self, succeed](const ResponseItemPtr& r) { if (self) (self.data()->*succeed)(r); },
        [self, failed](const ResponseItemPtr& r) { if (self) (self.data()->*failed)(r); });
    return item;
}

// ------------------------------------------------------------ pop-ups

View* UserInfoView_Quma::popUpHost()
{
    // The pop-up's frame is computed in this host's coordinates and the pop-up is later added to
    // the host returned by a second call, so both calls must give the same view.
    if (View* host = platform::service<PersonalCenterShell>()->personalCenterView())
        return host;
    return window() ? static_cast<View*>(window()) : this;
}

View* UserInfoView_Quma::makeUploadSelectionView()
{
    View* host = popUpHost();
    const Rect icon = m_userIconButton->convertRectToView(m_userIconButton->bounds(), host);
    // The pop-up overlaps the avatar's right edge by 10 points. If the avatar lay at 90, 70 in the
    // host, the pop-up would start at 200, 80.
    auto* popUp = new ImageView(Rect(icon.x() + icon.width() - 10, icon.y() + 10, 150, 100));
    popUp->setImage(Image::named(QStringLiteral("UserInfo-HeadAmend-Bg.png")).stretchable(20, 20));
    popUp->setUserInteractionEnabled(true);
    const QStringList rows{QStringLiteral("本地相册"), QStringLiteral("拍照上传")};
    // The rows start at 8 and 50 and end at 92 within the height of 100. Their order matters,
    // because didSelectUploadMethod() takes index 0 as the album and index 1 as the camera.
    for (int i = 0; i < rows.size(); ++i) {
        auto* row = new Button(Rect(12, 8 + i * 42, 126, 42), ButtonType::Custom);
        row->setTitle(rows.at(i));
        row->setTitleColor(QColor(81, 85, 88));
        row->titleLabel()->setFont(fonts::systemFont(18));
        row->addTarget(this, [this, i](Control*, const Event*) { didSelectUploadMethod(i); }, ControlEventTouchUpInside);
        popUp->addSubview(row);
    }
    return popUp;
}

// Builds the list for the present gender without adding it to any view; openPopUp() does that. The
// frame is as wide as the gender button and tucks 4 points under its lower edge.
View* UserInfoView_Quma::makeGenderSelectionView()
{
    View* host = popUpHost();
    const Rect button = m_genderSelectionBtn->convertRectToView(m_genderSelectionBtn->bounds(), host);
    const bool male = m_currentUser && m_currentUser->getModelGender() == 1;
    auto* popUp = new ImageView(Rect(button.x(), button.y() + button.height() - 4, button.width(), 96));
    popUp->setImage(Image::named(male ? QStringLiteral("Account-SexAmend-Bg-Man.png")
                                      : QStringLiteral("Account-SexAmend-Bg-Women.png"))
                        .stretchable(20, 20));
    popUp->setUserInteractionEnabled(true);
    // Female (2) above male (1).
    const int genders[] = {2, 1};
    for (int i = 0; i < 2; ++i) {
        const int gender = genders[i];
        auto* choice = new Button(Rect(0, 8 + i * 42, button.width(), 42), ButtonType::Custom);
        choice->setTag(gender);
        auto* desc = new UserInfoGenderDescView(Rect(18, 10, 60, 22));
        desc->setTheCapBetween(15);
        desc->setIsMale(gender == 1);
        choice->addSubview(desc);
        // Each button carries its own gender value in the handler, so the order of the rows can
        // change without changing what a tap sends.
        choice->addTarget(
            this, [this, gender](Control*, const Event*) { didSelectGender(gender); }, ControlEventTouchUpInside);
        popUp->addSubview(choice);
    }
    return popUp;
}

void UserInfoView_Quma::openPopUp(QPointer<View>& popUp, bool& opened, Button* button, View* made)
{
    // The flag is set at once, not when the fade ends, and the button is disabled meanwhile, so a
    // second tap cannot open another pop-up or close this one halfway.
    opened = true;
    button->setEnabled(false);
    popUp = made;
    View* host = popUpHost();
    made->setAlpha(0);
    // The animation may finish after the view, the button or the pop-up has gone, so the callbacks
    // hold guarded pointers and test them before use.
    QPointer<View> shown(made);
    QPointer<Button> guardButton(button);
    QPointer<UserInfoView_Quma> self(this);
    View::animate(
        0.2,
        [host, shown] {
            if (!shown)
                return;
            host->addSubview(shown);
            shown->setAlpha(1);
        },
        [self, shown, guardButton, host](bool) {
            if (guardButton)
                guardButton->setEnabled(true);
            // The catcher is placed only when the fade is over, and below the pop-up, so that the
            // pop-up's own rows still receive their taps.
            if (self && shown)
                self->placeTouchCatcher(host, shown);
        });
}

void UserInfoView_Quma::closePopUp(QPointer<View>& popUp, bool& opened, Button* button)
{
    // Closing what is not open does nothing, so callers need not check first; closePopUps() relies
    // on this for both pop-ups.
    if (!opened || !popUp)
        return;
    opened = false;
    button->setEnabled(false);
    // The member is emptied before the fade starts and a local pointer keeps the old pop-up until
    // it is deleted, so the member no longer refers to a closing view.
    QPointer<View> closing(popUp);
    popUp = nullptr;
    QPointer<Button> guardButton(button);
    View::animate(
        0.2, [closing] { if (closing) closing->setAlpha(0); },
        [closing, guardButton](bool) {
            if (closing)
                closing->removeAndDelete();
            if (guardButton)
                guardButton->setEnabled(true);
        });
}

void UserInfoView_Quma::closePopUps()
{
    closePopUp(m_userIconSelectonView, m_isUploadSelectionOpened, m_userIconButton);
    closePopUp(m_genderSelectionView, m_isGenderSelectionOpened, m_genderSelectionBtn);
}

void UserInfoView_Quma::placeTouchCatcher(View* host, View* below)
{
    // A single catcher is made on demand and reused. During editing it lies in this view below the
    // nickname field; for a pop-up it lies in the host, so it is taken out of the former parent
    // when that differs.
    if (!m_touchCatcher) {
        m_touchCatcher = new View(Rect(0, 0, 1024, 768));
        m_touchCatcher->setBackgroundColor(Qt::transparent);
        m_touchCatcher->addGestureRecognizer(
            new TapGestureRecognizer(m_touchCatcher, [this](GestureRecognizer*) { didTouchToClosePopView(); }));
    }
    if (m_touchCatcher->superview() != host)
        m_touchCatcher->removeFromSuperview();
    m_touchCatcher->setFrame(Rect(0, 0, 1024, 768));
    host->insertSubviewBelow(m_touchCatcher, below);
}

void UserInfoView_Quma::removeTouchCatcher()
{
    if (m_touchCatcher)
        m_touchCatcher->removeAndDelete();
    m_touchCatcher = nullptr;
}

void UserInfoView_Quma::didTouchToClosePopView()
{
    // Ending the edit runs textFieldDidEndEditing(), which may already remove the catcher; the
    // removal below then finds nothing and does no harm.
    m_nickNameTextField->resignFirstResponder();
    closePopUps();
    removeTouchCatcher();
}

// ------------------------------------------------------------ avatar

void UserInfoView_Quma::didClickUserIconBt()
{
    // The edit ends before the pop-up opens, because its end removes the shared catcher that the
    // pop-up will need afterwards.
    m_nickNameTextField->resignFirstResponder();
    if (m_isUploadSelectionOpened)
        closePopUp(m_userIconSelectonView, m_isUploadSelectionOpened, m_userIconButton);
    else
        openPopUp(m_userIconSelectonView, m_isUploadSelectionOpened, m_userIconButton, makeUploadSelectionView());
}

void UserInfoView_Quma::didSelectUploadMethod(int row)
{
    // The choice is made, so the pop-up and its catcher go whether or not the chosen source
    // exists.
    closePopUp(m_userIconSelectonView, m_isUploadSelectionOpened, m_userIconButton);
    removeTouchCatcher();
    const auto source = row == 0 ? ImagePickerSourceType::PhotoLibrary : ImagePickerSourceType::Camera;
    if (!ImagePickerController::isSourceTypeAvailable(source)) {
        // No camera here: the choice ends as a cancelled pick (nothing sent, nothing saved).
        qCInfo(lcPersonalCenter) << "no camera: the avatar stays as it is";
        return;
    }
    auto* picker = new ImagePickerController();
    picker->setSourceType(source);
    picker->setAllowsEditing(true);
    picker->setMediaTypes({QString::fromLatin1(kImagePickerImageType)});
    picker->setLibrary(platform::media::PhotoLibrary::defaultFolder(), {}, {});
    picker->setDelegate(this, this);
    // A popover left from an earlier pick is dismissed before its pointer is replaced.
    dismissPopover();
    m_popoverVC = std::make_unique<PopoverController>(picker);
    m_popoverVC->setPopoverContentSize(Size(320, 480));
    m_popoverVC->presentPopoverFromRect(m_userIconButton->frame(), this, PopoverArrowDirectionLeft, true);
}

void UserInfoView_Quma::imagePickerControllerDidFinishPickingMediaWithInfo(ImagePickerController*,
                                                                          const QVariantMap& info)
{
    // The edited picture is read because the picker was opened with editing allowed. If the entry
    // is missing, the conversion gives a null image, which uploadPicture() treats as a cancelled
    // pick.
    uploadPicture(info.value(QString::fromLatin1(kImagePickerEditedImage)).value<QImage>());
}

void UserInfoView_Quma::imagePickerControllerDidCancel(ImagePickerController*)
{
    dismissPopover();
}

void UserInfoView_Quma::dismissPopover()
{
    // The pointer is moved out first, so m_popoverVC is already empty while the popover closes.
    // Deletion waits for the event loop because this can run inside a callback of the picker the
    // popover holds.
    if (auto popover = std::move(m_popoverVC)) {
        popover->dismissPopoverAnimated(false);
        popover.release()->deleteLater();
    }
}

void UserInfoView_Quma::uploadPicture(const QImage& picture)
{
    // The avatar button stays disabled until the answer, so no second upload can start from it.
    // The popover also stays open and is closed by the success or failure method.
    m_userIconButton->setEnabled(false);
    if (picture.isNull()) {
        stopSpinner(m_iconSpinner);
        dismissPopover();
        m_userIconButton->setEnabled(true);
        return;
    }
    UserCenter::shareInstance().updateUserProfileImage(
        Image(picture), ownedRequest(&UserInfoView_Quma::uploadIconSuccessed, &UserInfoView_Quma::uploadIconFailed));
    showSpinner(m_iconSpinner, m_userIconButton->center());
}

void UserInfoView_Quma::uploadIconSuccessed(const ResponseItemPtr&)
{
    m_userIconButton->setEnabled(true);
    userInfoToast(QStringLiteral("修改成功"), this);
    // The upload's spinner has to stop before reloadIconPic() runs, since that uses the same
    // pointer for the spinner of the download.
    stopSpinner(m_iconSpinner);
    dismissPopover();
    // The accepted answer stored the new address in the account.
    m_currentUser = UserCenter::shareInstance().getCurrentUser();
    reloadIconPic();
}

void UserInfoView_Quma::uploadIconFailed(const ResponseItemPtr&)
{
    userInfoToast(QStringLiteral("修改失败"), this);
    stopSpinner(m_iconSpinner);
    dismissPopover();
    // The avatar was never changed ahead of the answer, so a failure only has to give the button
    // back.
    m_userIconButton->setEnabled(true);
}

// ------------------------------------------------------------ nickname

void UserInfoView_Quma::textFieldDidBeginEditing(TextField*)
{
    m_nickNameTextField->changeBgWhileEditing(true);
    // An empty field starts without the delete button; shouldChangeCharactersInRange() brings it
    // up with the first typed character.
    m_nickNameTextField->setDeleteShown(!m_nickNameTextField->text().isEmpty());
    placeTouchCatcher(this, m_nickNameTextField);
}

// The limit looks at the text before the change: with 12 characters an insertion still passes,
// with 13 it is refused. A deletion has an empty replacement and passes at any length.
bool UserInfoView_Quma::shouldChangeCharactersInRange(TextField* field, TextRange range, const QString& replacement)
{
    // More than 12 already there: no insertion (the length rule refuses longer texts on sending).
    if (!replacement.isEmpty() && field->text().size() > 12)
        return false;
    // The button hides only when the change removes the whole text: deleting 5 of 5 characters
    // hides it, deleting 1 of 5 keeps it.
    m_nickNameTextField->setDeleteShown(
        !(replacement.isEmpty() && range.length > 0 && range.length == field->text().size()));
    return true;
}

bool UserInfoView_Quma::textFieldShouldReturn(TextField* field)
{
    m_currentUser = UserCenter::shareInstance().getCurrentUser();
    // The flag must be set before the field gives up the focus, because textFieldDidEndEditing()
    // otherwise puts the old nickname back over the text being sent.
    m_isSubmitingNewNickName = true;
    const QString text = field->text();
    // An unchanged nickname, or no account, ends the editing without a request.
    if (!m_currentUser || text == m_currentUser->getModelNickname()) {
        field->resignFirstResponder();
        m_isSubmitingNewNickName = false;
        return true;
    }
    const Rect f = field->frame();
    // The spinner sits near the field's right end: for the frame 250, 76, 320 by 44 its centre is
    // 552, 98.
    showSpinner(m_nickSpinner, Point(f.x() + f.width() - 18, f.y() + f.height() / 2));
    field->resignFirstResponder();
    // The field is locked until the answer, so the text shown stays the text that was sent.
    field->setEnabled(false);
    UserCenter::shareInstance().updateUserPassword(
        QString(), text,
        ownedRequest(&UserInfoView_Quma::changeNewNickNameRequestSuccessed,
                     &UserInfoView_Quma::changeNewNickNameRequestFailed));
    return true;
}

void UserInfoView_Quma::changeNewNickNameRequestSuccessed(const ResponseItemPtr&)
{
    userInfoToast(QStringLiteral("修改成功"), this);
    stopSpinner(m_nickSpinner);
    m_nickNameTextField->setEnabled(true);
    m_nickNameTextField->resignFirstResponder();
    // Cleared only after the focus is given up, so that the end of editing does not touch the
    // accepted text.
    m_isSubmitingNewNickName = false;
    m_currentUser = UserCenter::shareInstance().getCurrentUser();
}

void UserInfoView_Quma::changeNewNickNameRequestFailed(const ResponseItemPtr& response)
{
    QString text = QStringLiteral("修改失败，请稍后重试");
    // An error text in the answer replaces the general message; a missing or empty one leaves it.
    if (response && response->hasResponseDictionary()) {
        const QString error = response->responseDictionary().value(QStringLiteral("errorString")).toString();
        if (!error.isEmpty())
            text = error;
    }
    userInfoToast(text, this);
    stopSpinner(m_nickSpinner);
    // The field has to be enabled before it can take the focus again, and the flag is cleared so
    // that leaving the field without sending restores the account's nickname.
    m_nickNameTextField->setEnabled(true);
    m_isSubmitingNewNickName = false;
    // The refused text stays for the user to mend.
    m_nickNameTextField->becomeFirstResponder();
}

void UserInfoView_Quma::textFieldDidEndEditing(TextField*)
{
    // An edit that was left without sending is undone here: the field goes back to the nickname
    // the account holds.
    if (!m_isSubmitingNewNickName) {
        const UserInterfacePtr user = UserCenter::shareInstance().getCurrentUser();
        m_nickNameTextField->setText(user ? user->getModelNickname() : QString());
    }
    m_nickNameTextField->changeBgWhileEditing(false);
    m_nickNameTextField->setDeleteShown(false);
    removeTouchCatcher();
}

// ------------------------------------------------------------ gender

void UserInfoView_Quma::didClickGenderBtn()
{
    m_nickNameTextField->resignFirstResponder();
    if (m_isGenderSelectionOpened)
        closePopUp(m_genderSelectionView, m_isGenderSelectionOpened, m_genderSelectionBtn);
    else
        openPopUp(m_genderSelectionView, m_isGenderSelectionOpened, m_genderSelectionBtn, makeGenderSelectionView());
}

void UserInfoView_Quma::didSelectGender(int gender)
{
    m_currentUser = UserCenter::shareInstance().getCurrentUser();
    // Choosing the gender the account already has only closes the pop-up, without a request.
    if (!m_currentUser || gender == m_currentUser->getModelGender()) {
        closePopUp(m_genderSelectionView, m_isGenderSelectionOpened, m_genderSelectionBtn);
        removeTouchCatcher();
        return;
    }
    // The pop-up stays open while the request runs and is closed by the answer. In this 823 wide
    // view the spinner's centre is at 411.5.
    showSpinner(m_genderSpinner, Point(bounds().width() / 2, 264));
    UserCenter::shareInstance().updateUserBirthday(
        QString(), gender, QString(), QString(),
        ownedRequest(&UserInfoView_Quma::changeGenderSuccessed, &UserInfoView_Quma::changeGenderFailed));
}

void UserInfoView_Quma::changeGenderSuccessed(const ResponseItemPtr& response)
{
    bool isNumber = false;
    // An answer that arrives can still be a refusal, so the status must be the number 0. A missing
    // or non-numeric status also converts to 0 but leaves isNumber false, and so counts as a
    // failure.
    const bool accepted = response && response->hasResponseDictionary()
        && response->responseDictionary().value(QStringLiteral("status")).toInt(&isNumber) == 0 && isNumber;
    if (!accepted) {
        changeGenderFailed(response);
        return;
    }
    userInfoToast(QStringLiteral("修改成功"), this);
    m_currentUser = UserCenter::shareInstance().getCurrentUser();
    // The gender beside the nickname changes only now, from the account as read again, so a
    // refused change has nothing to undo.
    m_genderDescView->setIsMale(m_currentUser && m_currentUser->getModelGender() == 1);
    stopSpinner(m_genderSpinner);
    closePopUp(m_genderSelectionView, m_isGenderSelectionOpened, m_genderSelectionBtn);
    removeTouchCatcher();
}

void UserInfoView_Quma::changeGenderFailed(const ResponseItemPtr&)
{
    userInfoToast(QStringLiteral("修改失败"), this);
    stopSpinner(m_genderSpinner);
    closePopUp(m_genderSelectionView, m_isGenderSelectionOpened, m_genderSelectionBtn);
    removeTouchCatcher();
}

// ==================================================================== outside accounts

void UserInfoView_Other::reload()
{
    // The base goes first because it sets the visibility of the e-mail row from the provider item;
    // hiding the row afterwards keeps it hidden even when the account has no such item.
    UserInfoView_Quma::reload();
    for (View* v : std::initializer_list<View*>{mailImageView(), mailDescLabel(), mailLabel()})
        v->setHidden(true);
}

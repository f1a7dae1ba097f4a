#pragma once
// The upper block of the account page: the avatar with its frame and VIP
// badge, the nickname as an editable field, the gender as a button with a
// pop-up choice, the e-mail address and the membership's validity date. The
// user changes the avatar (from the picture folder; there is no camera), the
// nickname and the gender here; each change goes to the user centre's
// profile updates and is answered by a short toast. The view owns its
// requests: they are cancelled when it goes, so a late answer reaches
// nobody. Main thread only.
#include "Class/PersonalCenter/UserInfo/UserInfoIconLoader.h"
#include "Class/View/CustomView/CustomTextField.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

#include <QPointer>

#include <memory>

namespace platform::ui {
class Button;
class ImageView;
class Label;
class PopoverController;
}
class RequestItem;
class ResponseItem;
class UserInterface;

// A gender icon with its one-character label; not interactive.
class UserInfoGenderDescView : public platform::ui::View {
    Q_OBJECT
public:
    explicit UserInfoGenderDescView(const platform::ui::Rect& frame);
    bool isMale() const { return m_isMale; }
    void setIsMale(bool male);
    // The gap between icon and label; never set (0) reads as 12.
    double theCapBetween() const { return m_cap > 0 ? m_cap : 12; }
    void setTheCapBetween(double cap);
    platform::ui::ImageView* genderImageView() const { return m_genderImageView; }
    platform::ui::Label* genderDescLabel() const { return m_genderDescLabel; }

private:
    void layout();

    platform::ui::ImageView* m_genderImageView = nullptr;
    platform::ui::Label* m_genderDescLabel = nullptr;
    double m_cap = 0;
    bool m_isMale = true;
};

// The nickname field: no magnifier, a delete button at the right that
// empties it, its own backgrounds for normal and editing.
class CustomTextField_NickName : public CustomTextField {
    Q_OBJECT
public:
    explicit CustomTextField_NickName(const platform::ui::Rect& frame);
    void changeBgWhileEditing(bool editing);
    // The delete button at the right (hidden at first).
    void setDeleteShown(bool shown);
    bool isDeleteShown() const;
    platform::ui::Rect textRectForBounds(const platform::ui::Rect& b) const override;
};

class UserInfoView_Quma : public platform::ui::View,
                          public platform::ui::TextFieldDelegate,
                          public platform::ui::ImagePickerControllerDelegate {
    Q_OBJECT
public:
    explicit UserInfoView_Quma(const platform::ui::Rect& frame);
    ~UserInfoView_Quma() override;

    // Shows the current account and loads its avatar.
    virtual void reload();

    // Controls.
    void didClickUserIconBt();
    // 0 the picture folder, 1 the camera.
    void didSelectUploadMethod(int row);
    void didClickGenderBtn();
    // 1 male, 2 female.
    void didSelectGender(int gender);
    void didTouchToClosePopView();

    // The nickname field.
    void textFieldDidBeginEditing(platform::ui::TextField* field) override;
    bool shouldChangeCharactersInRange(platform::ui::TextField* field, platform::ui::TextRange range,
                                       const QString& replacement) override;
    bool textFieldShouldReturn(platform::ui::TextField* field) override;
    void textFieldDidEndEditing(platform::ui::TextField* field) override;

    // The picture picker.
    void imagePickerControllerDidFinishPickingMediaWithInfo(platform::ui::ImagePickerController* picker,
                                                            const QVariantMap& info) override;
    void imagePickerControllerDidCancel(platform::ui::ImagePickerController* picker) override;
    // Uploads a picked picture (a null one fails without a toast).
    void uploadPicture(const QImage& picture);

    platform::ui::Button* userIconButton() const { return m_userIconButton; }
    platform::ui::ImageView* vipImageView() const { return m_vipImageView; }
    CustomTextField_NickName* nickNameTextField() const { return m_nickNameTextField; }
    platform::ui::Button* genderSelectionBtn() const { return m_genderSelectionBtn; }
    UserInfoGenderDescView* genderDescView() const { return m_genderDescView; }
    platform::ui::ImageView* mailImageView() const { return m_mailImageView; }
    platform::ui::Label* mailDescLabel() const { return m_mailDescLabel; }
    platform::ui::Label* mailLabel() const { return m_mailLabel; }
    platform::ui::ImageView* validateDateImage() const { return m_validateDateImage; }
    platform::ui::Label* validateDescLabel() const { return m_validateDescLabel; }
    platform::ui::Label* validateDateLabel() const { return m_validateDateLabel; }
    platform::ui::View* userIconSelectonView() const { return m_userIconSelectonView.data(); }
    platform::ui::View* genderSelectionView() const { return m_genderSelectionView.data(); }
    platform::ui::PopoverController* popoverVC() const { return m_popoverVC.get(); }
    // The avatar picture download in flight.
    bool isLoadingIcon() const { return m_iconLoader.isLoading(); }
    bool isSubmitingNewNickName() const { return m_isSubmitingNewNickName; }
    bool isBusy() const;

protected:
    std::shared_ptr<UserInterface> currentUser() const { return m_currentUser; }

private:
    void setupViews();
    void reloadIconPic();
    // The pop-ups over the personal centre's main view.
    platform::ui::View* popUpHost();
    platform::ui::View* makeUploadSelectionView();
    platform::ui::View* makeGenderSelectionView();
    void openPopUp(QPointer<platform::ui::View>& popUp, bool& opened, platform::ui::Button* button,
                   platform::ui::View* made);
    void closePopUp(QPointer<platform::ui::View>& popUp, bool& opened, platform::ui::Button* button);
    void closePopUps();
    void placeTouchCatcher(platform::ui::View* host, platform::ui::View* below);
    void removeTouchCatcher();
    void dismissPopover();
    std::shared_ptr<RequestItem> ownedRequest(void (UserInfoView_Quma::*succeed)(const std::shared_ptr<ResponseItem>&),
                                              void (UserInfoView_Quma::*failed)(const std::shared_ptr<ResponseItem>&));
    // Answers.
    void uploadIconSuccessed(const std::shared_ptr<ResponseItem>& response);
    void uploadIconFailed(const std::shared_ptr<ResponseItem>& response);
    void changeNewNickNameRequestSuccessed(const std::shared_ptr<ResponseItem>& response);
    void changeNewNickNameRequestFailed(const std::shared_ptr<ResponseItem>& response);
    void changeGenderSuccessed(const std::shared_ptr<ResponseItem>& response);
    void changeGenderFailed(const std::shared_ptr<ResponseItem>& response);
    void showSpinner(platform::ui::ImageView*& spinner, platform::ui::Point centre);
    static void stopSpinner(platform::ui::ImageView*& spinner);

    std::shared_ptr<UserInterface> m_currentUser;
    platform::ui::Button* m_userIconButton = nullptr;
    platform::ui::ImageView* m_iconFrameImageView = nullptr;
    platform::ui::ImageView* m_vipImageView = nullptr;
    CustomTextField_NickName* m_nickNameTextField = nullptr;
    platform::ui::Button* m_genderSelectionBtn = nullptr;
    UserInfoGenderDescView* m_genderDescView = nullptr;
    platform::ui::ImageView* m_mailImageView = nullptr;
    platform::ui::Label* m_mailDescLabel = nullptr;
    platform::ui::Label* m_mailLabel = nullptr;
    platform::ui::ImageView* m_validateDateImage = nullptr;
    platform::ui::Label* m_validateDescLabel = nullptr;
    platform::ui::Label* m_validateDateLabel = nullptr;
    QPointer<platform::ui::View> m_userIconSelectonView;
    QPointer<platform::ui::View> m_genderSelectionView;
    QPointer<platform::ui::View> m_touchCatcher;
    std::unique_ptr<platform::ui::PopoverController> m_popoverVC;
    UserInfoIconLoader m_iconLoader;
    platform::ui::ImageView* m_iconSpinner = nullptr;
    platform::ui::ImageView* m_nickSpinner = nullptr;
    platform::ui::ImageView* m_genderSpinner = nullptr;
    bool m_isSubmitingNewNickName = false;
    bool m_isUploadSelectionOpened = false;
    bool m_isGenderSelectionOpened = false;
};

// The same block for an account that logged in through an outside provider:
// never an e-mail row.
class UserInfoView_Other : public UserInfoView_Quma {
    Q_OBJECT
public:
    using UserInfoView_Quma::UserInfoView_Quma;
    void reload() override;
};

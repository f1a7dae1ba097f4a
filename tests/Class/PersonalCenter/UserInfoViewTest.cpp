// The account details view: nickname, gender and avatar changes through the
// sample service's profile updates, what each shows, and a view that goes
// while its request runs.
#include "AccountPagesTestShell.h"
#include "Class/PersonalCenter/UserInfo/UserInfoView_Quma.h"
#include "modules/UserCenter/AccountTestSupport.h"
#include "modules/UserCenter/UserCenter/UserInterface.h"
#include "modules/Utility/Classes/GrowlView/GrowlView.h"
#include "platform/foundation/Services.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PopoverController.h"
#include "platform/ui/Testing.h"
#include "platform/ui/Window.h"
#include "support/ScreenPictures.h"

#include <QDir>
#include <QImage>

using namespace platform::ui;

namespace {

// Drives the account details view the way a user would and compares four things: the widgets, the
// toasts, the logged-in account and the requests the sample service received. SetUp logs in and
// puts an empty centre view on the window; each test then builds the view under test with
// makeView(). Changes run asynchronously, so tests wait with waitIdle() before they read a result.
// Toasts and received requests pile up within a test, so the counts checked late in a test also
// cover its earlier steps.
class UserInfoViewTest : public UserCenterAccountFixture {
protected:
    void SetUp() override
    {
        UserCenterAccountFixture::SetUp();
        platform::Services::root().install<PersonalCenterShell>(shell);
        window.makeKeyAndVisible();
        centre->setBackgroundColor(QColor(244, 244, 245));
        window.addSubview(centre);
        // Where the view's pop-ups go: the gender test finds its choice view directly under this
        // centre view.
        shell->centreView = centre;
        GrowlView::clearMessages();
        logIn();
    }
    void TearDown() override
    {
        // The view goes while the service, the shell and the centre view it was built on still
        // stand.
        view.reset();
        GrowlView::clearMessages();
        // The services root outlives the test, so a blank shell replaces this one, whose
        // centreView points into this test's window.
        platform::Services::root().install<PersonalCenterShell>(std::make_shared<PersonalCenterShell>());
        UserCenterAccountFixture::TearDown();
    }
    UserInfoView_Quma* makeView()
    {
        // A second call destroys the earlier view, so pointers from a former makeView() must not
        // be used after it.
        view.reset(new UserInfoView_Quma(Rect(204, 52, 823, 400)));
        centre->addSubview(view.get());
        view->reload();
        return view.get();
    }
    static QStringList toasts()
    {
        QStringList out;
        for (GrowlView* toast : GrowlView::growlViews())
            out << toast->message();
        return out;
    }
    // Empties the field directly, then enters the text through insertText(), the path on which the
    // length limit works. The field is left as first responder with the edit unsent.
    void typeNickname(const QString& text)
    {
        CustomTextField_NickName* field = view->nickNameTextField();
        ASSERT_TRUE(field->becomeFirstResponder());
        field->setText(QString());
        field->insertText(text);
    }
    // False when the view is still busy at the limit, hence the ASSERT_TRUE around it. It reads
    // the view, so it can't be used once the view is reset.
    bool waitIdle() const
    {
        return testing_support::runUntil([this] { return !view->isBusy(); }, 8000);
    }

    std::shared_ptr<AccountPagesTestShell> shell = std::make_shared<AccountPagesTestShell>();
    Window window;
    View* centre = new View(Rect(0, 0, 1024, 768));
    // Owned here although it is also a subview of centre, which lets a test destroy it in the
    // middle of a request.
    std::unique_ptr<UserInfoView_Quma> view;
};

TEST_F(UserInfoViewTest, ShowsTheAccountAndHidesTheMembershipOnceItEnds)
{
    UserInfoView_Quma* v = makeView();
    EXPECT_TRUE(v->nickNameTextField()->isEnabled());
    EXPECT_EQ(v->nickNameTextField()->text(), "观众");
    EXPECT_FALSE(v->nickNameTextField()->isDeleteShown());
    EXPECT_EQ(v->mailLabel()->text(), kViewer);
    EXPECT_TRUE(v->genderDescView()->isMale());
    EXPECT_EQ(v->genderDescView()->genderDescLabel()->text(), "男");
    EXPECT_FALSE(v->vipImageView()->isHidden());
    EXPECT_EQ(v->validateDescLabel()->text(), "会员有效期至 : ");
    testing_support::saveViewPicture("account-details", centre);

    // Gender 0 reads as female; a membership that ended shows no badge nor date.
    currentUser()->updateWithDic({{"gender", 0}, {"isVip", 0}});
    // The account was changed directly, not through the view, so the view is told to read it
    // again.
    v->reload();
    EXPECT_FALSE(v->genderDescView()->isMale());
    EXPECT_EQ(v->genderDescView()->genderDescLabel()->text(), "女");
    for (View* hidden : std::initializer_list<View*>{v->vipImageView(), v->validateDateImage(),
                                                      v->validateDescLabel(), v->validateDateLabel()})
        EXPECT_TRUE(hidden->isHidden());
    EXPECT_TRUE(v->validateDateLabel()->text().isEmpty());
}

// The steps share one field and one account, and their order matters: the request list must stay
// empty through the unchanged, dropped and refused edits for the final count of 1 to belong to the
// accepted name.
TEST_F(UserInfoViewTest, NicknameChanges)
{
    UserInfoView_Quma* v = makeView();
    CustomTextField_NickName* field = v->nickNameTextField();

    // Unchanged: nothing sent, no toast.
    ASSERT_TRUE(field->becomeFirstResponder());
    field->returnKeyPressed();
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_TRUE(sample::usercenter::receivedOn("/passport/updateuser.json").empty());
    EXPECT_TRUE(toasts().isEmpty());

    // An unsent edit is dropped when editing ends.
    typeNickname("半途");
    field->resignFirstResponder();
    EXPECT_EQ(field->text(), "观众");

    // Refused by the local rule: its text, the field keeps the keyboard and the text.
    typeNickname("a");
    field->returnKeyPressed();
    ASSERT_TRUE(waitIdle());
    ASSERT_EQ(toasts().size(), 1);
    EXPECT_FALSE(toasts().first().isEmpty());
    // The wording of the refusal is left open; it only has to differ from the success text.
    EXPECT_NE(toasts().first(), "修改成功");
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_EQ(field->text(), "a");
    EXPECT_TRUE(sample::usercenter::receivedOn("/passport/updateuser.json").empty());

    // Accepted.
    GrowlView::clearMessages();
    typeNickname("新名字");
    field->returnKeyPressed();
    // Read before any waiting: the field is locked as soon as the request starts, and opens again
    // once the answer is in.
    EXPECT_FALSE(field->isEnabled());
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(toasts(), QStringList({"修改成功"}));
    EXPECT_TRUE(field->isEnabled());
    EXPECT_EQ(field->text(), "新名字");
    EXPECT_EQ(currentUser()->getModelNickname(), "新名字");
    const auto sent = sample::usercenter::receivedOn("/passport/updateuser.json");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(queryOf(sent.back().target).value("nick"), "新名字");
}

TEST_F(UserInfoViewTest, TypingStopsAfterThirteenCharacters)
{
    UserInfoView_Quma* v = makeView();
    CustomTextField_NickName* field = v->nickNameTextField();
    field->setText(QString());
    ASSERT_TRUE(field->becomeFirstResponder());
    EXPECT_FALSE(field->isDeleteShown());
    // Fifteen single characters are typed; the 14th and 15th are dropped, leaving 13.
    for (int i = 0; i < 15; ++i)
        field->insertText("x");
    EXPECT_EQ(field->text().size(), 13);
    // The delete button needs both editing and text: it was hidden above in the empty field being
    // edited, and is hidden in the first test for a filled field nobody edits.
    EXPECT_TRUE(field->isDeleteShown());
}

TEST_F(UserInfoViewTest, GenderChanges)
{
    UserInfoView_Quma* v = makeView();
    ASSERT_TRUE(uitest::tap(v->genderSelectionBtn()));
    // The button is disabled while the pop-up comes in, so its return to enabled marks the pop-up
    // as ready.
    testing_support::runUntil([&] { return v->genderSelectionBtn()->isEnabled(); }, 1000);
    ASSERT_TRUE(v->genderSelectionView());
    EXPECT_EQ(v->genderSelectionView()->superview(), centre);
    testing_support::saveViewPicture("account-details-gender-choice", centre);

    // The present gender only closes the pop-up.
    v->didSelectGender(1);
    testing_support::runUntil([&] { return !v->genderSelectionView(); }, 1000);
    EXPECT_TRUE(sample::usercenter::receivedOn("/passport/updateuserinfo.json").empty());

    v->didClickGenderBtn();
    testing_support::runUntil([&] { return v->genderSelectionBtn()->isEnabled(); }, 1000);
    v->didSelectGender(2);
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(toasts(), QStringList({"修改成功"}));
    EXPECT_FALSE(v->genderDescView()->isMale());
    EXPECT_EQ(currentUser()->getModelGender(), 2);
    const auto sent = sample::usercenter::receivedOn("/passport/updateuserinfo.json");
    // One request in all, so the earlier choice of the present gender sent none.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(queryOf(sent.back().target).value("gender"), "2");
    EXPECT_FALSE(v->genderSelectionView());

    // A refused change.
    GrowlView::clearMessages();
    // The outer status is 200, yet the inner status 3 makes it a refusal: the toast reports
    // failure and the view stays on female.
    sample::usercenter::scriptNext("/passport/updateuserinfo.json",
                                   {200, R"({"status":200,"attachment":{"status":3}})"});
    v->didSelectGender(1);
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(toasts(), QStringList({"修改失败"}));
    EXPECT_FALSE(v->genderDescView()->isMale());
}

TEST_F(UserInfoViewTest, AvatarFromThePictureFolderIsUploadedAndShown)
{
    const QString folder = platform::media::PhotoLibrary::defaultFolder();
    ASSERT_TRUE(QDir().mkpath(folder));
    // Deliberately not square, so equal width and height later prove that the picture was made
    // square. One plain colour lets a single middle pixel identify it.
    QImage picture(160, 100, QImage::Format_RGB32);
    picture.fill(QColor(40, 120, 200));
    ASSERT_TRUE(picture.save(folder + "/holiday.png"));
    UserInfoView_Quma* v = makeView();
    testing_support::runUntil([&] { return !v->isBusy(); }, 3000); // the old avatar's address answers nothing

    // The camera row: no camera here, nothing sent.
    v->didSelectUploadMethod(1);
    EXPECT_FALSE(v->popoverVC());

    ASSERT_TRUE(uitest::tap(v->userIconButton()));
    testing_support::runUntil([&] { return v->userIconButton()->isEnabled(); }, 1000);
    ASSERT_TRUE(v->userIconSelectonView());
    ASSERT_TRUE(uitest::findButtonWithTitle("本地相册"));
    ASSERT_TRUE(uitest::findButtonWithTitle("拍照上传"));
    testing_support::saveViewPicture("account-details-avatar-source", centre);
    v->didSelectUploadMethod(0);
    ASSERT_TRUE(v->popoverVC());
    auto* picker = qobject_cast<ImagePickerController*>(v->popoverVC()->contentViewController());
    ASSERT_TRUE(picker);
    // Counts on the picture folder holding nothing but the file saved above.
    ASSERT_EQ(picker->pictures().size(), 1);
    ASSERT_TRUE(picker->pickPictureAtIndex(0));
    // The toast is awaited first, because waitIdle() alone would return at once if the upload had
    // not begun.
    ASSERT_TRUE(testing_support::runUntil([&] { return toasts().contains("修改成功"); }, 8000));
    ASSERT_TRUE(waitIdle());
    const auto uploads = sample::usercenter::avatarUploads();
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_TRUE(uploads[0].isJpeg);
    EXPECT_EQ(uploads[0].width, uploads[0].height);
    EXPECT_TRUE(currentUser()->getModelProfileImage().endsWith("/passport/avatar/10086001.jpg"));
    const QImage shown = v->userIconButton()->backgroundImageForState(ControlStateNormal).pixels();
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(shown.width(), shown.height());
    const QColor middle = shown.pixelColor(shown.width() / 2, shown.height() / 2);
    // JPEG is lossy, so blue may be anything from 181 to 219 around the 200 painted.
    EXPECT_LT(std::abs(middle.blue() - 200), 20);
    EXPECT_TRUE(v->userIconButton()->isEnabled());
    EXPECT_FALSE(v->popoverVC());
    EXPECT_EQ(sample::usercenter::receivedOn("/passport/updateuser.json").size(), 0u);
}

TEST_F(UserInfoViewTest, AViewLeavingDuringItsRequestHearsNothing)
{
    UserInfoView_Quma* v = makeView();
    // A nickname and a gender change are both asked for before the view is destroyed.
    typeNickname("离开者");
    v->nickNameTextField()->returnKeyPressed();
    v->didSelectGender(2);
    view.reset();
    // With the view gone there is no isBusy() to ask, so the wait is on the request engine;
    // draining then runs what was queued for the main thread, where a late toast would appear.
    waitUntilEngineIdle();
    platform::mainthread::drain();
    ASSERT_TRUE(requestsEnded()); // and those their answers sent
    EXPECT_TRUE(toasts().isEmpty());
}

} // namespace

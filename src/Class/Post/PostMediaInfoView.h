#pragma once
// The upload and change form: a picture area with the camera and library
// buttons, the title field, the category slider, the privacy slider with
// its password row, the agreement (a check box and a page that flips in)
// and the post and close buttons. Its owner (the uploads page) opens and
// closes it and acts on its buttons; `PostMediaInfoBackgroundView` is the
// dimming layer behind it. Main thread only.
//
// The category slider shows the names of the first five entries of the
// current category list (the built-in list while it is empty); the titles
// are rebuilt whenever the list changes and the chosen id is read from the
// same list the titles came from, so a title always posts its own id.
#include "Class/View/CustomView/CustomSliderView.h"
#include "modules/AutomaticalUpload/AutomaticalUpload/UploadVideo/PostMediaItem.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"
#include "platform/ui/WeakRef.h"

#include <QPointer>
#include <QVariantList>

namespace platform::ui {
class Button;
class ImageView;
class Label;
}

class PostMediaInfoViewDelegate {
public:
    virtual ~PostMediaInfoViewDelegate() = default;
    virtual void recordVideo(QObject* sender) = 0;
    virtual void photoLibrary(QObject* sender) = 0;
    virtual void postMedia() = 0;
    virtual void didClickForPostVideo() = 0;
    virtual void changeMedia() = 0;
    virtual void hiddenPostInfoView(QObject* sender) = 0;
    virtual void showPostProtacolView() = 0;
};

// Full-screen black layer made at alpha 0; its owner animates its alpha.
class PostMediaInfoBackgroundView : public platform::ui::View {
    Q_OBJECT
public:
    explicit PostMediaInfoBackgroundView(const platform::ui::Rect& frame);
};

class PostMediaInfoView : public platform::ui::View,
                          public platform::ui::TextFieldDelegate,
                          public CustomSliderViewProtocol {
    Q_OBJECT
public:
    static constexpr int kBackgroundTag = 99;
    static constexpr int kTitleFieldTag = 101;
    static constexpr int kPasswordFieldTag = 102;
    static constexpr platform::ui::Rect kRestFrame{225, 80, 600, 490};
    // While a field is edited the sheet rises towards the top of the screen,
    // as far as its top edge and no further: raised higher, its buttons
    // (立即上传 among them) would sit above the screen until editing ends. It
    // keeps its width, so that nothing of it is cut, and is tall enough for
    // the password row.
    static constexpr platform::ui::Rect kRaisedFrame{225, 0, 600, 568};

    PostMediaInfoView(const platform::ui::Rect& frame, const QString& passport);

    // The built-in list: "原创" 8, "搞笑" 2, "美女" 20, "体育" 10, "八卦" 19.
    static QVariantList builtInCategories();
    // The agreement page's address on the upload service's web host.
    static QString agreementAddress();

    void setDelegate(PostMediaInfoViewDelegate* delegate, QObject* guard = nullptr) { m_delegate.set(delegate, guard); }
    PostMediaItemPtr postMediaItem() const { return m_postMediaItem; }
    void setPostMediaItem(const PostMediaItemPtr& item) { m_postMediaItem = item; }
    const QVariantList& categoryArray() const { return m_categoryArray; }
    // Takes the list and, once built, rebuilds the slider's titles from it.
    void setCategoryArray(const QVariantList& categories);
    // The entries the slider's titles come from: the first five of the list,
    // or the built-in list while it is empty.
    QVariantList shownCategories() const;
    // The "id" (as "%d") of the shown entry at the slider's index, the index
    // kept within the entries.
    QString selectedCategoryID() const;
    // The privacy level of the privacy slider: 0 public, 2 password, 3 only me.
    int selectedPrivacyLevel() const;

    QString mediaPath() const { return m_mediaPath; }
    void setMediaPath(const QString& path) { m_mediaPath = path; }
    unsigned int videoLength() const { return m_videoLength; }
    void setVideoLength(unsigned int seconds) { m_videoLength = seconds; }

    void loadViewWithFrame(const platform::ui::Rect& frame, const QVariantList& categories);
    bool isBuilt() const { return viewWithTag(kBackgroundTag) != nullptr; }
    void changePostBtn(int mode);
    void defaultUploadUI();
    void defaultChangeUI();
    void clearPostMediaInfoView();
    void deleteMedia();
    void cancelKeybord();
    void acceptProtocol();
    // A picked video: its thumbnail, the title's placeholder, the post button on.
    void showPickedVideo(const QImage& thumbnail, const QString& titlePlaceholder);
    // Rewires the close button while the agreement shows ("返回") or not.
    void changeCloseBtn(bool agreementShown);
    // Flips the agreement page in or out; answers whether it shows now.
    bool toggleAgreement();

    // parts
    platform::ui::Label* title() const { return m_title; }
    platform::ui::TextField* titleField() const { return m_titleField; }
    platform::ui::TextField* passwordField() const { return m_passwordField; }
    CustomSliderView* categorySegmente() const { return m_categorySegmente; }
    CustomSliderView* privacySlider() const { return m_privacySlider; }
    platform::ui::ImageView* photoImageView() const { return m_photoImageView; }
    platform::ui::Button* camaraBtn() const { return m_camaraBtn; }
    platform::ui::Button* photoLibaryBtn() const { return m_photoLibaryBtn; }
    platform::ui::Label* camaraText() const { return m_camaraText; }
    platform::ui::Label* photoText() const { return m_photoText; }
    platform::ui::Button* cancelButton() const { return m_cancelButton; }
    platform::ui::Button* postBtn() const { return m_postBtn; }
    platform::ui::Button* closeBtn() const { return m_closeBtn; }
    platform::ui::Button* protocolCheck() const { return m_protocol; }
    platform::ui::Button* protocolBtn() const { return m_protocolBtn; }
    platform::ui::View* protocolView() const { return m_protocolView; }
    platform::ui::Label* passwordText() const { return m_passwordText; }
    platform::ui::Label* warningText() const { return m_warningText; }
    int mode() const { return m_mode; }
    int textFaildTag() const { return m_textFaildTag; }

    // text fields
    bool textFieldShouldBeginEditing(platform::ui::TextField* field) override;
    void textFieldDidEndEditing(platform::ui::TextField* field) override;
    bool textFieldShouldReturn(platform::ui::TextField* field) override;
    // privacy slider
    void customSliderViewIndexChanged(CustomSliderView* slider, int newIndex, int oldIndex) override;
    bool answers(Operation op) const override { return op == Operation::IndexChangedNewIndexOldIndex; }

    void touchesBegan(const platform::ui::TouchSet& touches, const platform::ui::Event* event) override;
    void touchesMoved(const platform::ui::TouchSet& touches, const platform::ui::Event* event) override;

private:
    platform::ui::Label* addLabel(const platform::ui::Rect& frame, const QString& title);
    void addTextFaild();
    void rebuildCategoryTitles();
    void closeTapped();
    void postTapped();
    void setPasswordRowShown(bool shown);

    platform::ui::WeakRef<PostMediaInfoViewDelegate> m_delegate;
    PostMediaItemPtr m_postMediaItem;
    QVariantList m_categoryArray;
    QString m_mediaPath;
    unsigned int m_videoLength = 0;
    int m_textFaildTag = 0;
    int m_mode = 0;
    bool m_closeFlipsBack = false;

    platform::ui::ImageView* m_background = nullptr;
    platform::ui::Label* m_title = nullptr;
    platform::ui::TextField* m_titleField = nullptr;
    platform::ui::TextField* m_passwordField = nullptr;
    CustomSliderView* m_categorySegmente = nullptr;
    CustomSliderView* m_privacySlider = nullptr;
    platform::ui::ImageView* m_photoImageView = nullptr;
    platform::ui::Button* m_camaraBtn = nullptr;
    platform::ui::Button* m_photoLibaryBtn = nullptr;
    platform::ui::Label* m_camaraText = nullptr;
    platform::ui::Label* m_photoText = nullptr;
    platform::ui::Button* m_cancelButton = nullptr;
    platform::ui::Button* m_postBtn = nullptr;
    platform::ui::Button* m_closeBtn = nullptr;
    platform::ui::Button* m_protocol = nullptr;
    platform::ui::Button* m_protocolBtn = nullptr;
    platform::ui::View* m_protocolView = nullptr;
    platform::ui::Label* m_passwordText = nullptr;
    platform::ui::Label* m_warningText = nullptr;
};

#pragma once
// The small guide a personal-centre list shows in place of its content when
// the user is not logged in or the list is empty: a picture, a title line, a
// text line and a login button (hidden until the host shows it). It knows
// only its layout, by the list it stands for; the host sets the texts, shows
// or hides the button and the whole guide. Main thread only.
#include "platform/ui/Geometry.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <QPointer>


class NoLoginViewController : public platform::ui::ViewController {
    Q_OBJECT
public:
    // Which list the guide stands for.
    static constexpr int kFavourites = 2;
    static constexpr int kUploads = 3;
    static constexpr int kSubscriptions = 4;

    // The frames of the guide's parts for a list type (all zero for an unknown type).
    struct Layout {
        QString picture;
        platform::ui::Rect pictureFrame, titleFrame, textFrame, loginButtonFrame;
    };
    static Layout layoutForType(int vcType);

    explicit NoLoginViewController(int vcType);
    ~NoLoginViewController() override;

    int vcType() const { return m_vcType; }
    platform::ui::ImageView* pictureView() const { return m_pictureView.data(); }
    platform::ui::Label* titleLabel() const { return m_titleLabel.data(); }
    platform::ui::Label* textLabel() const { return m_textLabel.data(); }
    platform::ui::Button* loginButton() const { return m_loginButton.data(); }

    void viewDidLoad() override;
    void viewDidUnload() override;
    // Every orientation one by one; the two landscape ones as the supported set.
    bool shouldAutorotateToInterfaceOrientation(platform::ui::InterfaceOrientation orientation) const override;
    int supportedInterfaceOrientations() const { return 24; }
    // The login button's action: the application's login overlay.
    void addLoginView();

private:
    int m_vcType;
    QPointer<platform::ui::ImageView> m_pictureView;
    QPointer<platform::ui::Label> m_titleLabel;
    QPointer<platform::ui::Label> m_textLabel;
    QPointer<platform::ui::Button> m_loginButton;
};

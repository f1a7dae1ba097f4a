/*
 * Turns a list type into fixed frames and builds the guide's picture, two labels and login button
 * from them. layoutForType is a plain lookup that viewDidLoad reads once, so the type given to the
 * constructor settles the whole geometry. The part pointers are null before viewDidLoad and again
 * after viewDidUnload, so texts and the button's visibility can be set only in between. A tap on
 * the button goes straight to the shell's login overlay; no result comes back here.
 */
#include "Class/PersonalCenter/NoLoginViewController.h"

#include "Class/PersonalCenter/PersonalCenterShell.h"
#include "platform/ui/Button.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

using namespace platform::ui;

NoLoginViewController::Layout NoLoginViewController::layoutForType(int vcType)
{
    // The text line lies 35 points below the title; the uploads guide has its
    // button 15 points above its title's top.
    switch (vcType) {
    case kFavourites:
        return {QStringLiteral("Collection-Nodecision.png"), Rect(86, 103, 650, 466), Rect(95, 32, 300, 25),
                Rect(95, 67, 350, 20), Rect(400, 52, 127, 48)};
    case kUploads:
        return {QStringLiteral("Upload-Nodecision.png"), Rect(86, 135, 650, 466), Rect(275, 85, 300, 25),
                Rect(275, 120, 350, 20), Rect(465, 70, 127, 48)};
    case kSubscriptions:
        return {QStringLiteral("Subscribe-Nodecision.png"), Rect(86, 103, 650, 466), Rect(95, 32, 300, 25),
                Rect(95, 67, 350, 20), Rect(430, 52, 127, 48)};
    default:
        // An unknown type gets an empty picture name and zero frames; viewDidLoad still creates
        // every part, so the accessors work for it too.
        return {};
    }
}

NoLoginViewController::NoLoginViewController(int vcType) : m_vcType(vcType) {}

NoLoginViewController::~NoLoginViewController() = default;

void NoLoginViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    const Layout layout = layoutForType(m_vcType);
    m_pictureView = new ImageView(layout.pictureFrame);
    if (!layout.picture.isEmpty())
        m_pictureView->setImage(Image::named(layout.picture));
    // Added before the labels and the button so that they draw above it: in the uploads guide the
    // text line spans y 120 to 140 while the picture starts at 135.
    view()->addSubview(m_pictureView);

    auto makeLabel = [this](const Rect& frame, double size, const QColor& colour) {
        auto* label = new Label(frame);
        label->setBackgroundColor(Qt::transparent);
        label->setFont(fonts::systemFont(size));
        label->setTextColor(colour);
        label->setTextAlignment(TextAlignment::Left);
        view()->addSubview(label);
        return label;
    };
    m_titleLabel = makeLabel(layout.titleFrame, 20, QColor(68, 68, 68));
    m_textLabel = makeLabel(layout.textFrame, 16, QColor(93, 93, 93));

    m_loginButton = new Button(layout.loginButtonFrame);
    m_loginButton->setBackgroundImage(Image::named(QStringLiteral("Myspace-BtnLogin.png")));
    m_loginButton->setTitle(QStringLiteral("登 录"));
    m_loginButton->setTitleColor(Qt::white);
    m_loginButton->titleLabel()->setFont(fonts::boldSystemFont(18));
    // Starts hidden, and again after each reload of the view, so a host that wants a login has to
    // show it every time.
    m_loginButton->setHidden(true);
    m_loginButton->addTarget(this, &NoLoginViewController::addLoginView, ControlEventTouchUpInside);
    view()->addSubview(m_loginButton);
}

// Drops the pointers with the view; the next viewDidLoad makes new parts with empty texts.
void NoLoginViewController::viewDidUnload()
{
    ViewController::viewDidUnload();
    m_pictureView = nullptr;
    m_titleLabel = nullptr;
    m_textLabel = nullptr;
    m_loginButton = nullptr;
}

bool NoLoginViewController::shouldAutorotateToInterfaceOrientation(InterfaceOrientation) const
{
    return true;
}

void NoLoginViewController::addLoginView()
{
    // The hosts learn the outcome from the login broadcast.
    platform::service<PersonalCenterShell>()->showLoginView();
}

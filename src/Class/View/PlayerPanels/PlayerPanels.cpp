/*
 * Creates child views in code and keeps them in step with a little state: an orientation, a mask
 * of quality bits with the current quality, a switch value or a text. Constructors add the
 * children, and later calls find them again by tag or stored pointer. A tap runs through a
 * button's closure into the panel, which checks that a delegate is set and answers the event
 * before calling it. The sliding column makes buttons as masks ask for them, while the compact
 * chooser makes its buttons once, in the constructor.
 */
#include "Class/View/PlayerPanels/PlayerPanels.h"

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Application.h"
#include "platform/ui/BundleImage.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Text.h"

#include <QPointer>

#include <cmath>

using namespace platform::ui;

namespace {

// The cover keeps no pointers to its two children; layoutSubviews and hideLogo look them up by
// these tags, so both views must keep them.
constexpr int kLogoTag = 500;
constexpr int kIndicatorTag = 502;
constexpr double kButtonSlot = 42;
// The column's order from top to bottom. Each bit is also the tag of its button. A mask bit
// outside these three, such as 8, gets no button here and does not count as visible.
constexpr int kQualityBits[] = {1, 2, 4};

bool isLandscape(InterfaceOrientation o)
{
    return o == InterfaceOrientation::LandscapeLeft || o == InterfaceOrientation::LandscapeRight;
}

Image bundle(const char* name)
{
    return imageFromBundleFile(QString::fromLatin1(name), QStringLiteral("png"));
}

} // namespace

// ------------------------------------------------------------------ loading cover

PlayerLoadingView::PlayerLoadingView() : View(Rect()), m_orient(Application::shared().statusBarOrientation())
{
    setFrame(coverFrame());
    setBackgroundColor(Qt::black);
    auto* logo = new ImageView(bundle("video_loading_icon"));
    logo->sizeToFit();
    logo->setTag(kLogoTag);
    addSubview(logo);
    auto* indicator = new ActivityIndicatorView();
    indicator->setTag(kIndicatorTag);
    indicator->startAnimating();
    addSubview(indicator);
}

// Sorts the screen's sides by length before using them, so the result depends on m_orient alone
// and not on whether the screen bounds turn with the device. Without a main screen the fallback
// gives 1024 x 768 in landscape and 768 x 1024 otherwise.
Rect PlayerLoadingView::coverFrame() const
{
    const Rect screen = Screen::mainScreen() ? Screen::mainScreen()->bounds() : Rect(0, 0, 768, 1024);
    const double w = std::min(screen.width(), screen.height());
    const double h = std::max(screen.width(), screen.height());
    return isLandscape(m_orient) ? Rect(0, 0, h, w) : Rect(0, 0, w, h);
}

void PlayerLoadingView::setOrient(InterfaceOrientation orient)
{
    if (orient == m_orient)
        return;
    m_orient = orient;
    // The new frame is not set here; the layout pass calls coverFrame with the stored orientation.
    setNeedsLayout();
}

void PlayerLoadingView::layoutSubviews()
{
    // The frame comes first because the centre used for both children is taken from the resulting
    // bounds.
    setFrame(coverFrame());
    View* logo = viewWithTag(kLogoTag);
    View* indicator = viewWithTag(kIndicatorTag);
    const Point c = bounds().center();
    logo->setCenter(Point(c.x, c.y - 20));
    // Leaves 10 points between logo and indicator whatever their heights. With a logo of 100 and
    // an indicator of 20, the logo ends at c.y + 30, the indicator's centre is at c.y + 50 and its
    // top at c.y + 40.
    indicator->setCenter(
        Point(c.x, c.y + (logo->bounds().height() + indicator->bounds().height()) / 2 - 10));
}

void PlayerLoadingView::hideLogo(bool hide)
{
    viewWithTag(kLogoTag)->setHidden(hide);
    viewWithTag(kIndicatorTag)->setHidden(hide);
}

// ------------------------------------------------------------------ quality column

VideoQualitySelectView::VideoQualitySelectView() : VideoQualitySelectView(Rect(0, 0, 74, 42)) {}

VideoQualitySelectView::VideoQualitySelectView(const Rect& frame) : View(frame)
{
    setBackgroundColor(Qt::transparent);
    m_bgImgTop = new ImageView(bundle("videoquality_bg_top"));
    m_bgImgMid = new ImageView(bundle("videoquality_bg_mid"));
    m_bgImgButtom = new ImageView(bundle("videoquality_bg_buttom"));
    for (ImageView* piece : {m_bgImgTop, m_bgImgMid, m_bgImgButtom}) {
        // Gives each piece the size of its picture; layoutSubviews later reads the heights of the
        // top and bottom pieces as the column's end caps.
        piece->sizeToFit();
        addSubview(piece);
    }
}

Button* VideoQualitySelectView::buttonForBit(int bit) const
{
    // The cast gives null when no view has the tag or the view found is not a button, so callers
    // use the result as a test for existence.
    return qobject_cast<Button*>(viewWithTag(bit));
}

// Counts the buttons that exist, including those the current mask hides.
int VideoQualitySelectView::buttonCount() const
{
    int n = 0;
    for (int bit : kQualityBits)
        n += buttonForBit(bit) != nullptr;
    return n;
}

// Counts from the mask and not from the buttons, so the answer is right even before the buttons
// for a new mask are made; setQualityMask relies on that.
int VideoQualitySelectView::visibleCount() const
{
    int n = 0;
    for (int bit : kQualityBits)
        n += (m_qualityMask & bit) != 0;
    return n;
}

Button* VideoQualitySelectView::makeButton(int bit)
{
    // Buttons stay once made and are only hidden by the layout, so a bit that returns in a later
    // mask gets its old button and a tag is not used twice.
    if (Button* existing = buttonForBit(bit))
        return existing;
    static const char* const names[] = {"ultra", "high", "low"};
    const char* name = names[bit == 1 ? 0 : bit == 2 ? 1 : 2];
    auto* button = new Button(Rect(0, 0, 74, kButtonSlot), ButtonType::Custom);
    button->setTag(bit);
    button->setImage(bundle(QStringLiteral("videoquality_%1_normal").arg(QLatin1String(name)).toLatin1().constData()));
    const Image down = bundle(QStringLiteral("videoquality_%1_down").arg(QLatin1String(name)).toLatin1().constData());
    button->setImage(down, ControlStateHighlighted);
    // The current quality is shown by disabling its button, so the disabled state uses the pressed
    // picture to mark the selection.
    button->setImage(down, ControlStateDisabled);
    button->addTarget(this, [this, bit](Control*, const Event*) { buttonTapped(bit); }, ControlEventTouchUpInside);
    addSubview(button);
    return button;
}

// Slides the column in when the mask holds at least two known bits and out otherwise. Mask 3 with
// quality 2 makes buttons 1 and 2, shows them and disables button 2; mask 4 slides the column
// away. An unchanged mask skips all this and goes straight to the quality.
void VideoQualitySelectView::setQualityMask(int mask, int quality)
{
    if (mask != m_qualityMask) {
        // Must be stored before the calls below, since visibleCount, setHidden and the layout all
        // read the member.
        m_qualityMask = mask;
        if (visibleCount() > 1) {
            setHidden(false);
            for (int bit : kQualityBits)
                if (mask & bit)
                    makeButton(bit);
            setNeedsLayout();
            layoutIfNeeded();
        } else {
            setHidden(true);
        }
    }
    // After a tap the column already shows the chosen quality, so the next call drops its quality
    // argument once and clears the flag. Without this, a caller passing the default 2 would undo a
    // tap on 1.
    if (m_urlChangedByQuality)
        m_urlChangedByQuality = false;
    else
        setQuality(quality);
}

void VideoQualitySelectView::setQuality(int quality)
{
    // Enabling the old button comes before disabling the new one, so setting the same quality
    // again still leaves its button disabled.
    if (Button* previous = buttonForBit(m_quality))
        previous->setEnabled(true);
    m_quality = quality;
    if (Button* current = buttonForBit(quality))
        current->setEnabled(false);
}

void VideoQualitySelectView::buttonTapped(int bit)
{
    // Taps are dropped for the quality already selected and while the column is sliding.
    if (bit == m_quality || m_animating)
        return;
    VideoQualitySelectViewProtocol* d = m_delegate.get();
    // Without a delegate that answers, the tap changes nothing, not even the highlighted button.
    if (!d || !d->answersVideoQualityChanged())
        return;
    setQuality(bit);
    // Set before the delegate is called, so that a setQualityMask made from inside the callback
    // already sees it.
    m_urlChangedByQuality = true;
    d->videoQualityChanged(bit);
}

void VideoQualitySelectView::setCenter(Point center)
{
    // The first centre given becomes the resting place to which setHidden(false) slides back.
    // Later calls move the view without changing it, and the code here that calls View::setCenter
    // directly leaves the record alone.
    if (!m_centerRecorded) {
        m_centerBk = center;
        m_centerRecorded = true;
    }
    View::setCenter(center);
}

// Moves the column instead of switching its visibility. The hidden place starts at x = 1024: a
// column 74 wide gets its centre at 1061. Showing is refused while the mask has fewer than two
// known bits.
void VideoQualitySelectView::setHidden(bool hidden)
{
    if (!hidden && visibleCount() <= 1)
        return;
    const Point target = hidden ? Point(1024 + bounds().width() / 2, m_centerBk.y) : m_centerBk;
    m_animating = true;
    // The view may be deleted during the 0.3 seconds, so both closures check a guarded pointer and
    // not a captured this.
    QPointer<VideoQualitySelectView> self(this);
    View::animate(
        0.3, [self, target] { if (self) self->View::setCenter(target); },
        [self](bool) {
            if (self)
                self->m_animating = false;
        });
}

// Packs the visible buttons without gaps, then fits the bounds and the background around them.
// With mask 5 and a top cap of 10, bits 1 and 4 take slots 0 and 1, with centres at y = 31 and y =
// 73.
void VideoQualitySelectView::layoutSubviews()
{
    const double top = m_bgImgTop->bounds().height();
    const double bottom = m_bgImgButtom->bounds().height();
    int slot = 0;
    for (int bit : kQualityBits) {
        Button* button = buttonForBit(bit);
        if (!button)
            continue;
        const bool shown = (m_qualityMask & bit) != 0;
        button->View::setHidden(!shown);
        if (shown)
            button->setCenter(Point(bounds().width() / 2, top + slot++ * kButtonSlot + kButtonSlot / 2));
    }
    // With caps of 10 and two visible buttons this is 84 + 20 = 104.
    const double height = visibleCount() * kButtonSlot + top + bottom;
    setBounds(Rect(0, 0, bounds().width(), height));
    // Keeps the current x, which belongs to the slide, and centres the column on half the parent's
    // shorter side: y = 384 in a parent of 1024 x 768. The base method is called so that this
    // position is not recorded as the resting place.
    if (View* parent = superview())
        View::setCenter(Point(center().x, std::floor(std::min(parent->bounds().width(), parent->bounds().height()) / 2)));
    m_bgImgTop->setFrame(Rect(0, 0, bounds().width(), top));
    m_bgImgMid->setFrame(Rect(0, top, bounds().width(), visibleCount() * kButtonSlot));
    m_bgImgButtom->setFrame(Rect(0, height - bottom, bounds().width(), bottom));
}

// ------------------------------------------------------------------ compact chooser

namespace {
// The chooser's order from top to bottom, which differs from the numeric order of the bits.
constexpr int kChooserOrder[] = {4, 2, 1, 8};
QString chooserTitle(int bit)
{
    switch (bit) {
    case 4: return QStringLiteral("普通");
    case 2: return QStringLiteral("高清");
    case 1: return QStringLiteral("超清");
    default: return QStringLiteral("720P");
    }
}
} // namespace

customVideoQualitySelectView::customVideoQualitySelectView(const Rect& frame, int qualityMask)
    : View(frame), m_qualityMask(qualityMask)
{
    auto* background = new ImageView(Image::named(QStringLiteral("videoQualityViewBg.png")));
    background->setFrame(bounds());
    addSubview(background);
    // Taken once from the constructor's mask. Index i in this list, in m_buttons and in the tags
    // means the same button, so the three must stay in step.
    m_buttonBits = orderedBits();
    const std::vector<int>& bits = m_buttonBits;
    for (int i = 0; i < int(bits.size()); ++i) {
        // Rows are 34 points apart. With three buttons the last ends at 8 + 68 + 24 = 100, inside
        // the height of 112 that calcuVideoQualitySelectViewSize gives.
        auto* button = new Button(Rect(6, 8 + 34 * i, 52, 24), ButtonType::Custom);
        button->setTitle(chooserTitle(bits[size_t(i)]));
        button->titleLabel()->setFont(fonts::systemFont(16));
        // The tag is the row index shifted by -500, so the first button has -500; buttonTapped
        // adds 500 to get the index back.
        button->setTag(i - 500);
        button->addTarget(this, [this, button](Control*, const Event*) { buttonTapped(button); },
                          ControlEventTouchUpInside);
        addSubview(button);
        m_buttons.push_back(button);
    }
    setVideoQualityMask(m_qualityMask, m_quality);
}

// Mask 11 holds bits 1, 2 and 8 and gives the list 2, 1, 8.
std::vector<int> customVideoQualitySelectView::orderedBits() const
{
    std::vector<int> bits;
    for (int bit : kChooserOrder)
        if (m_qualityMask & bit)
            bits.push_back(bit);
    return bits;
}

int customVideoQualitySelectView::getQualityButtonCount(int mask)
{
    int n = 0;
    for (int bit : kChooserOrder)
        n += (mask & bit) != 0;
    return n;
}

Size customVideoQualitySelectView::calcuVideoQualitySelectViewSize(int mask)
{
    return Size(65, 34 * getQualityButtonCount(mask) + 10);
}

// Updates the existing buttons only: a bit missing from the mask greys out its button but keeps
// its row, and a bit that was not in the constructor's mask gets no button.
void customVideoQualitySelectView::setVideoQualityMask(int mask, int quality)
{
    m_qualityMask = mask;
    m_quality = quality;
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        Button* button = m_buttons[i];
        const int bit = m_buttonBits[i];
        if (mask & bit) {
            button->setEnabled(true);
            button->setTitleColor(bNeedsHightlight && bit == quality ? QColor(0, 100, 215) : QColor(Qt::white));
        } else {
            button->setEnabled(false);
            button->setTitleColor(QColor(73, 73, 74), ControlStateDisabled);
        }
    }
}

void customVideoQualitySelectView::buttonTapped(Button* button)
{
    const int index = button->tag() + 500;
    if (index < 0 || index >= int(m_buttonBits.size()))
        return;
    const int bit = m_buttonBits[size_t(index)];
    if (auto* d = m_delegate.get(); d && d->answersVideoQualitySelected())
        d->videoQualitySelected(bit);
    // The highlight moves even when no delegate answered. m_qualityMask is read after the
    // callback, so a mask set by the delegate meanwhile is kept, while the tapped bit becomes the
    // quality.
    setVideoQualityMask(m_qualityMask, bit);
}

// ------------------------------------------------------------------ settings card

customVideoSettingView::customVideoSettingView(const Rect& frame, bool on) : View(frame), m_on(on)
{
    auto* background = new ImageView(Image::named(QStringLiteral("videoSettingBackground.png")));
    background->setFrame(bounds());
    background->setTag(-100);
    addSubview(background);
    m_cancel = new Button(Rect(56, 56, 60, 35), ButtonType::Custom);
    m_cancel->setImage(Image::named(QStringLiteral("videoSettingBackBtn_normal.png")));
    m_cancel->setImage(Image::named(QStringLiteral("videoSettingBackBtn_highlight.png")), ControlStateHighlighted);
    m_cancel->setExclusiveTouch(true);
    m_cancel->addTarget(this,
                        [this](Control*, const Event*) {
                            if (auto* d = m_delegate.get(); d && d->answersCancel())
                                d->customVideoSettingCancelBtnSelected();
                        },
                        ControlEventTouchUpInside);
    addSubview(m_cancel);
    // Adds one label of the card; the rectangles are in the card's own coordinates.
    auto label = [this](const Rect& r, const QString& text, const QColor& color, TextAlignment align) {
        auto* l = new Label(r);
        l->setText(text);
        l->setTextColor(color);
        l->setTextAlignment(align);
        l->setFont(fonts::systemFont(18));
        l->setBackgroundColor(Qt::transparent);
        addSubview(l);
    };
    label(Rect(226, 46, 80, 48), QStringLiteral("设置影片"), Qt::white, TextAlignment::Center);
    label(Rect(70, 140, 180, 36), QStringLiteral("自动跳过片头和片尾"), Qt::white, TextAlignment::Left);
    label(Rect(62, 210, bounds().width(), 50), QStringLiteral("开启此功能后,所有的影片不能再播放片头或片尾"), Qt::gray,
          TextAlignment::Left);
    m_switch = CustomSwitch::initWithOn(on);
    m_switch->setExclusiveTouch(true);
    m_switch->setDelegate(this);
    addSubview(m_switch);
}

void customVideoSettingView::setOnState(bool on)
{
    // Passes the state to the switch alone; m_on is written when the switch reports through
    // customSWitchSelected.
    m_switch->reSetCurrState(on);
}

void customVideoSettingView::customSWitchSelected(bool on)
{
    // Stored before the delegate is told, so getOnState already gives the new value inside the
    // callback.
    m_on = on;
    if (auto* d = m_delegate.get(); d && d->answersStateChanged())
        d->customSwithStateChanged(on);
}

// ------------------------------------------------------------------ skip prompt

namespace {
constexpr int kSkipLabelTag = -200;
constexpr int kSkipBackgroundTag = -300;
// The one text that makes the label react to a touch; touchEndedAt compares the label with it
// exactly.
const QString kSkipText = QStringLiteral("跳过片头和片尾");
} // namespace

Size customVideoSkipView::getProperStringSize(const QString& text, const QFont& font)
{
    if (text.isEmpty())
        return Size();
    return textSize(text, font, Size(9999, 9999), LineBreakMode::TailTruncation);
}

Size customVideoSkipView::calcuCustomVideoSkipViewSize(const QString& text)
{
    // The 52 points are a left margin of 6, a gap of 8, the button's 32 and a right margin of 6. A
    // text 100 wide puts the button at 114 to 146 in a pill of 152.
    return Size(getProperStringSize(text, fonts::systemFont(16)).width + 52, 36);
}

customVideoSkipView::customVideoSkipView(const Rect& frame, const QString& text) : View(frame)
{
    setUserInteractionEnabled(true);
    setExclusiveTouch(true);
    auto* background = new ImageView(Image::named(QStringLiteral("skipBackground.png")));
    background->setFrame(bounds());
    background->setTag(kSkipBackgroundTag);
    addSubview(background);
    auto* l = new Label();
    l->setTag(kSkipLabelTag);
    l->setTextColor(Qt::white);
    l->setTextAlignment(TextAlignment::Center);
    l->setBackgroundColor(Qt::transparent);
    l->setFont(fonts::systemFont(16));
    addSubview(l);
    m_setting = new Button(Rect(0, 0, 32, 32), ButtonType::Custom);
    m_setting->setImage(Image::named(QStringLiteral("skipBtn_normal.png")));
    m_setting->setImage(Image::named(QStringLiteral("skipBtn_highlight.png")), ControlStateHighlighted);
    m_setting->addTarget(this,
                         [this](Control*, const Event*) {
                             if (auto* d = m_delegate.get(); d && d->answersSettingClicked())
                                 d->customVideoSkipSettingButtonClicked();
                         },
                         ControlEventTouchUpInside);
    addSubview(m_setting);
    // Comes last because it places the label, the button and the background, which must all exist
    // by then.
    setVideoSkipSettingLabelText(text);
}

Label* customVideoSkipView::label() const
{
    return qobject_cast<Label*>(viewWithTag(kSkipLabelTag));
}

// Lays out the label, the button and the background again for the new text. The view's own frame
// is not changed, so the caller must resize it, for which calcuCustomVideoSkipViewSize gives the
// size.
void customVideoSkipView::setVideoSkipSettingLabelText(const QString& text)
{
    const Size size = getProperStringSize(text, fonts::systemFont(16));
    label()->setText(text);
    label()->setFrame(Rect(6, 6, size.width, size.height));
    adjustVideoSkipSettingButtonFrame(text);
    adjustVideoSkipSettingViewBackgroundFrame(text);
}

void customVideoSkipView::adjustVideoSkipSettingButtonFrame(const QString& text)
{
    const double width = getProperStringSize(text, fonts::systemFont(16)).width;
    m_setting->setFrame(Rect(width + 6 + 8, 0, 32, 32));
}

void customVideoSkipView::adjustVideoSkipSettingViewBackgroundFrame(const QString& text)
{
    const Size size = calcuCustomVideoSkipViewSize(text);
    if (View* background = viewWithTag(kSkipBackgroundTag))
        background->setFrame(Rect(0, 0, size.width, size.height));
}

void customVideoSkipView::touchEndedAt(Point point)
{
    // The label may carry other texts; a touch on those, or outside the label, is ignored.
    if (label()->frame().contains(point) && label()->text() == kSkipText)
        if (auto* d = m_delegate.get(); d && d->answersDidSkip())
            d->customVideoDidSkip();
}

void customVideoSkipView::touchesEnded(const TouchSet& touches, const Event* event)
{
    View::touchesEnded(touches, event);
    if (Touch* touch = touches.anyObject())
        touchEndedAt(touch->locationInView(this));
}

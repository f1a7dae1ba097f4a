/*
 * Provides a prompt, a sliding switch and a settings board around one stored setting, the
 * automatic skipping of a video's head and tail. Each builds its child views when it first gets a
 * superview, though the prompt can do so earlier through layoutSettingButton. When a skip is
 * accepted or the switch has moved, the setting is stored before the delegate is called, so the
 * delegate already finds the new value.
 */
#include "Class/VideoPlayer/QMSkipVideoHTViews_iPad.h"

#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/Utility/Classes/Additions/ImageNamed.h"
#include "platform/ui/Button.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <QPointer>

#include "platform/foundation/Scheduler.h"

using namespace platform::ui;
using ImageNamed::ImageWithResourceName;

// ---------------------------------------------------------------- prompt

QMSkipVideoHTPrompt_iPad::QMSkipVideoHTPrompt_iPad(int eventType) : m_eventType(eventType)
{
    setBackgroundColor(Qt::transparent);
}

// Events 0 and 1 announce something, while 2 and 3 offer an action that onSkipVideoHeadAndTail
// carries out; any other number gives an empty title.
QString QMSkipVideoHTPrompt_iPad::titleForEvent(int eventType)
{
    switch (eventType) {
    case 0: return QStringLiteral("已为您跳过片头");
    case 1: return QStringLiteral("播放即将结束");
    case 2: return QStringLiteral("跳过片头");
    case 3: return QStringLiteral("跳过片尾");
    default: return {};
    }
}

void QMSkipVideoHTPrompt_iPad::didMoveToSuperview()
{
    View::didMoveToSuperview();
    // The button may exist already, from layoutSettingButton or from an earlier superview, and
    // must not be built twice.
    if (superview() && !m_promptButton)
        layoutPromptButton();
}

void QMSkipVideoHTPrompt_iPad::layoutPromptButton()
{
    m_promptButton = new Button();
    m_promptButton->setTitle(titleForEvent(m_eventType));
    m_promptButton->setTitleColor(Qt::white);
    if (m_eventType == 2 || m_eventType == 3)
        m_promptButton->setTitleColor(Qt::gray, ControlStateHighlighted);
    m_promptButton->titleLabel()->setFont(fonts::systemFont(16));
    m_promptButton->titleLabel()->setTextAlignment(TextAlignment::Center);
    m_promptButton->sizeToFit();
    m_promptButton->setAutoresizingMask(AutoresizingNone);
    m_promptButton->setOrigin(Point(6, (40 - m_promptButton->frame().size.height) / 2));
    m_promptButton->addTarget(this, &QMSkipVideoHTPrompt_iPad::onSkipVideoHeadAndTail, ControlEventTouchUpInside);
    addSubview(m_promptButton);
    layoutBG();
}

void QMSkipVideoHTPrompt_iPad::layoutSettingButton()
{
    // The setting button starts where the prompt button ends, so that one has to exist first.
    if (!m_promptButton)
        layoutPromptButton();
    m_settingButton = new Button(Rect(m_promptButton->frame().maxX(), 0, 40, 40));
    m_settingButton->setImage(ImageWithResourceName(QStringLiteral("QMSkipVideoHTPrompt_setting_btn_a_iPad.png")));
    m_settingButton->setImage(ImageWithResourceName(QStringLiteral("QMSkipVideoHTPrompt_setting_btn_b_iPad.png")),
                              ControlStateHighlighted);
    m_settingButton->addTarget(this, &QMSkipVideoHTPrompt_iPad::onSettingSkipVideoHeadAndTail,
                               ControlEventTouchUpInside);
    addSubview(m_settingButton);
    layoutBG();
}

// Runs again when a button is added; the background is made once and then resized. A prompt button
// 70 wide ends at 76 and gives a width of 82; with the setting button it is 116 + 6 = 122.
void QMSkipVideoHTPrompt_iPad::layoutBG()
{
    View* last = m_settingButton ? static_cast<View*>(m_settingButton) : static_cast<View*>(m_promptButton);
    const double width = (last ? last->frame().maxX() : 0) + 6;
    if (!m_background) {
        m_background = new ImageView();
        m_background->setImage(ImageWithResourceName(QStringLiteral("QMSkipVideoHTPrompt_bg_iPad.png")).stretchable(5, 0));
        insertSubview(m_background, 0);
    }
    m_background->setFrame(Rect(0, 0, width, 56));
    // This also puts the view at (0, 0), so the setting button belongs before addToView, which
    // sets the final position.
    setFrame(Rect(0, 0, width, 56));
}

void QMSkipVideoHTPrompt_iPad::addToView(View* container, View* anchor)
{
    if (!container || !anchor)
        return;
    // Comes first because joining the container builds the button, and the size used below depends
    // on it.
    container->addSubview(this);
    double x = (anchor->frame().size.width - frame().size.width) / 2 - 4;
    double y = 2 - frame().size.height;
    // Adds up the origins from the anchor to the container. An anchor 40 wide at (200, 30) in a
    // bar at (0, 600) and a prompt 82 by 56 give x = -21 - 4 + 200 = 175 and y = -54 + 630 = 576,
    // so the prompt's bottom reaches 2 points into the anchor.
    for (View* v = anchor; v && v != container; v = v->superview()) {
        x += v->frame().origin.x;
        y += v->frame().origin.y;
    }
    setOrigin(Point(x, y));
}

void QMSkipVideoHTPrompt_iPad::onSkipVideoHeadAndTail()
{
    if (m_eventType != 2 && m_eventType != 3)
        return;
    ConfigurationCenter::sharedCenter().setShouldSkipHeadAndTail(true);
    if (auto* d = m_delegate.get())
        d->skipVideoHTPromptDelegate(this, m_eventType);
}

void QMSkipVideoHTPrompt_iPad::onSettingSkipVideoHeadAndTail()
{
    if (auto* d = m_delegate.get())
        d->skipVideoHTPromptDelegateShowSettingView(this);
}

// ---------------------------------------------------------------- switch

QMSwitch::QMSwitch(const Rect& frame) : Control(Rect(frame.origin, Size(68, 36)))
{
    // The size passed by the caller is replaced by 68 by 36, which is why the board can hand in 0
    // by 0.
    setBackgroundColor(Qt::transparent);
}

void QMSwitch::didMoveToSuperview()
{
    Control::didMoveToSuperview();
    if (!superview() || m_built)
        return;
    m_built = true;
    // Background and knob start in their on look, and m_on has to agree with them.
    m_on = true;
    setSize(Size(68, 36));
    m_background = new ImageView(ImageWithResourceName(QStringLiteral("QMSwitch_on_bg.png")));
    addSubview(m_background);
    // The button spans the whole switch, from -3 to 73, so a tap on any part of it toggles; the
    // knob's image moves by alignment alone.
    m_knob = new Button(Rect(-3, 0, 76, 36));
    m_knob->setImage(ImageWithResourceName(QStringLiteral("QMSwitch_btn_a.png")));
    m_knob->setImage(ImageWithResourceName(QStringLiteral("QMSwitch_btn_b.png")), ControlStateHighlighted);
    m_knob->setContentHorizontalAlignment(ContentHorizontalAlignment::Right);
    m_knob->addTarget(this, &QMSwitch::onSwithc, ControlEventTouchUpInside);
    addSubview(m_knob);
}

void QMSwitch::setOn(bool on)
{
    if (on == m_on)
        return;
    if (m_knob) {
        m_knob->setContentHorizontalAlignment(on ? ContentHorizontalAlignment::Right : ContentHorizontalAlignment::Left);
        m_background->setImage(
            ImageWithResourceName(on ? QStringLiteral("QMSwitch_on_bg.png") : QStringLiteral("QMSwitch_oFF_bg.png")));
    }
    // The knob slides for 0.3 s; the new state counts once it has arrived.
    QPointer<QMSwitch> self(this);
    platform::performAfterDelay(m_slide, 0.3, [self, on] {
        if (!self)
            return;
        // Set before the event goes out, because handlers such as the board's onSetting read on().
        self->m_on = on;
        self->sendActionsForControlEvents(ControlEventValueChanged);
    });
}

void QMSwitch::onSwithc()
{
    setOn(!m_on);
}

// ---------------------------------------------------------------- board

QMSkipVideoHTSetting_iPad::QMSkipVideoHTSetting_iPad(Point origin) : View(Rect(origin, Size(517, 310)))
{
    setBackgroundColor(Qt::transparent);
}

Label* QMSkipVideoHTSetting_iPad::labelWithFrame(const Rect& frame, const QString& text)
{
    auto* label = new Label(frame);
    label->setFont(fonts::systemFont(18));
    label->setTextColor(Qt::white);
    label->setBackgroundColor(Qt::transparent);
    label->setText(text);
    addSubview(label);
    return label;
}

void QMSkipVideoHTSetting_iPad::didMoveToSuperview()
{
    View::didMoveToSuperview();
    if (!superview() || m_built)
        return;
    m_built = true;
    const Image background = ImageWithResourceName(QStringLiteral("QMSkipVideoHTSetting_bg_iPad.png"));
    // Added first so that it lies behind everything else; if the image is missing, the board is
    // built without a background.
    if (!background.isNull()) {
        auto* view = new ImageView(bounds());
        view->setImage(background);
        addSubview(view);
    }
    auto* close = new Button(Rect(56, 56, 62, 35));
    close->setImage(ImageWithResourceName(QStringLiteral("QMSkipVideoHTSetting_close_btn_a_iPad.png")));
    close->setImage(ImageWithResourceName(QStringLiteral("QMSkipVideoHTSetting_close_btn_b_iPad.png")),
                    ControlStateHighlighted);
    close->setShowsTouchWhenHighlighted(true);
    close->addTarget(this, &QMSkipVideoHTSetting_iPad::onClose, ControlEventTouchUpInside);
    addSubview(close);
    labelWithFrame(Rect(222, 60, 73, 22), QStringLiteral("影片设置"))->setTextAlignment(TextAlignment::Center);
    labelWithFrame(Rect(70, 144, 163, 22), QStringLiteral("自动跳过片头和片尾"));
    labelWithFrame(Rect(70, 222, 400, 22), QStringLiteral("开启此功能后,所有的影片不能再播放片头或片尾"))
        ->setTextColor(Qt::gray);
    m_switch = new QMSwitch(Rect(362, 137, 0, 0));
    m_switch->addTarget(this, &QMSkipVideoHTSetting_iPad::onSetting, ControlEventValueChanged);
    addSubview(m_switch);
}

// Has no effect until the board has had a superview, because the switch does not exist before. A
// change made here takes the same path as a tap: after the slide, onSetting stores the value and
// tells the delegate.
void QMSkipVideoHTSetting_iPad::setAutoSkipVideoHeadAndTailValue(bool on)
{
    if (m_switch)
        m_switch->setOn(on);
}

// The board does not remove itself; that is left to the delegate.
void QMSkipVideoHTSetting_iPad::onClose()
{
    if (auto* d = m_delegate.get())
        d->skipVideoHTSettingDelegateBoardClose(this);
}

void QMSkipVideoHTSetting_iPad::onSetting()
{
    ConfigurationCenter::sharedCenter().setShouldSkipHeadAndTail(m_switch && m_switch->on());
    if (auto* d = m_delegate.get())
        d->skipVideoHTSettingDelegateVauleChanged(this);
}

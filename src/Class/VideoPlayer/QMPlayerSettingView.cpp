/*
 * Builds the board that switches head-and-tail skipping and automatic next play on or off, and the
 * label that slides a picture in and out. The board's controls are made anew each time it gains a
 * superview, with their states read from ConfigurationCenter. A flipped switch returns through
 * customSwitchChanged, which picks the setting by the switch's tag, then stores and logs it. The
 * label keeps a type number and derives its picture from it on redrawing.
 */
#include "Class/VideoPlayer/QMPlayerSettingView.h"

#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/LogCenter/LogCenter+Player.h"
#include "platform/ui/Button.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <QPointer>

using namespace platform::ui;

QMPlayerSettingView::QMPlayerSettingView(QMPlayerSettingViewDelegate* delegate, QObject* guard)
    : View(Rect(0, 0, 396, 287))
{
    m_delegate.set(delegate, guard);
    setBackgroundColor(Qt::transparent);
    setExclusiveTouch(true);
    // Added once and left untagged, so the rebuild in didMoveToSuperview keeps it beneath the new
    // controls.
    auto* background = new ImageView(bounds());
    background->setImage(Image::named(QStringLiteral("PlayerFullScreen-Setting-Bg.png")).resizable(EdgeInsets()));
    addSubview(background);
}

Label* QMPlayerSettingView::settingLabelWithText(const QString& text)
{
    auto* label = new Label(Rect());
    label->setFont(fonts::systemFont(18));
    label->setTextColor(QColor(152, 156, 159));
    label->setTextAlignment(TextAlignment::Left);
    label->setBackgroundColor(Qt::transparent);
    label->setText(text);
    return label;
}

void QMPlayerSettingView::didMoveToSuperview()
{
    View::didMoveToSuperview();
    if (!superview())
        return;
    // Attaching again discards the former content, so the switches start from the settings as
    // stored now.
    if (m_contentView) {
        m_contentView->removeAndDelete();
    }
    // Tag 1 marks the close button and the title. The loop walks a copy of the list, since
    // removing views changes the list being iterated.
    for (View* v : std::vector<View*>(subviews()))
        if (v->tag() == 1) {
            v->removeAndDelete();
        }
    m_contentView = new View(Rect(16, 58, 364, 208));
    m_contentView->setBackgroundColor(Qt::transparent);
    addSubview(m_contentView);

    const Image closeImage = Image::named(QStringLiteral("PlayerFullScreen-Btn-SettingBoard-Closed-Normal.png"));
    auto* close = new Button(Rect(Point(), closeImage.isNull() ? Size() : closeImage.size()));
    close->setImage(closeImage);
    close->setCenter(Point(bounds().size.width - 18, 16));
    close->addTarget(this, &QMPlayerSettingView::onBack, ControlEventTouchUpInside);
    close->setTag(1);
    addSubview(close);
    auto* title = new Label(Rect(12, 8, 370, 50));
    title->setTextAlignment(TextAlignment::Center);
    title->setFont(fonts::systemFont(24));
    title->setTextColor(Qt::white);
    title->setBackgroundColor(Qt::transparent);
    title->setText(QStringLiteral("设置影片"));
    title->setTag(1);
    addSubview(title);

    // Frames are relative to the content view: three rows 69 high start at 0, 69 and 138, so the
    // separators below sit at 69 and 138.
    const struct { const char* text; Rect frame; } rows[] = {
        {"跳过片头", Rect(10, 0, 102, 69)}, {"跳过片尾", Rect(10, 69, 102, 69)}, {"自动播放下一集", Rect(10, 138, 154, 69)}};
    for (const auto& row : rows) {
        Label* label = settingLabelWithText(QString::fromUtf8(row.text));
        label->setFrame(row.frame);
        m_contentView->addSubview(label);
    }
    for (double y : {69.0, 138.0}) {
        auto* line = new ImageView(Rect(0, y, m_contentView->bounds().size.width, 2));
        line->setImage(Image::named(QStringLiteral("PlayerSetting-Line.png")).resizable(EdgeInsets(0, 1, 0, 1)));
        m_contentView->addSubview(line);
    }
    auto& config = ConfigurationCenter::sharedCenter();
    // Skipping head and tail is one stored value with one switch, in the first row. The other
    // centre is the third row's top plus the same offset: 138 + 35 = 173.
    const struct { bool on; Point centre; int tag; } switches[] = {
        {config.shouldSkipHeadAndTail(), Point(320, 35), SkipHeadAndTailTag},
        {config.shouldAutoPlayNextVideo(), Point(320, 173), AutoPlayNextTag}};
    for (const auto& s : switches) {
        CustomSwitch* sw = CustomSwitch::initWithOn(s.on);
        sw->setCenter(s.centre);
        sw->setTag(s.tag);
        sw->setDelegate(this);
        m_contentView->addSubview(sw);
    }
}

void QMPlayerSettingView::onBack()
{
    if (auto* d = delegate())
        d->playerSettingViewDelegateCloseBoard(this);
}

void QMPlayerSettingView::customSwitchChanged(CustomSwitch* sw)
{
    if (!sw)
        return;
    // Both ids stay empty when there is no delegate or no current item; the setting is stored and
    // logged all the same.
    QString aid;
    QString vid;
    if (auto* d = delegate())
        if (const QMPlayerVideoItemPtr item = d->getCurrentVideoItem()) {
            aid = QString::asprintf("%d", item->aid);
            vid = QString::asprintf("%d", item->vid);
        }
    const bool on = sw->on();
    if (sw->tag() == AutoPlayNextTag) {
        ConfigurationCenter::sharedCenter().setShouldAutoPlayNextVideo(on);
        LogCenterVideoPlayerExtend::loggingPlayerSetAutoNextVideoWithSettingValue(on, aid, vid);
    } else if (sw->tag() == SkipHeadAndTailTag) {
        // Stored before the delegate is called, so a delegate that reads the configuration finds
        // the new value.
        ConfigurationCenter::sharedCenter().setShouldSkipHeadAndTail(on);
        LogCenterVideoPlayerExtend::loggingPlayerSkipMovieHeadSettingWithSettingValue(on, aid, vid);
        if (auto* d = delegate())
            d->playerSettingViewDelegateAutoSkipVideoHead(this);
    }
}

// ---------------------------------------------------------------- type label

QMVideoPlayerTypeLabel::QMVideoPlayerTypeLabel(int videoPlayerType) : View(Rect()), m_videoPlayerType(videoPlayerType)
{
    // The picture waits above the top edge at a negative y; clipping keeps it hidden there.
    setClipsToBounds(true);
    setAutoresizesSubviews(false);
}

Image QMVideoPlayerTypeLabel::getPlayerTypeLabel() const
{
    // Tests a single bit, so 0x11 gives the picture and 0x01 a null image, whatever the other bits
    // are.
    return (m_videoPlayerType & 0x10) ? Image::named(QStringLiteral("PlayerFullScreen-icon-LocalVideo.png")) : Image();
}

void QMVideoPlayerTypeLabel::didMoveToSuperview()
{
    View::didMoveToSuperview();
    if (superview())
        redraw();
}

void QMVideoPlayerTypeLabel::redrawLabelImage(int videoPlayerType)
{
    if (videoPlayerType == m_videoPlayerType)
        return;
    m_videoPlayerType = videoPlayerType;
    redraw();
}

// Runs in two steps: the old picture slides up by the label's height, then the completion swaps
// picture and size and slides the new one down.
void QMVideoPlayerTypeLabel::redraw()
{
    if (!m_labelImageView) {
        m_labelImageView = new ImageView(Rect());
        addSubview(m_labelImageView);
    }
    // The animation blocks can run after the label is gone, so each checks this pointer first.
    QPointer<QMVideoPlayerTypeLabel> self(this);
    const double height = bounds().size.height;
    View::animate(
        0.2, [self, height] { if (self) self->m_labelImageView->setOrigin(Point(0, -height)); },
        [self](bool) {
            if (!self)
                return;
            // Looked up only now, so a type changed during the first slide is the one shown. A
            // null picture shrinks the label to nothing.
            const Image picture = self->getPlayerTypeLabel();
            const Size size = picture.isNull() ? Size() : picture.size();
            self->setSize(size);
            self->m_labelImageView->setFrame(Rect(Point(0, -size.height), size));
            self->m_labelImageView->setImage(picture);
            View::animate(0.2, [self] { if (self) self->m_labelImageView->setOrigin(Point(0, 0)); });
        });
}

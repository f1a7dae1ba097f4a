/*
 * Adapts the basic tile to each screen by answering its virtual questions from the album's channel
 * number, the orientation and the delegate's page. The channel kind extends the update with a
 * subtitle and a score, both placed from the title after the base class has set it. The favourites
 * and subscriptions kinds use the PosterEditMode operations for a selection box and a long press,
 * and refresh the box after each album update. The delegate has to be set before an album is shown
 * for the paid corner mark to appear, because that mark depends on its page.
 */
#include "Class/View/VideoViews/VideoPosterViewKinds.h"
#include "modules/UserCenter/UserCenter/SubscribeItem.h"

#include "modules/Utility/Classes/Additions/FactText.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/GestureRecognizer.h"

#include <cmath>

using namespace platform::ui;

namespace {
constexpr int kVipChannelID = 9003;
const QString kPaidMark = QStringLiteral("Post-VipConner.png");
const QString kStreamMark = QStringLiteral("Post-Conner.png");
const QString kSelectedBox = QStringLiteral("Checkbox2-Selected.png");
const QString kNormalBox = QStringLiteral("Checkbox2-Normal.png");

bool isOneOf(int value, std::initializer_list<int> values)
{
    return std::find(values.begin(), values.end(), value) != values.end();
}
} // namespace

// Returns the mark's image name, or a null text for none. The paid mark needs an album with a fee
// and a delegate whose page is of pageKind and not on channel 9003; a page without a channel
// counts as channel 0 and passes. When both marks would fit, the paid one wins. An album with a
// fee that fails the page test can still get the stream mark through streamType 8.
QString posterCornerMark(const VideoPosterView& tile, PosterHostPageKind pageKind)
{
    const auto info = tile.albumInfo();
    if (!info)
        return {};
    bool pagePasses = false;
    if (const VideoPosterViewDelegate* page = tile.delegate(); page && page->posterHostPageKind() == pageKind) {
        const ChannelItemPtr channel = page->posterHostChannelItem();
        pagePasses = (channel ? channel->channelID.toInt() : 0) != kVipChannelID;
    }
    if (info->fee && pagePasses)
        return kPaidMark;
    if (info->streamType == 8)
        return kStreamMark;
    return {};
}

// With the format "共%1集全", 24 of 24 episodes gives "共24集全", while 10 of 24 gives "更新至10集". Below
// one episode the caller's own text comes back, so one kind can hide the strip and another can
// show a placeholder. allFormat has to be UTF-8 and contain %1.
QString posterEpisodeText(const VideoAlbumInfo& info, const char* allFormat, const QString& none)
{
    if (info.videoUpdateCount < 1)
        return none;
    if (info.videoTotalCount == info.videoUpdateCount)
        return QString::fromUtf8(allFormat).arg(info.videoTotalCount);
    return QStringLiteral("更新至%1集").arg(info.videoUpdateCount);
}

// Cuts by position without parsing: a text laid out as yyyy-MM-dd HH:mm:ss keeps its first ten
// characters, the day, and a shorter text comes back whole.
QString posterDateText(const QString& text)
{
    return text.left(10);
}

// ================================================================ channel kind

int VideoPosterViewForChannel::cid() const
{
    const auto info = albumInfo();
    // Zero means no album information. It is in none of the channel lists here, so an empty tile
    // falls through to the default answers.
    return info ? info->channelID : 0;
}

QString VideoPosterViewForChannel::displayTitle() const
{
    const auto info = albumInfo();
    return info ? info->displayTitle() : QString();
}

unsigned VideoPosterViewForChannel::getTitleLinesNumber() const
{
    if (!m_bVerticalMode)
        return cid() == 106 ? 1 : 2;
    // Works as a pair with getSubTitleLinesNumber: on portrait tiles of channel 106 title and
    // subtitle share three lines. A title of 8 characters gets one line and leaves two, one of 9
    // gets two and leaves one, so both limits have to change together.
    return cid() == 106 && displayTitle().size() > 8 ? 2 : 1;
}

// Channels 100 and 122 have no strip in either orientation. Of the rest, portrait tiles all allow
// one, landscape tiles only for 106 and 107. An empty text from getVideoTipsText still hides it.
bool VideoPosterViewForChannel::needsShowVideoTipsLabel() const
{
    if (isOneOf(cid(), {100, 122}))
        return false;
    return m_bVerticalMode || isOneOf(cid(), {106, 107});
}

QString VideoPosterViewForChannel::getVideoTipsText() const
{
    const auto info = albumInfo();
    if (!info)
        return {};
    if (cid() == 106)
        return info->tvIssue.isEmpty() ? QString() : info->tvIssue;
    // Passes a null text for an unknown episode count, so the strip disappears, unlike the home
    // kind's placeholder.
    if (isOneOf(cid(), {101, 115}))
        return posterEpisodeText(*info, "共%1集全", QString());
    const QString tip = info->tip();
    return tip.isEmpty() ? QString() : tip;
}

bool VideoPosterViewForChannel::needsShowPosterCornerView() const
{
    // A landscape tile can carry a mark only for channels 106 and 107; a portrait tile can for
    // every channel.
    if (!m_bVerticalMode && !isOneOf(cid(), {106, 107}))
        return false;
    return !posterCornerMark(*this, PosterHostPageKind::ListPage).isEmpty();
}

QString VideoPosterViewForChannel::getPosterCornerImageName() const
{
    return posterCornerMark(*this, PosterHostPageKind::ListPage);
}

bool VideoPosterViewForChannel::needsShowVideoSubTitle() const
{
    return m_videoAlbum && cid() == 106;
}

QString VideoPosterViewForChannel::getVideoSubTitle() const
{
    const auto info = albumInfo();
    return info ? info->tvSubName : QString();
}

unsigned VideoPosterViewForChannel::getSubTitleLinesNumber() const
{
    if (m_bVerticalMode && cid() == 106)
        return displayTitle().size() < 9 ? 2 : 1;
    return 1;
}

bool VideoPosterViewForChannel::needsShowVideoScore() const
{
    // Channel 106 is left out here and is the one channel with a subtitle in this kind, so by
    // these answers score and subtitle do not meet in the space under the title.
    return m_bVerticalMode && !isOneOf(cid(), {106, 107});
}

void VideoPosterViewForChannel::updateVideoPosterView(const VideoAlbumPtr& album)
{
    // Has to come before the base call, which stores the album and would make this test always
    // true. Unlike the base test it also stops a null album on a tile that is already empty.
    if (album == m_videoAlbum)
        return;
    VideoPosterView::updateVideoPosterView(album);
    if (!album) {
        setVideoSubTitle({});
        hideScore();
        return;
    }
    // Comes after the base update, because the subtitle's position depends on the height of the
    // new title text.
    setVideoSubTitle(needsShowVideoSubTitle() ? getVideoSubTitle() : QString());
    // A score only when the album has one.
    const auto info = albumInfo();
    if (needsShowVideoScore() && info && !FactText::score(info->score).isEmpty())
        setVideoScore(info->score);
    else
        hideScore();
}

void VideoPosterViewForChannel::addVideoSubTitleLabel(const Rect& frame)
{
    m_videoSubTitleLabel = makePosterLabel(this, frame, fonts::systemFont(13), QColor(117, 118, 123));
}

// An empty text blanks an existing label but makes no new one. Otherwise the label is placed again
// each time, since the title above may have become longer or shorter.
void VideoPosterViewForChannel::setVideoSubTitle(const QString& subTitle)
{
    if (subTitle.isEmpty()) {
        if (m_videoSubTitleLabel)
            m_videoSubTitleLabel->setText(subTitle);
        return;
    }
    const Rect title = m_videoTitleLabel->frame();
    // Measures from the drawn text and not from the label's height, so a short title leaves no
    // gap. Truncation gives a whole coordinate: a title at y 177 with a text height of 18.4 puts
    // the subtitle at 196.
    const Rect frame(title.x(), std::trunc(title.y() + m_videoTitleLabel->getTextHeight() + 1), title.width(),
                     getSubTitleLinesNumber() * 16.0);
    if (!m_videoSubTitleLabel)
        addVideoSubTitleLabel(frame);
    m_videoSubTitleLabel->setFrame(frame);
    m_videoSubTitleLabel->setText(subTitle);
}

// Returns the part up to and including the point, and getVideoLastScore the rest: 8.5 becomes "8."
// and "5分". Both cut the same rounded text, so a carry stays consistent: 9.96 becomes "10." and
// "0分".
QString VideoPosterViewForChannel::getVideoFirstScore(float score)
{
    const QString text = QString::asprintf("%.1f", score);
    return text.left(text.indexOf(QLatin1Char('.')) + 1);
}

QString VideoPosterViewForChannel::getVideoLastScore(float score)
{
    const QString text = QString::asprintf("%.1f", score);
    return text.mid(text.indexOf(QLatin1Char('.')) + 1) + QStringLiteral("分");
}

void VideoPosterViewForChannel::setVideoScore(float score)
{
    // Both labels are made together, so testing the first is enough. The second starts with an
    // empty frame because its place depends on the width of the first, measured below for each
    // score.
    if (!m_firstScoreLabel) {
        const Rect title = m_videoTitleLabel->frame();
        const QColor green(28, 108, 10);
        m_firstScoreLabel = makePosterLabel(this, Rect(title.x(), title.y() + title.height() - 1, 24, 30),
                                              fonts::systemFont(16), green);
        m_lastScoreLabel = makePosterLabel(this, Rect(), fonts::systemFont(14), green);
    }
    const QString first = getVideoFirstScore(score);
    m_firstScoreLabel->setText(first);
    Rect firstFrame = m_firstScoreLabel->frame();
    firstFrame.size.width = getProperStringSize(first, m_firstScoreLabel->font()).width;
    m_firstScoreLabel->setFrame(firstFrame);
    m_lastScoreLabel->setText(getVideoLastScore(score));
    // Joins the smaller decimal part to the right edge of the first label, 2 lower. With a
    // portrait title at y 177 and 20 high, the first label is at y 177 + 20 - 1 = 196 and this one
    // at 198.
    m_lastScoreLabel->setFrame(Rect(firstFrame.maxX(), firstFrame.y() + 2, 40, 22));
    m_firstScoreLabel->setHidden(false);
    m_lastScoreLabel->setHidden(false);
}

void VideoPosterViewForChannel::hideScore()
{
    if (m_firstScoreLabel)
        m_firstScoreLabel->setHidden(true);
    if (m_lastScoreLabel)
        m_lastScoreLabel->setHidden(true);
}

// ================================================================ home kind

Rect VideoPosterViewForHome::getVideoImageViewFrame() const
{
    return m_bVerticalMode ? Rect(7, 6, 122, 166) : Rect(8, 6, 172, 129);
}

Rect VideoPosterViewForHome::getHighlightImageViewFrame() const
{
    // Grows by 7 in both orientations, so the landscape picture (8, 6, 172, 129) gives (1, -1,
    // 186, 143).
    return m_videoImageView->frame().insetBy(-7, -7);
}

unsigned VideoPosterViewForHome::getTitleLinesNumber() const
{
    // Channels 100 and 101 have a subtitle in this kind, and the single title line leaves room for
    // it.
    return isOneOf(cid(), {100, 101, 121}) ? 1 : 2;
}

QString VideoPosterViewForHome::getBgImageName() const
{
    return m_bVerticalMode ? QStringLiteral("HomePage-PostBgVertical.png")
                           : QStringLiteral("HomePage-PostBg-Horizontal.png");
}

bool VideoPosterViewForHome::needsShowVideoTipsLabel() const
{
    // Only these three channels have a strip, so the episode text at the end of getVideoTipsText
    // serves channel 115.
    return isOneOf(cid(), {101, 106, 115});
}

QString VideoPosterViewForHome::getVideoTipsText() const
{
    const auto info = albumInfo();
    if (!info)
        return {};
    // Channels 106 and 115 show this placeholder when there is nothing to report, while channel
    // 101 hides its strip on an empty tip.
    const QString none = QStringLiteral("暂无更新");
    if (cid() == 101)
        return info->tip().isEmpty() ? QString() : info->tip();
    if (cid() == 106)
        return info->applicationTime.isEmpty() ? none : posterDateText(info->applicationTime);
    return posterEpisodeText(*info, "%1集全", none);
}

bool VideoPosterViewForHome::needsShowPosterCornerView() const
{
    return m_bVerticalMode && !posterCornerMark(*this, PosterHostPageKind::HomePage).isEmpty();
}

QString VideoPosterViewForHome::getPosterCornerImageName() const
{
    return posterCornerMark(*this, PosterHostPageKind::HomePage);
}

bool VideoPosterViewForHome::needsShowVideoSubTitle() const
{
    return isOneOf(cid(), {100, 101});
}

QString VideoPosterViewForHome::getVideoSubTitle() const
{
    const auto info = albumInfo();
    return info ? info->subTitle : QString();
}

// ================================================================ search kind

bool VideoPosterViewForSearch::needsShowPosterCornerView() const
{
    // Asks for the mark in both orientations, without the channel kind's limit on landscape tiles.
    return !posterCornerMark(*this, PosterHostPageKind::ListPage).isEmpty();
}

QString VideoPosterViewForSearch::getPosterCornerImageName() const
{
    return posterCornerMark(*this, PosterHostPageKind::ListPage);
}

// ================================================================ edit mode

void PosterEditMode::addSelectedView(VideoPosterView& tile)
{
    // The box is placed from the picture's frame, so the tile's picture view must exist already.
    // It sits 9 in from the bottom right corner: for a picture ending at (126, 169), a box of 24 x
    // 24 would start at (93, 136). It stays hidden until showEditState runs in edit mode.
    const Image box = Image::named(kSelectedBox);
    const Rect picture = tile.videoImageView()->frame();
    m_selectedImageView = new ImageView(box);
    m_selectedImageView->setOrigin(
        Point(picture.maxX() - box.size().width - 9, picture.maxY() - box.size().height - 9));
    m_selectedImageView->setHidden(true);
    tile.addSubview(m_selectedImageView);
}

void PosterEditMode::addRecognizer(VideoPosterView& tile, std::function<void()> onLongPress)
{
    auto* recognizer = new LongPressGestureRecognizer();
    // The handler keeps its own copy of the callback, because the press comes after this call has
    // returned.
    recognizer->addTarget(&tile, [onLongPress](GestureRecognizer*) { onLongPress(); });
    tile.videoImageView()->setUserInteractionEnabled(true);
    tile.videoImageView()->addGestureRecognizer(recognizer);
}

// An unset value means that the selection is unknown: in edit mode the box appears with the image
// it already has. Outside edit mode the box is hidden whatever the value.
void PosterEditMode::showEditState(std::optional<bool> selected)
{
    if (!m_selectedImageView)
        return;
    if (!m_isEditing) {
        m_selectedImageView->setHidden(true);
        return;
    }
    m_selectedImageView->setHidden(false);
    if (selected)
        m_selectedImageView->setImage(Image::named(*selected ? kSelectedBox : kNormalBox));
}

// ================================================================ favourites kind

void VideoPosterViewForFavourite::initWithFrame(const Rect& frame, bool isVerticalMode)
{
    // Builds the picture first, since both calls below need it.
    VideoPosterViewForChannel::initWithFrame(frame, isVerticalMode);
    addSelectedView(*this);
    addRecognizer(*this, [this] { handleLongPress(nullptr); });
}

void VideoPosterViewForFavourite::handleLongPress(GestureRecognizer*)
{
    platform::service<PersonalCenterEditing>()->startFavouritesEdit();
}

QString VideoPosterViewForFavourite::getVideoImageUrl(const VideoAlbumPtr& album) const
{
    const auto info = album ? album->albumInfo : nullptr;
    // Uses only this one address, without falling back to the portrait or landscape pictures; when
    // it is empty the default poster shows.
    return info && !info->bigVideoImageUrl.isEmpty() ? info->bigVideoImageUrl : QString();
}

void VideoPosterViewForFavourite::updateVideoPosterView(const VideoAlbumPtr& album)
{
    VideoPosterViewForChannel::updateVideoPosterView(album);
    // Runs even when the channel update returned early for the same album, so passing that album
    // again is enough to refresh the box.
    updateEditState(album);
}

void VideoPosterViewForFavourite::updateEditState(const VideoAlbumPtr& album)
{
    // A null album means the one already shown, so the edit state can be refreshed without knowing
    // the album.
    const VideoAlbumPtr subject = album ? album : m_videoAlbum;
    std::optional<bool> selected;
    if (auto* page = m_deleteDelegate.get(); page && page->answersIsInSelectedArray())
        selected = page->isInSelectedArray(subject);
    showEditState(m_isEditing ? selected : std::nullopt);
}

// ================================================================ subscriptions kind

void VideoPosterViewForSubScribe::initWithFrame(const Rect& frame, bool isVerticalMode)
{
    VideoPosterView::initWithFrame(frame, isVerticalMode);
    addSelectedView(*this);
    addRecognizer(*this, [this] { handleLongPress(nullptr); });
}

void VideoPosterViewForSubScribe::handleLongPress(GestureRecognizer*)
{
    platform::service<PersonalCenterEditing>()->startSubscriptionsEdit();
}

QString VideoPosterViewForSubScribe::getVideoTipsText() const
{
    const auto info = albumInfo();
    if (!info)
        return {};
    const QString none = QStringLiteral("暂无更新");
    // Channel 106 tries the day of applicationTime, then the uncut updateTime, then the
    // placeholder. Other channels show their episode count.
    if (info->channelID == 106) {
        if (!info->applicationTime.isEmpty())
            return posterDateText(info->applicationTime);
        return info->updateTime.isEmpty() ? none : info->updateTime;
    }
    return posterEpisodeText(*info, "%1集全", none);
}

void VideoPosterViewForSubScribe::updateVideoPosterView(const VideoAlbumPtr& album)
{
    VideoPosterView::updateVideoPosterView(album);
    // The user centre's subscribed albums know their news themselves.
    std::optional<bool> updated;
    if (const auto* item = dynamic_cast<const SubscribeItem*>(album.get()))
        updated = item->isSubscribeVideoItemUpdated();
    else if (const auto* subscribed = dynamic_cast<const SubscribedAlbumState*>(album.get()))
        updated = subscribed->isSubscribeVideoItemUpdated();
    // Three outcomes: true adds the mark, false deletes it, and unset, for an album of neither
    // type above, leaves it alone.
    if (updated) {
        if (*updated)
            addNewSubscribeAlbumImageView();
        else
            dropNewImageView();
    }
    updateEditState(album);
}

void VideoPosterViewForSubScribe::updateEditState(const VideoAlbumPtr& album)
{
    const VideoAlbumPtr subject = album ? album : m_videoAlbum;
    std::optional<bool> selected;
    if (auto* page = m_subscribeAlbumDelegate.get(); page && page->answersIsSubscribePosterViewSelected())
        selected = page->isSubscribePosterViewSelected(subject);
    showEditState(m_isEditing ? selected : std::nullopt);
}

void VideoPosterViewForSubScribe::addNewSubscribeAlbumImageView()
{
    if (!m_subscribesUpdateAlbumImageView) {
        const Rect picture = m_videoImageView->frame();
        m_subscribesUpdateAlbumImageView = new ImageView(Image::named(QStringLiteral("Myspace-NewConner.png")));
        // Uses the same offset from the picture as the corner mark, one unit up and to the left.
        m_subscribesUpdateAlbumImageView->setOrigin(Point(picture.x() - 1, picture.y() - 1));
    }
    addSubview(m_subscribesUpdateAlbumImageView);
}

void VideoPosterViewForSubScribe::dropNewImageView()
{
    if (!m_subscribesUpdateAlbumImageView)
        return;
    m_subscribesUpdateAlbumImageView->removeAndDelete();
    // Cleared so that the next news makes a fresh view instead of touching the deleted one.
    m_subscribesUpdateAlbumImageView = nullptr;
}

// Fades the mark for 0.1 seconds and deletes it when the animation ends. The tile or the mark may
// be gone by then, so the callbacks hold guarded pointers instead of plain ones.
void VideoPosterViewForSubScribe::removeSubscribeAlbumNewImageView()
{
    if (!m_subscribesUpdateAlbumImageView)
        return;
    QPointer<ImageView> corner = m_subscribesUpdateAlbumImageView;
    QPointer<VideoPosterViewForSubScribe> self = this;
    View::animate(
        0.1, 0, AnimationOptionNone, [corner] { if (corner) corner->setAlpha(0.1); },
        [self, corner](bool) {
            // The last test spares a mark that was made while the old one was fading.
            if (!self || !corner || self->m_subscribesUpdateAlbumImageView != corner)
                return;
            self->dropNewImageView();
        });
}

// ================================================================ custom kind

void VideoPosterViewCustom::initWithFrame(const Rect& frame, bool isVerticalMode)
{
    setFrame(frame);
    setUserInteractionEnabled(true);
    setMultipleTouchEnabled(false);
    setExclusiveTouch(true);
    m_bVerticalMode = isVerticalMode;
    // Set before getVideoImageViewFrame is called, which takes the picture's size from it. The
    // base initWithFrame does not set it, so this kind repeats the building steps in its own
    // order.
    m_originRect = frame;
    addBgImageView(Rect(-2, 0, 164, 123));
    const Rect picture = getVideoImageViewFrame();
    addVideoImageView(picture);
    addVideoBoundsImageView(picture);
    // The picture fills the tile's whole frame, so the title lies below the tile's own bounds: a
    // 160 x 120 frame puts it at (0, 128, 160, 40).
    addVideoTitleLabel(Rect(picture.x(), picture.maxY() + 8, picture.width(), 2 * 20.0));
}

void VideoPosterViewCustom::addVideoTitleLabel(const Rect& frame)
{
    VideoPosterView::addVideoTitleLabel(frame);
    m_videoTitleLabel->setFont(fonts::systemFont(14));
}

Rect VideoPosterViewCustom::getVideoImageViewFrame() const
{
    return Rect(0, 0, m_originRect.width(), m_originRect.height());
}

Rect VideoPosterViewCustom::getHighlightImageViewFrame() const
{
    const Rect p = m_videoImageView->frame();
    if (m_bVerticalMode)
        return p.insetBy(-7, -7);
    // Landscape grows by 8 at the sides and 9 at top and bottom, so a 160 x 120 picture gives (-8,
    // -9, 176, 138).
    return Rect(p.x() - 8, p.y() - 9, p.width() + 16, p.height() + 18);
}

QString VideoPosterViewCustom::getBgImageName() const
{
    return m_bVerticalMode ? QStringLiteral("Default-PostShadowVertical.png")
                           : QStringLiteral("DetailsPage-PostShadow.png");
}

QString VideoPosterViewCustom::getVideoImageUrl(const VideoAlbumPtr& album) const
{
    const auto info = album ? album->albumInfo : nullptr;
    if (!info)
        return {};
    // Does not fall back to the other orientation as the basic tile does; an empty address leaves
    // the default poster.
    return m_bVerticalMode ? info->bigVerImageUrl : info->bigHorImageUrl;
}

/*
 * Lists the known facts about a video as a column of labels, or shows a spinner or a "nothing to
 * show" picture when there are none. A category, chosen by channel number, names the facts and
 * their order. Each reload turns those keys into "word：value" texts, drops the ones without a
 * usable value, fits the number of labels to what is left and then stacks them. The facts come
 * from the album's info, its single video and its current figures, and which of these comes first
 * depends on whether the album is a valid one.
 */
#include "Class/MidPage/VideoBasicInfoViews/VideoBasicInfoViewCommon.h"

#include "modules/DataCenter/DataCenter/VideoAlbum/VideoInfo.h"
#include "modules/Utility/Classes/Additions/FactText.h"
#include "modules/Utility/Classes/GrowlView/QVActivityIndicatorView.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Text.h"

using namespace platform::ui;

namespace {

// Both the joint written by infoFact and the mark getValidVideoInfoItems splits on; the two must
// stay the same or the filter drops the facts.
const QString kInfoColon = QStringLiteral("：");
const QString kInfoNone = QStringLiteral("无");
constexpr double kInfoLabelTop = 15;
constexpr double kInfoLabelLeft = 15;

QString infoValueOrNone(const QString& value)
{
    // Gives a missing value a visible word, so that a fact still has something after its colon
    // when the filter looks at it.
    return value.isEmpty() ? kInfoNone : value;
}

QString infoFact(const QString& word, const QString& value)
{
    return word + kInfoColon + value;
}

QStringList infoKeys(std::initializer_list<const char*> list)
{
    QStringList out;
    for (const char* k : list)
        out << QString::fromLatin1(k);
    return out;
}

} // namespace

VideoBasicInfoViewCommon::VideoBasicInfoViewCommon(const VideoBasicInfoCategory& category, const Rect& frame)
    : View(frame), m_category(category)
{
    setBackgroundColor(Qt::transparent);
}

VideoBasicInfoViewCommon::~VideoBasicInfoViewCommon() = default;

bool VideoBasicInfoViewCommon::isShowingLoadingView() const
{
    return !m_loadingImageView.isNull();
}

bool VideoBasicInfoViewCommon::isShowingNoDataView() const
{
    return !m_noDataImageView.isNull();
}

VideoBasicInfoCategory VideoBasicInfoViewCommon::categoryForCid(int cid)
{
    // The order of the keys is the order of the rows. A key that factText doesn't know yields an
    // empty text and drops out without notice, so a new key needs a branch there too.
    VideoBasicInfoCategory c;
    switch (cid) {
    case 1:
        c.className = QStringLiteral("VideoBasicInfoViewMovie");
        c.albumKeys = infoKeys({"director", "mainActor", "type", "area", "year", "timeLength", "score", "playTimes"});
        break;
    case 2:
        c.className = QStringLiteral("VideoBasicInfoViewTV");
        c.albumKeys = infoKeys({"director", "mainActor", "type", "area", "year", "seriesNumber", "playTimes"});
        break;
    case 6:
        c.className = QStringLiteral("VideoBasicInfoViewOriginal");
        c.albumKeys = infoKeys({"source", "compere", "type", "videoCount"});
        break;
    case 7:
        c.className = QStringLiteral("VideoBasicInfoViewZongYi");
        c.albumKeys = infoKeys({"compere", "tvstation", "area", "type", "playTimes"});
        break;
    case 8:
        c.className = QStringLiteral("VideoBasicInfoViewNewsreel");
        c.albumKeys = infoKeys({"tvstation", "area", "type", "playTimes"});
        break;
    case 13:
        c.className = QStringLiteral("VideoBasicInfoViewEntertainment");
        c.albumKeys = infoKeys({"area", "type", "publishTime", "playTimes"});
        break;
    case 16:
        c.className = QStringLiteral("VideoBasicInfoViewCommic");
        c.albumKeys = infoKeys({"director", "mainActor", "area", "type", "year", "seriesNumber"});
        c.directorWord = QStringLiteral("监督");
        break;
    case 24:
        c.className = QStringLiteral("VideoBasicInfoViewMusic");
        c.albumKeys = infoKeys({"mainActor", "area", "year", "type", "playTimes"});
        // textShouldHaveTwoLine recognises the performers' row by this word or 主演 at the start of
        // the text. Another word here would need adding there, or long lists of names would stay
        // on one line.
        c.mainActorWord = QStringLiteral("歌手");
        break;
    case 25:
    case 1300:
        c.className = QStringLiteral("VideoBasicInfoViewNews");
        c.albumKeys = infoKeys({"area", "type", "keyword", "publishTime"});
        break;
    case 33:
        c.className = QStringLiteral("VideoBasicInfoViewStarFashion");
        c.albumKeys = infoKeys({"tag", "area", "type", "publishTime", "playTimes"});
        break;
    default:
        // The fallback for other channels is the one category whose single-video list differs from
        // its album list, hence the return before the copy below.
        c.className = QStringLiteral("VideoBasicInfoViewCommon");
        c.albumKeys = infoKeys({"tag", "area", "type", "publishTime", "playTimes"});
        c.videoKeys = infoKeys({"area", "type", "tag", "publishTime"});
        return c;
    }
    c.videoKeys = c.albumKeys;
    return c;
}

QStringList VideoBasicInfoViewCommon::getVideoInfoConfigArray() const
{
    // The single-video keys apply only when an album is set and isn't valid; with no album at all
    // the album keys are used.
    return m_videoAlbum && !m_videoAlbum->isValidVideoAlbum() ? m_category.videoKeys : m_category.albumKeys;
}

void VideoBasicInfoViewCommon::reloadDataWithVideoAlbum(const VideoAlbumPtr& album)
{
    m_videoAlbum = album;
    if (album)
        configLabelsValue();
    // One label is enough to settle the matter: the load status is looked at only when no fact
    // survived the filter, so partial data shows while the rest is still loading.
    if (!m_labels.empty()) {
        showLoadingView(false);
        showNoDataView(false);
        return;
    }
    // A failed load is as final as a finished one: the spinner stops and
    // the block says that there is nothing to show.
    const auto answered = [](int status) {
        return status == VideoAlbumLoadStatusLoaded || status == VideoAlbumLoadStatusFailed;
    };
    // An answer for either the album info or the single video ends the wait.
    const bool loaded =
        album && (answered(album->albumInfoLoadStatus()) || answered(album->singleVideoItemLoadStatus()));
    if (!loaded) {
        showNoDataView(false);
        showLoadingView(true);
    } else {
        showLoadingView(false);
        showNoDataView(true);
    }
}

QStringList VideoBasicInfoViewCommon::getValidVideoInfoItems(const QStringList& list) const
{
    QStringList texts;
    for (const QString& key : list) {
        const QString text = factText(key);
        // Only the piece between the first and second colon is tested, though the whole text is
        // kept: for "标签：a：b" the test sees "a". Texts without a colon, such as the score text for
        // an unrated video or the empty text of an unknown key, have a single part and are
        // skipped.
        const QStringList parts = text.split(kInfoColon);
        if (parts.size() < 2)
            continue;
        if (FactText::isAbsent(parts.at(1)))
            continue;
        texts << text;
    }
    return texts;
}

QString VideoBasicInfoViewCommon::factText(const QString& key) const
{
    const VideoAlbumInfoPtr info = m_videoAlbum ? m_videoAlbum->albumInfo : nullptr;
    // Two helpers for the same album info, because a pointer to a VideoBaseInfo member has a
    // different type from one to a VideoAlbumInfo member. Both give the "none" word when there is
    // no info or the field is empty.
    const auto infoText = [&](QString VideoAlbumInfo::*field) { return info ? infoValueOrNone((*info).*field) : kInfoNone; };
    const auto baseText = [&](QString VideoBaseInfo::*field) { return info ? infoValueOrNone((*info).*field) : kInfoNone; };
    if (key == u"director")
        return infoFact(m_category.directorWord, infoText(&VideoAlbumInfo::director));
    if (key == u"mainActor")
        return infoFact(m_category.mainActorWord, infoText(&VideoAlbumInfo::mainActor));
    // Numbers below 1 and a missing info both come out as 0 here, not as the "none" word.
    if (key == u"year")
        return infoFact(QStringLiteral("年代"), QString::number(info && info->releaseYear >= 1 ? info->releaseYear : 0));
    if (key == u"seriesNumber" || key == u"videoCount")
        return infoFact(QStringLiteral("集数"),
                    QString::number(info && info->videoTotalCount >= 1 ? info->videoTotalCount : 0));
    if (key == u"score")
        return scoreText();
    if (key == u"type")
        return infoFact(QStringLiteral("类型"), baseText(&VideoBaseInfo::subType));
    if (key == u"playTimes")
        return infoFact(QStringLiteral("播放次数"), playCountText());
    if (key == u"timeLength")
        return infoFact(QStringLiteral("时长"), lengthText());
    if (key == u"source")
        return infoFact(QStringLiteral("来源"), baseText(&VideoBaseInfo::source));
    if (key == u"compere")
        return infoFact(QStringLiteral("主持人"), infoText(&VideoAlbumInfo::presenter));
    if (key == u"area")
        return infoFact(QStringLiteral("地区"), baseText(&VideoBaseInfo::area));
    if (key == u"tvstation")
        return infoFact(QStringLiteral("来源"), infoText(&VideoAlbumInfo::tvStation));
    // The remaining keys take their values from the album info or the single video, whichever
    // publishSource picks; it may be null, so each use checks it.
    const VideoBaseInfoPtr source = publishSource();
    if (key == u"publishTime") {
        QString time = source ? source->updateTime : QString();
        // The application time only stands in when the update time is empty.
        if (time.isEmpty() && source)
            time = source->applicationTime;
        return infoFact(QStringLiteral("发布时间"), infoValueOrNone(time));
    }
    if (key == u"keyword")
        return infoFact(QStringLiteral("关键词"), infoValueOrNone(source ? source->keyword : QString()));
    if (key == u"tag")
        return infoFact(QStringLiteral("标签"), infoValueOrNone(source ? source->tvAlias : QString()));
    return QString();
}

VideoBaseInfoPtr VideoBasicInfoViewCommon::publishSource() const
{
    if (!m_videoAlbum)
        return nullptr;
    // May return null even for an existing album, when the part it picks isn't there.
    if (m_videoAlbum->isValidVideoAlbum())
        return m_videoAlbum->albumInfo;
    return m_videoAlbum->singleVideoItem;
}

QString VideoBasicInfoViewCommon::scoreText() const
{
    const float figures = m_videoAlbum ? m_videoAlbum->usingData.score : 0;
    const float own = m_videoAlbum && m_videoAlbum->albumInfo ? m_videoAlbum->albumInfo->score : 0;
    // The current figures win over the score stored in the album info, but only when they are
    // above zero. With neither, the text returned has no colon and the row disappears; 7.86
    // becomes "评分：7.9".
    const float score = figures > 0 ? figures : own;
    if (score <= 0)
        return QStringLiteral("无评分");
    return infoFact(QStringLiteral("评分"), QString::asprintf("%0.1f", double(score)));
}

QString VideoBasicInfoViewCommon::playCountText() const
{
    if (!m_videoAlbum)
        return kInfoNone;
    const int figures = m_videoAlbum->usingData.playCount;
    const QString infoCount = m_videoAlbum->albumInfo ? m_videoAlbum->albumInfo->playCount : QString();
    // A valid album tries the current figure and then the count in its info. A single video starts
    // with its own count, then takes the same two in that order.
    if (m_videoAlbum->isValidVideoAlbum()) {
        if (figures != 0)
            return formatPlayedTimesStr(QString::number(figures));
        if (!infoCount.isEmpty())
            return formatPlayedTimesStr(infoCount);
        return kInfoNone;
    }
    const QString single = m_videoAlbum->singleVideoItem ? m_videoAlbum->singleVideoItem->playCount : QString();
    // Counts arrive as text; an empty or unreadable one converts to 0 and so passes the turn to
    // the next source.
    if (single.toLongLong() != 0)
        return formatPlayedTimesStr(single);
    if (figures != 0)
        return formatPlayedTimesStr(QString::number(figures));
    if (infoCount.toLongLong() != 0)
        return formatPlayedTimesStr(infoCount);
    return kInfoNone;
}

QString VideoBasicInfoViewCommon::lengthText() const
{
    const VideoAlbumInfoPtr info = m_videoAlbum ? m_videoAlbum->albumInfo : nullptr;
    // The tip is asked for only if no positive number of seconds could be read. It has to pass the
    // same test for 秒 as the formatted length: 90 gives "1分30秒" and is kept, while 120 gives "2分"
    // and ends as "0".
    QString text = info ? formatTimeLengthStr(info->timeLength) : QString();
    if (text.isEmpty() && info)
        text = info->tip();
    // Only a length with seconds is shown: whole minutes read like a tip.
    return text.contains(u'秒') ? text : QStringLiteral("0");
}

QString VideoBasicInfoViewCommon::formatPlayedTimesStr(const QString& count)
{
    const qint64 n = count.toLongLong();
    constexpr qint64 kTenThousand = 10000;
    constexpr qint64 kHundredMillion = 100000000;
    // Everything below ten thousand, including zero and unreadable text, is shown as 1万, so
    // callers that want the "none" word must sort those out first.
    if (n < kTenThousand)
        return QStringLiteral("1万");
    // Division drops the remainder, so counts are rounded down: 123456 reads 12万.
    if (n < kHundredMillion)
        return QStringLiteral("%1万").arg(n / kTenThousand);
    if (n % kHundredMillion == 0)
        return QStringLiteral("%1亿").arg(n / kHundredMillion);
    const qint64 d = n / kHundredMillion;
    // The digit for tens of millions. For 123456789, d is 1 and e is 12 % 10 = 2, which gives
    // "1亿2千万"; for 105000000, e is 0 and only "1亿" remains.
    const qint64 e = (n / 10000000) % 10;
    return e != 0 ? QStringLiteral("%1亿%2千万").arg(d).arg(e) : QStringLiteral("%1亿").arg(d);
}

QString VideoBasicInfoViewCommon::formatTimeLengthStr(const QString& seconds)
{
    if (seconds.isEmpty())
        return QString();
    // Text that isn't a number converts to 0 and gives an empty result, like a length of zero or
    // less. There is no unit above minutes: 3725 becomes "62分5秒".
    const int s = seconds.toInt();
    if (s <= 0)
        return QString();
    QString text;
    if (s >= 60)
        text = QStringLiteral("%1分").arg(s / 60);
    if (s % 60 != 0)
        text += QStringLiteral("%1秒").arg(s % 60);
    return text;
}

void VideoBasicInfoViewCommon::configLabelsValue()
{
    const QStringList texts = getValidVideoInfoItems(getVideoInfoConfigArray());
    // The labels must exist before the texts are set, because setValue ignores an index without a
    // label. The frames come last, since a row's height depends on whether its final text holds a
    // line break.
    adjustLabelsWithTotalCount(int(texts.size()));
    for (int i = 0; i < texts.size(); ++i)
        setValue(textShouldHaveTwoLine(texts.at(i)) ? twoLineText(texts.at(i)) : texts.at(i), i);
    adjustLabelsFrame();
}

void VideoBasicInfoViewCommon::setValue(const QString& text, int index)
{
    if (index < 0 || index >= int(m_labels.size()))
        return;
    m_labels[size_t(index)]->setText(text);
}

QStringList VideoBasicInfoViewCommon::labelTexts() const
{
    QStringList texts;
    for (Label* label : m_labels)
        texts << label->text();
    return texts;
}

Rect VideoBasicInfoViewCommon::getLabelRectByLabelIndex(int index) const
{
    // Only a starting place for a new label; adjustLabelsFrame replaces it once the texts are
    // known.
    return Rect(kInfoLabelLeft, kInfoLabelTop + 25 * index, kLabelWidth, kLineHeight);
}

void VideoBasicInfoViewCommon::adjustLabelsWithTotalCount(int count)
{
    // Existing labels are reused from one reload to the next, and just the difference is added or
    // removed at the end, so label i keeps belonging to text i.
    while (int(m_labels.size()) < count) {
        auto* label = new Label(getLabelRectByLabelIndex(int(m_labels.size())));
        label->setFont(fonts::boldSystemFont(16));
        label->setTextColor(QColor(71, 71, 71));
        label->setBackgroundColor(Qt::transparent);
        label->setNumberOfLines(0);
        label->setLineBreakMode(LineBreakMode::TailTruncation);
        addSubview(label);
        m_labels.push_back(label);
    }
    while (int(m_labels.size()) > count) {
        m_labels.back()->removeAndDelete();
        m_labels.pop_back();
    }
}

bool VideoBasicInfoViewCommon::textShouldHaveTwoLine(const QString& text)
{
    // Only the performers' row may take a second line; other long texts are left to the label's
    // tail truncation.
    if (!text.startsWith(u"主演") && !text.startsWith(u"歌手"))
        return false;
    return textSize(text, fonts::boldSystemFont(16), Size(kLabelWidth, 48)).height > kLineHeight;
}

QString VideoBasicInfoViewCommon::twoLineText(const QString& text)
{
    const QFont font = fonts::boldSystemFont(16);
    if (textSize(text, font, Size(kLabelWidth, 48)).height <= kLineHeight)
        return text;
    // The longest prefix of at least 16 characters that still fits one line.
    qsizetype length = 16;
    // Stops at the first length that no longer fits, so the split lies one before it: if 20
    // characters fit and 21 don't, length ends at 21 and the first line gets 20. If even 16 are
    // too wide, the first line gets 15.
    while (length < text.size() && textSize(text.left(length), font, Size(kLabelWidth, 48)).height <= kLineHeight)
        ++length;
    const qsizetype split = std::max<qsizetype>(length - 1, 1);
    // The line break is also the sign by which adjustLabelsFrame gives the row double height; the
    // spaces indent the second line.
    return QStringLiteral("%1\n           %2").arg(text.left(split), text.mid(split));
}

void VideoBasicInfoViewCommon::adjustLabelsFrame()
{
    double y = kInfoLabelTop;
    for (Label* label : m_labels) {
        const double h = label->text().contains(u'\n') ? kLineHeight * 2 : kLineHeight;
        // Rows are placed one after another with a gap of 1, so a two-line row pushes down those
        // below it.
        label->setFrame(Rect(kInfoLabelLeft, y, kLabelWidth, h));
        y += h + 1;
    }
}

int VideoBasicInfoViewCommon::getInfoViewHeight() const
{
    if (m_labels.empty())
        return 90;
    // The bottom edge of the last row, valid once adjustLabelsFrame has run; fractions are cut
    // off. The fixed height above serves the state without labels.
    const Rect last = m_labels.back()->frame();
    return int(last.y() + last.height());
}

void VideoBasicInfoViewCommon::showLoadingView(bool show)
{
    if (!show) {
        if (m_loadingImageView) {
            m_loadingImageView->stopAnimating();
            // The pointer isn't reset by hand: isShowingLoadingView and the next show rely on it
            // turning null when the view is deleted.
            m_loadingImageView->removeAndDelete();
        }
        return;
    }
    if (!m_loadingImageView) {
        m_loadingImageView = new QVActivityIndicatorView();
        addSubview(m_loadingImageView);
    }
    const Rect b = bounds();
    // Centred anew on every call, even if the spinner already exists, so it follows a changed
    // size. In bounds of 300 by 200 the centre is at 150, 155.
    m_loadingImageView->setCenter(Point(int(b.width()) / 2, int(b.height()) / 2 + 55));
    m_loadingImageView->startAnimating();
}

void VideoBasicInfoViewCommon::showNoDataView(bool show)
{
    if (!show) {
        if (m_noDataImageView)
            m_noDataImageView->removeAndDelete();
        return;
    }
    if (!m_noDataImageView) {
        m_noDataImageView = new ImageView(Rect(0, 0, 190, 39));
        m_noDataImageView->setImage(Image::named(QStringLiteral("MidPageBaseInfo-NoSigle.png")));
        addSubview(m_noDataImageView);
    }
    const Rect b = bounds();
    // The same spot as the spinner, so the picture takes its place when loading ends without
    // facts.
    m_noDataImageView->setCenter(Point(int(b.width()) / 2, int(b.height()) / 2 + 55));
}

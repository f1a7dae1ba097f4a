/*
 * Holds a contestant's data and draws it on a board of two text lines. Contestants are built from
 * texts or from a stored record, and singerItemInfo is the single source of what backup stores.
 * The board turns an item into styled runs and hands them to its labels, which lay them out when
 * drawn. Its labels are made when it first enters a parent view, and the item it was given is
 * applied then.
 */
#include "Class/VideoPlayer/Contest/CVSingerItem.h"

#include "modules/ActionParser/ActionParser/ActionUrlParsUtility.h"
#include "modules/Utility/Classes/Additions/URLEncoding.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/ImageView.h"

#include <QFontMetricsF>
#include <QPainter>

using namespace platform::ui;

namespace {

// Freed of percent escapes (UTF-8); a text with a broken escape stays as it is.
QString cvSingerItemDecoded(const QString& text)
{
    const QString decoded = URLEncoding::URLDecodedString(text);
    return decoded.isNull() ? text : decoded;
}

QFont cvSingerBoardFont(int size)
{
    // The size is in pixels, not points, so it does not vary with the screen's resolution setting.
    QFont font;
    font.setPixelSize(size);
    return font;
}

} // namespace

// ------------------------------------------------------------ contestant

CVSingerItemPtr CVSingerItem::initWithVid(const QString& vid, const QString& cid, const QString& cateCode,
                                          const QString& sid, const QString& songName, const QString& singerName)
{
    // Votes and the voted flag keep their defaults, 0 and false; the caller sets them.
    auto item = std::make_shared<CVSingerItem>();
    item->vid = ActionUrlParsUtility::intValue(vid);
    item->cid = ActionUrlParsUtility::intValue(cid);
    item->sid = ActionUrlParsUtility::intValue(sid);
    item->cateCode = cateCode;
    // A null text becomes an empty one, as in a freshly made item.
    item->songName = songName.isNull() ? QStringLiteral("") : cvSingerItemDecoded(songName);
    item->singerName = singerName.isNull() ? QStringLiteral("") : cvSingerItemDecoded(singerName);
    return item;
}

QVariantMap CVSingerItem::singerItemInfo() const
{
    if (vid <= 0 || cid == 0)
        return {};
    return QVariantMap{{"a", vid},      {"b", sid},        {"c", cid},     {"d", songName},
                       {"e", singerName}, {"f", cateCode}, {"g", wantNum}, {"h", beenHaveWanted}};
}

void CVSingerItem::backup() const
{
    auto& defaults = platform::UserDefaults::standard();
    // An item without a valid vid and cid yields an empty record, and the stored one is then
    // removed so that an earlier contestant does not come back in its place.
    const QVariantMap record = singerItemInfo();
    if (record.isEmpty())
        defaults.removeObjectForKey(QString::fromLatin1(kBackupKey));
    else
        defaults.setObject(record, QString::fromLatin1(kBackupKey));
    defaults.synchronize();
}

CVSingerItemPtr CVSingerItem::recoverFromBackup()
{
    const QVariantMap record = platform::UserDefaults::standard().dictionaryForKey(QString::fromLatin1(kBackupKey));
    if (record.isEmpty())
        return nullptr;
    auto item = std::make_shared<CVSingerItem>();
    item->recoverFromBackup(record);
    return item;
}

void CVSingerItem::recoverFromBackup(const QVariantMap& record)
{
    if (record.isEmpty())
        return;
    // Every field is overwritten: a key missing from the record gives 0, false or a null string,
    // not the value held before.
    vid = record.value("a").toInt();
    sid = record.value("b").toInt();
    cid = record.value("c").toInt();
    songName = record.value("d").toString();
    singerName = record.value("e").toString();
    cateCode = record.value("f").toString();
    wantNum = record.value("g").toInt();
    beenHaveWanted = record.value("h").toBool();
}

// ------------------------------------------------------------ label

CVAttributedLabel* CVAttributedLabel::attributedLabelWithFrame(const Rect& frame)
{
    return new CVAttributedLabel(frame);
}

CVAttributedLabel::CVAttributedLabel(const Rect& frame) : View(frame)
{
    setBackgroundColor(Qt::transparent);
    setUserInteractionEnabled(false);
}

void CVAttributedLabel::setRuns(const QList<Run>& runs)
{
    m_runs = runs;
    setNeedsDisplay();
}

QString CVAttributedLabel::text() const
{
    // The full text as set, even where the drawing cuts it short.
    QString all;
    for (const Run& run : m_runs)
        all += run.text;
    return all;
}

// The runs side by side on one line, centred; what does not fit ends in "…".
void CVAttributedLabel::drawRect(QPainter& painter, const Rect&)
{
    if (m_runs.isEmpty())
        return;
    const double width = bounds().width();
    double total = 0;
    for (const Run& run : m_runs)
        total += QFontMetricsF(run.font).horizontalAdvance(run.text);
    // In a label 534.4 wide, runs of 300 in total start at 117.2. Runs as wide as the label or
    // wider start at 0 and are cut at the right.
    double x = total < width ? (width - total) / 2 : 0;
    painter.save();
    for (const Run& run : m_runs) {
        const QFontMetricsF metrics(run.font);
        const double room = width - x;
        // Once the width is used up the remaining runs are left out whole.
        if (room <= 0)
            break;
        QString text = run.text;
        if (metrics.horizontalAdvance(text) > room)
            text = metrics.elidedText(text, Qt::ElideRight, room);
        painter.setFont(run.font);
        painter.setPen(run.color);
        // Centres each run by its own font. With height 52, ascent 28 and descent 8 the baseline
        // is 36, so the text spans 8 to 44 with equal margins.
        const double baseline = (bounds().height() + metrics.ascent() - metrics.descent()) / 2;
        painter.drawText(QPointF(x, baseline), text);
        // Advances by the width of the text as drawn, which may be the shortened one.
        x += metrics.horizontalAdvance(text);
    }
    painter.restore();
}

// ------------------------------------------------------------ board

CVSingerDetailBoard::CVSingerDetailBoard(const CVSingerItemPtr& item)
    : View(Rect(0, 0, kWidth, kHeight)), m_singerItem(item)
{
    setBackgroundColor(Qt::transparent);
    const Image picture = Image::named(QStringLiteral("CVVideoPlayerViewController_bg_controlPanel.png"));
    auto* background = new ImageView(bounds());
    // Caps of half the picture's size keep its corners and edges undistorted while the middle is
    // stretched to the board.
    background->setImage(
        picture.stretchable(int(picture.size().width / 2), int(picture.size().height / 2)));
    // Follows the board when its frame is changed after construction, as the contest code does for
    // a narrow player.
    background->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    addSubview(background);
}

// The labels take their places from the bounds at this moment, so the board's final width must be
// set before it is added. At 668 x 84 the title starts at 66.8, is 534.4 wide and 52 high, and the
// description gets the 32 below it. Removal, with a null parent, changes nothing.
void CVSingerDetailBoard::willMoveToSuperview(View* newSuperview)
{
    View::willMoveToSuperview(newSuperview);
    if (!newSuperview)
        return;
    const double w = bounds().width();
    if (!m_titleLabel) {
        m_titleLabel = CVAttributedLabel::attributedLabelWithFrame(Rect(w * 0.1, 0, w * 0.8, 52));
        addSubview(m_titleLabel);
    }
    if (!m_descriptionLabel) {
        m_descriptionLabel = CVAttributedLabel::attributedLabelWithFrame(Rect(w * 0.1, 52, w * 0.8, bounds().height() - 52));
        addSubview(m_descriptionLabel);
    }
    // Texts set before the labels existed were dropped, so the kept item is applied again.
    resetContentWithSingerItem(m_singerItem);
}

void CVSingerDetailBoard::resetContentWithSingerItem(const CVSingerItemPtr& item)
{
    m_singerItem = item;
    if (!item) {
        setSingerTitle(QString());
        return;
    }
    QString title;
    // A song that already carries title marks is not given a second pair: singer A with song B
    // gives "A《B》", with song "《B》" it gives "A 《B》". Both texts go into one arg call, so a "%1"
    // inside a name is not replaced.
    if (!item->songName.isEmpty())
        title = item->songName.contains(QStringLiteral("《"))
            ? QStringLiteral("%1 %2").arg(item->singerName, item->songName)
            : QStringLiteral("%1《%2》").arg(item->singerName, item->songName);
    else
        title = item->singerName;
    setSingerTitle(title);
    setClickNum(item->wantNum);
}

void CVSingerDetailBoard::setSingerTitle(const QString& title)
{
    if (!m_titleLabel)
        return;
    // An empty title clears the label, so the previous contestant's name does not stay.
    if (title.isEmpty()) {
        m_titleLabel->setRuns({});
        return;
    }
    m_titleLabel->setRuns({{title, cvSingerBoardFont(30), Qt::white}});
}

void CVSingerDetailBoard::setClickNum(int count)
{
    if (count < 1 || !m_descriptionLabel)
        return;
    const QColor grey(160, 160, 160);
    const QString number = QString::number(count);
    // "已有%@点击" followed by "I Want U" in double quotes; the number stands out.
    const QString format = QStringLiteral("已有%@点击\u201cI Want U\u201d");
    // Splits the sentence around the placeholder so that the number can have its own font and
    // colour. The marker is at index 2: the first run is the two characters before it, and the
    // last starts at index 4, past its two characters.
    const qsizetype at = format.indexOf(QStringLiteral("%@"));
    m_descriptionLabel->setRuns({{format.left(at), cvSingerBoardFont(18), grey},
                                 {number, cvSingerBoardFont(20), Qt::white},
                                 {format.mid(at + 2), cvSingerBoardFont(18), grey}});
}

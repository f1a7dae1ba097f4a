/*
 * Shows one comment or review per row, taken from two lists that are filled from outside through
 * references. The table counts the rows of its current type, then loads a new or reused cell for
 * each row asked for, so loading must overwrite what an earlier row left behind. The label's
 * height and the row's height are measured with the same font and side margin and have to change
 * together. Avatars arrive later through the image loader and are matched against the address the
 * cell then holds.
 */
#include "Class/MidPage/Comments/CommentTableView.h"

#include "platform/foundation/LocalizedStrings.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Text.h"

using namespace platform::ui;

namespace {
// Left edge of the name and the text: the avatar ends at 46 (10 + 36), which leaves a gap of 9.
constexpr int kCommentCellTextLeft = 55;
constexpr int kCommentCellTaggedWidthView = 111;
const QColor kCommentCellGrey(97, 97, 97);
} // namespace

CommentTableViewCell::CommentTableViewCell(const QString& reuseIdentifier)
    : TableViewCell(TableViewCellStyle::Default, reuseIdentifier)
{
    setBackgroundColor(Qt::transparent);
    View* content = contentView();
    m_lineImageView = new ImageView(Rect(12, 1, 270, 1));
    m_lineImageView->setImage(Image::named(QStringLiteral("DetailsPage-CommentLine.png")));
    m_lineImageView->setAlpha(0.7);
    content->addSubview(m_lineImageView);

    m_bgImageView = new ImageView(Rect(8, 0, 282, 20));
    m_bgImageView->setImage(Image::named(QStringLiteral("DetailsPage-CommentBg.png")).stretchable(100, 0));
    setBackgroundView(m_bgImageView);

    m_commentLabel = new Label();
    m_commentLabel->setBackgroundColor(Qt::transparent);
    m_commentLabel->setFont(fonts::systemFont(14));
    m_commentLabel->setNumberOfLines(0);
    m_commentLabel->setTextColor(QColor(87, 87, 87));
    content->addSubview(m_commentLabel);
    textLabel()->setFont(fonts::systemFont(14));
    textLabel()->setTextColor(QColor::fromRgbF(0.13, 0.13, 0.13));

    m_userNameLabel = new Label();
    m_userNameLabel->setBackgroundColor(Qt::transparent);
    m_userNameLabel->setFont(fonts::systemFont(13));
    m_userNameLabel->setTextColor(kCommentCellGrey);
    content->addSubview(m_userNameLabel);
    m_timeLabel = new Label();
    m_timeLabel->setBackgroundColor(Qt::transparent);
    m_timeLabel->setTextAlignment(TextAlignment::Right);
    m_timeLabel->setFont(fonts::systemFont(13));
    m_timeLabel->setTextColor(kCommentCellGrey);
    content->addSubview(m_timeLabel);

    m_userImageView = new ImageView(Rect(10, 15, 36, 36));
    m_userImageView->setImage(Image::named(QString::fromLatin1(kDefaultAvatar)));
    m_userImageView->setCornerRadius(8);
    m_userImageView->setBorder(1, Qt::gray);
    m_userImageView->setClipsToBounds(true);
    content->addSubview(m_userImageView);

    m_maskImageView = new ImageView(Rect(10, 15, 275, 40));
    m_maskImageView->setImage(Image::named(QStringLiteral("DetailsPageComment-TxtFieldBgmask.png")).stretchable(10, 10));
    m_maskImageView->setHidden(true);
    // Index 0 puts the mask behind the labels and the avatar added before it.
    content->insertSubview(m_maskImageView, 0);

    m_imageLoader = std::make_unique<QVImageLoader>(QStringLiteral("PostMediaImages"), this, true, false);
}

CommentTableViewCell::~CommentTableViewCell()
{
    m_imageLoader.reset();
}

// The text label starts at 35, so the added 55 leaves 20 below the text. With width 280 the text
// wraps at 225, and a text 34 high makes a row of 89. A null text gives 55 without measuring. The
// width must be the one the row is loaded with, or the lines wrap differently.
double CommentTableViewCell::getCellHeightForComment(const QString& text, int width)
{
    if (text.isNull())
        return 55;
    return textSize(text, fonts::systemFont(14), Size(width - kCommentCellTextLeft, 100000), LineBreakMode::WordWrap).height
        + 55;
}

void CommentTableViewCell::loadCellWithCommentItem(const CommentItemPtr& item, int w, int tableType, bool adaptive)
{
    Q_UNUSED(tableType);
    if (View* tagged = viewWithTag(kCommentCellTaggedWidthView)) {
        const Rect f = tagged->frame();
        tagged->setFrame(Rect(f.x(), f.y(), w, f.height()));
    }
    // Undoes what loadCellWithPostComment sets, as a reused cell may have shown that row before.
    m_userImageView->setHidden(false);
    m_maskImageView->setHidden(true);
    textLabel()->setText(QString());
    imageView()->setImage(Image());
    const QString text = item ? item->comment : QString();
    // Either the caller or the item can ask for the full text; otherwise the label gets a fixed
    // height of 100.
    const bool whole = adaptive || (item && item->adaptive);
    const double h = whole ? textSize(text, fonts::systemFont(14), Size(w - kCommentCellTextLeft, 100000),
                                      LineBreakMode::WordWrap).height
                           : 100;
    m_commentLabel->setFrame(Rect(kCommentCellTextLeft, 35, w - kCommentCellTextLeft, h));
    m_commentLabel->setText(text);
    m_userNameLabel->setText(item ? item->name : QString());
    // With w = 280 the name runs from 55 to 196, and the right-aligned date ends at 274.4 (190.4 +
    // 84).
    m_userNameLabel->setFrame(Rect(kCommentCellTextLeft, 10, w * 0.7 - kCommentCellTextLeft, 18));
    m_timeLabel->setText(item ? item->numberTime : QString());
    m_timeLabel->setFrame(Rect(w * 0.68, 10, w * 0.3, 18));
    loadImageViewWithUrlString(item ? item->avatar : QString());
}

void CommentTableViewCell::loadCellWithPostComment()
{
    m_userImageView->setHidden(true);
    textLabel()->setText(platform::localizedString(QStringLiteral("post comment")));
    imageView()->setImage(Image::named(QStringLiteral("DetailsPageTV-VideoInfo-Icon-Comment.png")));
    m_commentLabel->setText(QString());
    m_userNameLabel->setText(QString());
    m_timeLabel->setText(QString());
    m_maskImageView->setHidden(false);
}

void CommentTableViewCell::loadImageViewWithUrlString(const QString& url)
{
    // A reused row starts from the default picture; a comment without an
    // avatar keeps it.
    m_userImageView->setImage(Image::named(QString::fromLatin1(kDefaultAvatar)));
    // Drops the request of the comment shown before. The new address is stored before loading
    // starts, so an answer that comes during the call already matches.
    if (!m_avatarUrl.isEmpty() && m_avatarUrl != url)
        m_imageLoader->cancelRequest(m_avatarUrl);
    m_avatarUrl = url;
    if (url.isEmpty())
        return;
    m_imageLoader->loadImageWithURL(url, this);
}

void CommentTableViewCell::imageLoaderDidLoadImage(QVImageLoader&, const QImage& image, const QString& url)
{
    // An answer for an address the cell has since left is ignored, or a reused row would show
    // another author's avatar; a null image keeps the default picture.
    if (url != m_avatarUrl || image.isNull())
        return;
    m_userImageView->setImage(Image(image));
}

void CommentTableViewCell::layoutSubviews()
{
    TableViewCell::layoutSubviews();
    ImageView* builtIn = imageView();
    const Rect f = builtIn->frame();
    // The base class has to lay out first; only x is then replaced, and the icon keeps its own y
    // and size.
    builtIn->setFrame(Rect(16, f.y(), f.width(), f.height()));
}

// ------------------------------------------------------------------ table

CommentTableView::CommentTableView(const Rect& frame, int tableType)
    : TableView(frame, TableViewStyle::Plain), m_tableType(tableType)
{
    setDataSource(this, this);
}

CommentTableView::~CommentTableView() = default;

int CommentTableView::numberOfRowsInSection(TableView*, int)
{
    int rows = 0;
    if (m_tableType == CommentTableTypeComments)
        rows = int(m_commentArray.size());
    else if (m_tableType == CommentTableTypeCritics)
        rows = int(m_criticsArray.size());
    // A side effect of counting: an empty table cannot be scrolled, and the next count that finds
    // rows turns scrolling on again. A type other than the two known ones gives no rows.
    setScrollEnabled(rows > 0);
    return rows;
}

TableViewCell* CommentTableView::cellForRowAtIndexPath(TableView* table, const IndexPath& indexPath)
{
    const QString identifier = QString::fromLatin1(CommentTableViewCell::kIdentifier);
    auto* cell = dynamic_cast<CommentTableViewCell*>(table->dequeueReusableCellWithIdentifier(identifier));
    if (!cell) {
        cell = new CommentTableViewCell(identifier);
        cell->setSelectionStyle(TableViewCellSelectionStyle::None);
    }
    const QList<CommentItemPtr>& rows = m_tableType == CommentTableTypeCritics ? m_criticsArray : m_commentArray;
    if (indexPath.row >= rows.size())
        return cell;
    const CommentItemPtr item = rows.at(indexPath.row);
    if (m_tableType == CommentTableTypeComments) {
        // The line lies at the row's upper edge and separates it from the row above, so the first
        // row has none. It is set both ways because a reused cell may come from row 0.
        cell->lineImageView()->setHidden(indexPath.row == 0);
        cell->loadCellWithCommentItem(item, kRowWidth, m_tableType, true);
        cell->setUserInteractionEnabled(false);
    } else {
        // Reviews keep the fixed text height unless their item is marked adaptive, and unlike
        // comment rows they accept touches.
        cell->loadCellWithCommentItem(item, kRowWidth, m_tableType, false);
        cell->setUserInteractionEnabled(true);
    }
    return cell;
}

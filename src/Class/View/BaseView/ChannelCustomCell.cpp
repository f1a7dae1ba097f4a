/*
 * Lays poster tiles out in table rows and refills the same tiles with albums as a row is reused. A
 * caller sets the enter source and the page first, then adds tiles, then passes albums; tiles copy
 * the source and page only while being added. Tiles beyond the album list are emptied and hidden,
 * and albums beyond the tiles are ignored. The favourites and subscriptions rows share one fill
 * that also hands over the edit state. The home topic row keeps its own tile list and grid, and
 * reports title taps with the topic it was last given.
 */
#include "Class/View/BaseView/ChannelCustomCell.h"

#include "Class/View/VideoViews/VideoPosterViewFactory.h"
#include "Class/View/VideoViews/VideoPosterViewKinds.h"
#include "platform/ui/Button.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Label.h"

using namespace platform::ui;

namespace {
// Fixed for the tiles of the home topic row, whereas the paged rows pass on the source their
// caller set.
const QString kHomeTopicEnterSource = QStringLiteral("1000010003");
} // namespace

// ================================================================ paged list row

ChannelCustomCell::ChannelCustomCell(TableViewCellStyle style, const QString& reuseIdentifier)
    : TableViewCell(style, reuseIdentifier), m_videoPosterViews(std::vector<VideoPosterView*>())
{
}

ChannelCustomCell::Geometry ChannelCustomCell::geometryForViewType(int viewType, bool isVerticalMode)
{
    // Values are in the order first x, gap, y. Type 1 in vertical mode has tiles 129 wide and a
    // gap of 40, so they start at x 27, 196, 365 and so on, at y 10.
    switch (viewType) {
    case 1: return {27, isVerticalMode ? 40.0 : 22.0, 10};
    case 3: return {27, 22, 0};
    case 5:
    case 6: return {20, 25, 0};
    default: return {27, 35, 0};
    }
}

Size ChannelCustomCell::tileSize(bool isVerticalMode)
{
    return isVerticalMode ? Size(129, 174) : Size(177, 135);
}

void ChannelCustomCell::addVideoPosterView(int viewType, int count, bool isVerticalMode)
{
    if (count < 1)
        return;
    // The list is absent after removeAllPosterViews, so it is made again here before tiles are
    // appended.
    if (!m_videoPosterViews)
        m_videoPosterViews.emplace();
    const Geometry g = geometryForViewType(viewType, isVerticalMode);
    const Size size = tileSize(isVerticalMode);
    for (int i = 0; i < count; ++i) {
        const Rect frame(g.firstX + i * (size.width + g.gap), g.y, size.width, size.height);
        VideoPosterView* tile = VideoPosterViewFactory::getVideoPosterViewWithFrame(frame, viewType, isVerticalMode);
        // Source and page are read once, here. Setting either on the row later does not reach
        // tiles that already exist.
        tile->setEnterSource(m_enterSource);
        tile->setDelegate(m_parentViewController.get());
        m_videoPosterViews->push_back(tile);
        contentView()->addSubview(tile);
    }
}

void ChannelCustomCell::updateCellWithVideos(const VideoAlbumList& albums)
{
    if (!m_videoPosterViews)
        return;
    const auto& tiles = *m_videoPosterViews;
    for (size_t i = 0; i < tiles.size(); ++i) {
        // With five tiles and three albums, tiles 0 to 2 are shown and filled, and tiles 3 and 4
        // are emptied and hidden. Showing the tile again matters because an earlier, shorter list
        // may have hidden it.
        if (i < size_t(albums.size())) {
            tiles[i]->setHidden(false);
            tiles[i]->updateVideoPosterView(albums[qsizetype(i)]);
        } else {
            tiles[i]->updateVideoPosterView(nullptr);
            tiles[i]->setHidden(true);
        }
    }
}

void ChannelCustomCell::clearVideoPosterView()
{
    if (!m_videoPosterViews)
        return;
    for (VideoPosterView* tile : *m_videoPosterViews)
        tile->updateVideoPosterView(nullptr);
}

void ChannelCustomCell::removeAllPosterViews()
{
    if (!m_videoPosterViews)
        return;
    for (VideoPosterView* tile : *m_videoPosterViews) {
        tile->removeAndDelete();
    }
    // The stored pointers must not be used after the tiles are deleted. Without a list, later
    // updates and clears return at once.
    m_videoPosterViews.reset();
}

// ================================================================ search row

void ChannelCustomCellForSearch::setSectionTitle(const QString& title)
{
    // An empty title deletes the label and nulls the pointer, so the next non-empty title builds a
    // new one.
    if (title.isEmpty()) {
        if (m_titleLabel) {
            m_titleLabel->removeAndDelete();
            m_titleLabel = nullptr;
        }
        return;
    }
    if (!m_titleLabel) {
        // The label is 50 high and starts at -50, so it ends exactly at the content view's top
        // edge and takes no room from the tiles.
        m_titleLabel = new Label(Rect(35, -50, 500, 50));
        m_titleLabel->setBackgroundColor(Qt::transparent);
        m_titleLabel->setTextColor(QColor::fromRgbF(0.35f, 0.35f, 0.37f));
        m_titleLabel->setFont(fonts::systemFont(18));
        contentView()->addSubview(m_titleLabel);
    }
    m_titleLabel->setText(title);
}

// ================================================================ favourites and subscriptions rows

namespace {
// Fills the tiles of an editing row: each filled tile learns the page's
// selection answers and the edit flag before it gets its album.
template <class Tile, class Prepare>
void fillEditingRow(const std::vector<VideoPosterView*>* tiles, const VideoAlbumList& albums, Prepare prepare)
{
    if (!tiles)
        return;
    for (size_t i = 0; i < tiles->size(); ++i) {
        VideoPosterView* tile = (*tiles)[i];
        if (i < size_t(albums.size())) {
            // A tile of another kind fails the cast and still gets its album, but no selection
            // answers or edit flag.
            if (auto* kind = qobject_cast<Tile*>(tile))
                prepare(*kind);
            tile->setHidden(false);
            tile->updateVideoPosterView(albums[qsizetype(i)]);
        } else {
            tile->updateVideoPosterView(nullptr);
            tile->setHidden(true);
        }
    }
}

// Finds a second interface on the page object by a cross-cast. The result carries the page's own
// guard, so its validity follows the page. A null page, or one without that interface, gives an
// empty pointer.
template <class Answer>
platform::GuardedPtr<Answer> pageAnswer(VideoPosterViewDelegate* page)
{
    auto* answer = dynamic_cast<Answer*>(page);
    return answer ? platform::GuardedPtr<Answer>(answer, page->guard().ref()) : platform::GuardedPtr<Answer>();
}
} // namespace

// This overload hides the base class's one-argument version and is not virtual. A call through a
// ChannelCustomCell pointer runs the base fill, which leaves the edit flag and answers untouched.
void ChannelCustomCellForFavourite::updateCellWithVideos(const VideoAlbumList& albums, bool isEditing)
{
    auto answer = pageAnswer<PosterViewForFavouriteDelegate>(m_parentViewController.get());
    fillEditingRow<VideoPosterViewForFavourite>(videoPosterViews(), albums, [&](VideoPosterViewForFavourite& tile) {
        tile.setDeleteDelegate(answer);
        tile.setIsEditing(isEditing);
    });
}

// Works like the favourites row, with the subscription interface and tile kind.
void ChannelCustomCellForSubscribe::updateCellWithVideos(const VideoAlbumList& albums, bool isEditing)
{
    auto answer = pageAnswer<PosterViewForSubscribeAlbumDelegate>(m_parentViewController.get());
    fillEditingRow<VideoPosterViewForSubScribe>(videoPosterViews(), albums, [&](VideoPosterViewForSubScribe& tile) {
        tile.setSubscribeAlbumDelegate(answer);
        tile.setIsEditing(isEditing);
    });
}

// ================================================================ home topic section

ChannelTopicCustomCell::ChannelTopicCustomCell(TableViewCellStyle style, const QString& reuseIdentifier)
    : TableViewCell(style, reuseIdentifier)
{
    // Title line, button and split line start at negative y, above the content view's top edge,
    // while the tiles begin at y 30.
    m_titleLeftImgView = new ImageView(Rect(27, -5, 5, 20));
    m_titleLeftImgView->setImage(Image::named(QStringLiteral("Home-TitleLine.png")));
    contentView()->addSubview(m_titleLeftImgView);

    m_titleButton = new Button(Rect(36, -6, 132, 24), ButtonType::Custom);
    m_titleButton->setContentHorizontalAlignment(ContentHorizontalAlignment::Left);
    m_titleButton->titleLabel()->setFont(fonts::fontWithName(QStringLiteral("Arial"), 20));
    m_titleButton->setTitleColor(QColor(61, 61, 63));
    m_titleButton->setTitleShadowColor(QColor(198, 200, 203));
    m_titleButton->titleLabel()->setShadowOffset(Size(0, 1));
    m_titleButton->setBackgroundColor(Qt::transparent);
    m_titleButton->addTarget(this, &ChannelTopicCustomCell::titleButtonClicked, ControlEventTouchUpInside);
    contentView()->addSubview(m_titleButton);

    m_splitImageView = new ImageView(Rect(27, -20, 970, 2));
    m_splitImageView->setImage(Image::named(QStringLiteral("HomePage-Line.png")));
    contentView()->addSubview(m_splitImageView);
}

void ChannelTopicCustomCell::addVideoPosterView(int count, int columnCount, bool isVerticalMode)
{
    m_videoPosterViews.clear();
    if (count < 1)
        return;
    const Size size = isVerticalMode ? Size(136, 182) : Size(188, 146);
    const double step = isVerticalMode ? 166 : 196;
    const double rowStep = isVerticalMode ? 240 : 195;
    double x = isVerticalMode ? 27 : 26;
    double y = 30;
    for (int i = 0; i < count; ++i) {
        // The cast is unchecked, so the factory must return a VideoPosterViewForHome for view type
        // 0.
        auto* tile = static_cast<VideoPosterViewForHome*>(
            VideoPosterViewFactory::getVideoPosterViewWithFrame(Rect(Point(x, y), size), 0, isVerticalMode));
        tile->setEnterSource(kHomeTopicEnterSource);
        tile->setDelegate(m_parentViewController.get());
        m_videoPosterViews.push_back(tile);
        contentView()->addSubview(tile);
        x += step;
        // Wraps after each full row. With five columns in horizontal mode, tiles 0 to 4 start at x
        // 26, 222, 418, 614 and 810 at y 30; then tile 5 starts at x 27, y 225. A column count of
        // zero or less keeps one row and avoids a modulo by zero.
        if (i >= 1 && columnCount > 0 && (i + 1) % columnCount == 0) {
            y += rowStep;
            x = 27;
        }
    }
}

void ChannelTopicCustomCell::updateCellWithTopicItem(const ChannelTopicItemPtr& topic, const VideoAlbumList& albums)
{
    m_topicItem = topic;
    m_titleButton->setTitle(topic ? topic->topicName : QString());
    // A missing topic or a code that is not a number gives 0, which skips the channel lookup and
    // leaves the title disabled.
    const int code = topic ? topic->jumpCateCode.toInt() : 0;
    if (code != 0 && platform::service<RelativeChannelLookup>()->hasRelativeChannelWithCatecode(code)) {
        const Image arrow = Image::named(QStringLiteral("Home-Arrow-Normal.png"));
        m_titleButton->setImage(arrow);
        m_titleButton->setImage(Image::named(QStringLiteral("Home-Arrow-Highlighted.png")), ControlStateHighlighted);
        // Measures the title set above, in the same font as the button's label; a different font
        // here would misplace the arrow.
        const double titleWidth = VideoPosterView::getProperStringSize(
                                      m_titleButton->titleForState(ControlStateNormal),
                                      fonts::fontWithName(QStringLiteral("Arial"), 20))
                                      .width;
        // The insets swap the usual order so the arrow follows the text. For an arrow 10 wide and
        // a title 80 wide, the title shifts left by 10 and the arrow moves right by 85, leaving a
        // gap of 5.
        m_titleButton->setTitleEdgeInsets(EdgeInsets(0, -arrow.size().width, 0, 0));
        m_titleButton->setImageEdgeInsets(EdgeInsets(0, titleWidth + 5, 0, 0));
        m_titleButton->setEnabled(true);
    } else {
        // Undoes what an earlier topic may have set, since a reused row would otherwise keep its
        // arrow, insets and enabled title.
        m_titleButton->setImage(Image());
        m_titleButton->setImage(Image(), ControlStateHighlighted);
        m_titleButton->setTitleEdgeInsets(EdgeInsets());
        m_titleButton->setImageEdgeInsets(EdgeInsets());
        m_titleButton->setEnabled(false);
    }
    for (size_t i = 0; i < m_videoPosterViews.size(); ++i) {
        VideoPosterViewForHome* tile = m_videoPosterViews[i];
        if (i < size_t(albums.size())) {
            tile->setHidden(false);
            tile->updateVideoPosterView(albums[qsizetype(i)]);
            tile->setColumnID(topic ? topic->topicID : QString());
        } else {
            tile->updateVideoPosterView(nullptr);
            // Clears the column too, so a hidden tile keeps no ID from the previous topic.
            tile->setColumnID({});
            tile->setHidden(true);
        }
    }
}

void ChannelTopicCustomCell::clearVideoPosterView()
{
    for (VideoPosterViewForHome* tile : m_videoPosterViews)
        tile->updateVideoPosterView(nullptr);
}

void ChannelTopicCustomCell::titleButtonClicked()
{
    // Does nothing when the delegate is unset, gone or declines title taps.
    if (auto* receiver = m_delegate.get(); receiver && receiver->answersTitleButtonDidClick())
        receiver->titleButtonDidClick(m_topicItem);
}

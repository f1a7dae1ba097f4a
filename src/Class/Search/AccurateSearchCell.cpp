/*
 * Builds and fills one search-result row, switching the same views between a person's profile and
 * an album. Each configuration stores its model, rewrites the card and asks for a poster, and the
 * image callback accepts only the URL asked for last. For a person, a fresh tab bar drives the
 * video strip through the selection callback. For an album from other sites, the site row reads
 * and writes the chosen site and the expanded flag on the album object itself, so both survive
 * when the row is reused. Subviews are created on first need, so code that touches them must check
 * for null or run after the step that creates them.
 */
#include "Class/Search/AccurateSearchCell.h"

#include "Class/Controller/Search/SearchKeywordState.h"
#include "Class/Search/ArtistVideoListView.h"
#include "Class/Search/SearchResViewController.h"
#include "Class/Search/SearchResultLogging.h"
#include "modules/DataCenter/DataCenter/DataCenter+SearchExtend.h"
#include "modules/DataCenter/DataCenter/DataCenter.h"
#include "modules/DataCenter/DataCenter/VideoAlbum/VideoInfo.h"
#include "modules/Utility/Classes/Additions/FactText.h"
#include "modules/Utility/Classes/GrowlView/GrowlView.h"
#include "platform/foundation/Services.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

using namespace platform::ui;

namespace {

constexpr const char* kAccurateImageFolder = "searchVideoimages";
const QColor kAccurateTitleColour = QColor::fromRgbF(0.22f, 0.23f, 0.24f);
const QColor kAccurateTextColour = QColor::fromRgbF(0.35f, 0.35f, 0.37f);

// The label comes back without a parent, so the caller has to add it to a view.
Label* accurateLabel(const Rect& frame, double fontSize, const QColor& colour)
{
    auto* label = new Label(frame);
    label->setFont(fonts::systemFont(fontSize));
    label->setTextColor(colour);
    label->setBackgroundColor(Qt::transparent);
    return label;
}

// Person fields arrive as variants. Anything but a real string, a number for instance, gives empty
// text instead of being converted.
QString accurateText(const QVariant& value)
{
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

// Landscape tiles for songs and news, portrait ones for the rest.
int accurateListTypeForTitle(const QString& title)
{
    // The result ends up in ArtistVideoListView::setListType, where 1 means five tiles to a page
    // and 0 means six.
    return title == QStringLiteral("音乐") || title == QStringLiteral("新闻") ? 1 : 0;
}

} // namespace

// ================================================================ site button

ThirdPartBtn::ThirdPartBtn(double x, double y) : Button(Rect(x, y, kWidth, kHeight))
{
    // Image names here mix the full-width "－" with the plain hyphen. They are different
    // characters, so copy a name rather than retype it.
    setBackgroundImage(Image::named(QStringLiteral("Search－Btn-Source－Normal.png")), ControlStateNormal);
    setBackgroundImage(Image::named(QStringLiteral("Search－Btn-Source－Selected.png")), ControlStateHighlighted);
    setTitleColor(kAccurateTextColour);
    titleLabel()->setFont(fonts::systemFont(14));
    m_imageLoader = std::make_unique<QVImageLoader>(QString::fromUtf8(kAccurateImageFolder), this, true, false);
}

// The loader holds this button as its delegate, so that tie is cut before the outstanding loads
// are cancelled. The loader itself is destroyed only after this body has run.
ThirdPartBtn::~ThirdPartBtn()
{
    m_imageLoader->setDelegate(nullptr);
    m_imageLoader->cancelAllRequest();
}

void ThirdPartBtn::loadViewWithVideoSource(const SearchVideoSourcePtr& source)
{
    // Stored before the load starts, because the image callback compares the arriving URL with
    // this source. A null source is stored too, and selectedVideoSource then ignores a tap on the
    // button.
    m_videoSource = source;
    if (!source)
        return;
    // The name stands in for the logo until it arrives (or when it cannot).
    setTitle(source->nameCN);
    if (!source->imageURL.isEmpty())
        m_imageLoader->loadImageWithURL(source->imageURL, this);
}

// Changes only the image of the normal state. The pressed image stays the selected one set in the
// constructor, so a press looks the same on a chosen and an unchosen button.
void ThirdPartBtn::selected(bool isSelected)
{
    m_shownSelected = isSelected;
    setBackgroundImage(Image::named(isSelected ? QStringLiteral("Search－Btn-Source－Selected.png")
                                               : QStringLiteral("Search－Btn-Source－Normal.png")),
                       ControlStateNormal);
}

void ThirdPartBtn::imageLoaderDidLoadImage(QVImageLoader&, const QImage& image, const QString& url)
{
    // Drops a picture that belongs to an earlier source, and a failed one, so the site's name
    // stays as the title.
    if (!m_videoSource || url != m_videoSource->imageURL || image.isNull())
        return;
    // The icon view is made at the first logo and reused for later ones. Its centre (42, 17) is
    // the middle of the 84 by 34 button, and it takes no touches so that they reach the button.
    if (!m_iconView) {
        auto* icon = new ImageView(Rect(0, 0, 70, 22));
        icon->setUserInteractionEnabled(false);
        icon->setCenter(Point(42, 17));
        addSubview(icon);
        m_iconView = icon;
    }
    m_iconView->setImage(Image(image));
    setTitle(QString());
}

// ================================================================ site row

ThirdPartView::ThirdPartView(const Rect& frame) : View(frame)
{
    setBackgroundColor(Qt::transparent);
    Label* caption = accurateLabel(Rect(0, 10, 90, 20), 18, kAccurateTextColour);
    caption->setText(QStringLiteral("播放来源："));
    // The tag is what spares the caption in removeAllSeachVideoSourceBtn; any other child of this
    // row is deleted there.
    caption->setTag(kCaptionTag);
    addSubview(caption);
}

ThirdPartView::~ThirdPartView()
{
    // Zero stands for no request sent so far.
    if (m_got3rdPartPlayInfoRequestID != 0)
        DataCenter::sharedCenter().cancelDataRequestWithRequestID(m_got3rdPartPlayInfoRequestID);
}

// Finds the buttons by type among the subviews, so there is no second list to keep in step. The
// caption and the "more" button are not of this type and are left out.
std::vector<ThirdPartBtn*> ThirdPartView::sourceButtons() const
{
    std::vector<ThirdPartBtn*> buttons;
    for (View* v : subviews())
        if (auto* button = dynamic_cast<ThirdPartBtn*>(v))
            buttons.push_back(button);
    return buttons;
}

void ThirdPartView::removeAllSeachVideoSourceBtn()
{
    // Walks a copy, since deleting a child changes the view's own list of subviews.
    const std::vector<View*> children = subviews();
    for (View* v : children)
        if (v->tag() != kCaptionTag)
            v->removeAndDelete();
    m_moreButton = nullptr;
}

ThirdPartBtn* ThirdPartView::addSourceButton(const SearchVideoSourcePtr& source, int index)
{
    // Buttons are 84 wide and placed 92 apart, which leaves a gap of 8. Index 0 covers 90 to 174,
    // and index 5, the last one allowed, covers 550 to 634.
    auto* button = new ThirdPartBtn(90 + 92 * index, 6);
    button->loadViewWithVideoSource(source);
    button->addTarget(this, &ThirdPartView::selectedVideoSource, ControlEventTouchUpInside);
    addSubview(button);
    return button;
}

// Rebuilds the row from nothing. A missing album or an empty source list leaves just the caption.
// Otherwise the row is either collapsed to one site and "more", or expanded through
// loadSeachVideoSources.
void ThirdPartView::updateVideoAlbumSearch(const std::shared_ptr<SearchVideoAlbum>& album)
{
    m_album = album;
    removeAllSeachVideoSourceBtn();
    if (!album || !album->searchVideoSources || album->searchVideoSources->isEmpty())
        return;
    const auto& sources = *album->searchVideoSources;
    // A single site has nothing to hide behind "more". The flag lives on the album, so a list the
    // user has expanded stays expanded when the album is shown again.
    if (sources.size() == 1 || album->isLoadMoreVideoSource()) {
        loadSeachVideoSources();
        return;
    }
    // The chosen site (the first until the user picks one) and "more".
    SearchVideoSourcePtr shown = album->selectedVideoSource();
    if (!shown)
        shown = sources.first();
    addSourceButton(shown, 0)->selected(true);
    loadSeachVideoSourceMoreBtn();
}

void ThirdPartView::loadSeachVideoSourceMoreBtn()
{
    auto* more = new Button(Rect(184, 6, 80, 30));
    more->setBackgroundImage(Image::named(QStringLiteral("Search-ThirdPartView-More-Btn.png")));
    more->setTitleColor(kAccurateTitleColour);
    more->addTarget(this, &ThirdPartView::loadSeachVideoSources, ControlEventTouchUpInside);
    addSubview(more);
    m_moreButton = more;
}

// Runs both as the action of the "more" button and directly from updateVideoAlbumSearch. It marks
// the album as expanded, then replaces the present buttons with those of the first kMaxSources
// sites.
void ThirdPartView::loadSeachVideoSources()
{
    if (!m_album || !m_album->searchVideoSources)
        return;
    m_album->setIsLoadMoreVideoSource(true);
    removeAllSeachVideoSourceBtn();
    const auto& sources = *m_album->searchVideoSources;
    const int chosen = m_album->selectedVideoSourceID();
    // The chosen site shows selected, so that the row matches what plays.
    for (int i = 0; i < std::min<int>(kMaxSources, int(sources.size())); ++i)
        addSourceButton(sources.at(i), i)->selected(sources.at(i) && sources.at(i)->sourceID == chosen);
    SearchResultLogging::logAlbumAction(21005, {}, m_album, QString(), QString::number(chosen));
}

// Records the choice on the album, asks for the play address of the site's first video, logs the
// choice and moves the selected look. A site without videos skips the request, the message and the
// logging, yet still becomes the chosen one.
void ThirdPartView::selectedVideoSource(ThirdPartBtn* button)
{
    if (!button || !m_album || !button->videoSource())
        return;
    const SearchVideoSourcePtr source = button->videoSource();
    m_album->setSelectedVideoSourceID(source->sourceID);
    const auto videos = source->searchVideoItems;
    if (videos && !videos->isEmpty() && videos->first()) {
        const auto video = videos->first();
        const QString vid = QString::number(video->vid);
        auto& dc = DataCenter::sharedCenter();
        // An earlier request is cancelled before its ID is overwritten, because the destructor can
        // cancel only the ID held here.
        if (m_got3rdPartPlayInfoRequestID != 0)
            dc.cancelDataRequestWithRequestID(m_got3rdPartPlayInfoRequestID);
        m_got3rdPartPlayInfoRequestID = SearchExtend::request3rdPartVideoPlayInfoByVideoId(dc, vid);
        // Of no page: it names the site whose web page opens over the results.
        GrowlView::showMessage(QStringLiteral("以下视频由%1提供").arg(source->nameCN), QString(), nullptr, Point(0, 0),
                               2.0, true);
        SearchResultLogging::logChosenResult({.order = QStringLiteral("1"),
                                              .key = platform::service<SearchKeywordState>()->keyWord().trimmed(),
                                              .domain = source->nameEN,
                                              .rID = SearchResultLogging::aidText(m_album),
                                              .urlID = m_album->isFromQUMA() ? QString() : vid});
        SearchResultLogging::logAlbumAction(21006, {}, m_album, vid, QString::number(source->sourceID));
        SearchResultLogging::logAlbumAction(21007, {{QStringLiteral("playstyle"), QStringLiteral("1")}}, m_album, vid);
    }
    // All buttons are cleared before the tapped one is set, so exactly one ends up selected
    // without the old choice having to be known.
    for (ThirdPartBtn* b : sourceButtons())
        b->selected(false);
    button->selected(true);
}

// ================================================================ row

AccurateSearchCell::AccurateSearchCell(const QString& reuseIdentifier)
    : TableViewCell(TableViewCellStyle::Default, reuseIdentifier)
{
    setSelectionStyle(TableViewCellSelectionStyle::None);
    setBackgroundColor(Qt::transparent);
    m_imageLoader = std::make_unique<QVImageLoader>(QString::fromUtf8(kAccurateImageFolder),
                                                    static_cast<QVImageLoaderDelegate*>(this), true, false);
    loadView();
    // The callback captures a bare pointer to this row, so it tests the guard reference before
    // calling in.
    const platform::GuardRef guard = static_cast<QVImageLoaderDelegate*>(this)->guard().ref();
    m_defaultIndexObserver = platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromUtf8(kNotificationSegmentCyrlSetDefaultIndex), nullptr, [this, guard](const platform::Notification&) {
            if (guard)
                segmentCyrlSetDefaultIndex();
        });
}

AccurateSearchCell::~AccurateSearchCell()
{
    // The observer goes first, so that no notification arrives while the rest is being taken down.
    m_defaultIndexObserver.reset();
    m_imageLoader->setDelegate(nullptr);
    m_imageLoader->cancelAllRequest();
}

void AccurateSearchCell::loadView()
{
    m_bgImageView = new ImageView(Rect(20, 0, 986, 200));
    m_bgImageView->setUserInteractionEnabled(true);
    contentView()->addSubview(m_bgImageView);
    const Rect poster(13, 15, 122, 166);
    // The shadow is 7 wider than the 122 by 166 poster, 3.5 on each side, and 8 taller, with 3
    // above and 5 below. Shadow, poster and border are added in that order, so each lies over the
    // one before.
    m_vBgImageView = new ImageView(Rect(poster.x() - 3.5, poster.y() - 3, 129, 174));
    m_vBgImageView->setImage(Image::named(QStringLiteral("Default-PostShadowVertical.png")));
    m_videoImageView = new ImageView(poster);
    m_videoImageView->setImage(Image::named(QStringLiteral("Default-PostVertical.png")));
    m_boundsImageView = new ImageView(poster);
    m_boundsImageView->setImage(Image::named(QStringLiteral("posterBounds_Vertical.png")));
    m_bgImageView->addSubview(m_vBgImageView);
    m_bgImageView->addSubview(m_videoImageView);
    m_bgImageView->addSubview(m_boundsImageView);
    m_titleLabel = accurateLabel(Rect(153, 18, 700, 20), 20, kAccurateTitleColour);
    m_directorLabel = accurateLabel(Rect(153, 50, 256, 20), 17, kAccurateTextColour);
    m_actorLabel = accurateLabel(Rect(427, 50, 456, 20), 17, kAccurateTextColour);
    m_tipLabel = accurateLabel(Rect(153, 78, 256, 20), 17, kAccurateTextColour);
    m_descripLabel = accurateLabel(Rect(153, 106, 750, 42), 16, kAccurateTextColour);
    m_descripLabel->setNumberOfLines(10);
    for (Label* label : {m_titleLabel, m_directorLabel, m_actorLabel, m_tipLabel, m_descripLabel})
        m_bgImageView->addSubview(label);
    // Gives the card its first background, so it has to come after m_bgImageView exists.
    setHighlighted(false);
}

QString AccurateSearchCell::titlePrefixForCid(int cid)
{
    switch (cid) {
    case 1: return QStringLiteral("[电影]");
    case 2: return QStringLiteral("[电视剧]");
    case 6: return QStringLiteral("[原创]");
    case 7: return QStringLiteral("[综艺]");
    case 8: return QStringLiteral("[纪录片]");
    case 9:
    case 13:
    case 25:
    case 33:
    case 1300: return QStringLiteral("[新闻]");
    case 14: return QStringLiteral("[片花]");
    case 15: return QStringLiteral("[MTV]");
    case 16: return QStringLiteral("[动漫]");
    case 24: return QStringLiteral("[音乐]");
    default: return QString();
    }
}

// Types other than OwnAlbum and OutsideAlbum fill nothing. Dropping the person here also makes
// didSelectQualityWithIndex do nothing while the row shows an album.
void AccurateSearchCell::updataWithVideoAlbum(const VideoAlbumPtr& album, int type)
{
    m_cellType = type;
    if (!album)
        return;
    if (type != OwnAlbum && type != OutsideAlbum)
        return;
    m_videoAlbum = album;
    m_artistItem.reset();
    // Has to run before the lines below, because it creates m_thirdPartView when the row shows its
    // first album.
    updataAccurateSearchCell();
    if (type == OutsideAlbum) {
        m_thirdPartView->setHidden(false);
        // An album that is not a SearchVideoAlbum turns into null in the cast, and the site row
        // then shows only its caption.
        m_thirdPartView->updateVideoAlbumSearch(std::dynamic_pointer_cast<SearchVideoAlbum>(album));
    } else {
        m_thirdPartView->setHidden(true);
    }
    // The background depends on m_cellType, so a row that showed a person before needs its card
    // image set again.
    setHighlighted(false);
}

void AccurateSearchCell::updataWithArtistItem(const ArtistItemPtr& artist)
{
    m_cellType = Artist;
    if (!artist)
        return;
    // Comes before the tabs are built: the keys of videosMap() become the tab titles, and
    // accurateListTypeForTitle compares those with Chinese words.
    artist->changeAllKeysToChinese();
    m_artistItem = artist;
    m_videoAlbum.reset();
    updataArtistSearchCell();
    // The site row does not exist yet if this row has never shown an album.
    if (m_thirdPartView)
        m_thirdPartView->setHidden(true);
    setHighlighted(false);
}

void AccurateSearchCell::setCardHeight(double height)
{
    const Rect f = m_bgImageView->frame();
    m_bgImageView->setFrame(Rect(f.x(), f.y(), 986, height));
}

// The placeholder goes up at once, so the previous poster does not linger. m_posterUrl is set
// before loading because the callback checks against it; an empty URL also makes late pictures of
// the previous content fail that check.
void AccurateSearchCell::loadPoster(const QString& url)
{
    m_videoImageView->setImage(Image::named(QStringLiteral("Default-PostVertical.png")));
    m_posterUrl = url;
    if (!url.isEmpty())
        m_imageLoader->loadImageWithURL(url, static_cast<QVImageLoaderDelegate*>(this));
}

void AccurateSearchCell::loadTitleName(const QString& prefix, const QString& title)
{
    // A single arg call fills both places in one pass, so a mark such as %1 inside a title stays
    // as it is.
    m_titleLabel->setText(QStringLiteral("%1 %2").arg(prefix, title));
}

// Albums without albumInfo are allowed: each text then falls back to an empty string and the
// poster to the placeholder.
void AccurateSearchCell::updataAccurateSearchCell()
{
    const auto info = m_videoAlbum->albumInfo;
    setCardHeight(200);
    loadPoster(info ? info->bigVerImageUrl : QString());
    const int cid = m_videoAlbum->cid();
    loadTitleName(titlePrefixForCid(cid), info ? info->videoTitle : QString());
    // Categories 7 and 8 name a host instead of a director. Category 7 also leaves the actor line
    // empty, so 7 shows the host alone, 8 host and actors, and 1 director and actors.
    const bool hosted = cid == 7 || cid == 8;
    m_directorLabel->setText(FactText::labelled(hosted ? QStringLiteral("主持人：") : QStringLiteral("导演："),
                                          info ? info->director : QString()));
    // A reused row shows nothing of the album it showed before on the
    // lines this album does not fill.
    m_actorLabel->setText(cid != 7 ? FactText::labelled(QStringLiteral("主演："), info ? info->mainActor : QString())
                                   : QString());
    const QString tip = info ? info->tip() : QString();
    m_tipLabel->setText(FactText::labelled(QString(), tip));
    m_descripLabel->setText(info ? info->albumDescription : QString());
    if (!m_thirdPartView) {
        // Starts at 148, where the description ends (106 + 42), and ends at 193, inside the
        // 200-high card.
        auto* row = new ThirdPartView(Rect(153, 148, 750, 45));
        row->setHidden(true);
        m_bgImageView->addSubview(row);
        m_thirdPartView = row;
    } else {
        m_thirdPartView->removeAllSeachVideoSourceBtn();
    }
    // The person's views are only hidden: the strip is used again for the next person, while the
    // tab bar is replaced then.
    if (m_segmentCtrView)
        m_segmentCtrView->setHidden(true);
    if (m_artistVideoListView)
        m_artistVideoListView->setHidden(true);
}

void AccurateSearchCell::updataArtistSearchCell()
{
    const ArtistItem& artist = *m_artistItem;
    // The extra 40 over an album's card hold the tab bar, placed at 200 with a height of 40. The
    // video strip begins at 240, right below the card.
    setCardHeight(240);
    loadPoster(accurateText(artist.photoUrl));
    m_titleLabel->setText(QStringLiteral("[明星] %1").arg(accurateText(artist.name)));
    m_directorLabel->setText(FactText::labelled(QStringLiteral("职业："), accurateText(artist.profession)));
    m_actorLabel->setText(FactText::labelled(QStringLiteral("国籍："), accurateText(artist.nationality)));
    m_tipLabel->setText(FactText::labelled(QStringLiteral("生日："), accurateText(artist.birthDay)));
    m_descripLabel->setText(accurateText(artist.introduction));

    if (!m_artistVideoListView) {
        auto* list = new ArtistVideoListView(Rect(20, 240, 986, 240));
        contentView()->insertSubviewBelow(list, m_bgImageView);
        m_artistVideoListView = list;
    }
    m_artistVideoListView->setHidden(false);

    // A new tab bar of this person's categories; choosing its tab fills
    // the strip with that category, so the strip always matches the tab.
    if (m_segmentCtrView)
        m_segmentCtrView->removeAndDelete();
    const QStringList titles = artist.videosMap().keys();
    auto* bar = new MidPageDownloadQualitySelectionView(Rect(12, 200, 520, 40));
    bar->createDownloadQualityBarWithQualityData(titles);
    bar->setDownloadQualityDelegate(this);
    m_bgImageView->addSubview(bar);
    // The member, the delegate and the strip must all be in place before selectIndex below,
    // because didSelectQualityWithIndex reads them and returns early if the bar or the strip is
    // missing.
    m_segmentCtrView = bar;
    // Without categories there is no tab to trigger a refill, so the strip is emptied by hand. The
    // list passed is empty but present; an absent one would keep the previous videos.
    if (titles.isEmpty())
        m_artistVideoListView->updateWithVideoList(VideoAlbumList(), 0);
    else
        bar->selectIndex(m_tabIndex < titles.size() ? m_tabIndex : 0);
}

// Remembers the tab for the next person's row, then uses the tab's title as the key into
// videosMap(). The title also decides the tile shape, so "音乐" gives landscape tiles.
void AccurateSearchCell::didSelectQualityWithIndex(int index)
{
    if (!m_segmentCtrView || !m_artistItem || !m_artistVideoListView)
        return;
    m_tabIndex = index;
    const QString title = m_segmentCtrView->getCurrentTitle();
    m_artistVideoListView->updateWithVideoList(m_artistItem->videosMap().value(title), accurateListTypeForTitle(title));
}

void AccurateSearchCell::segmentCyrlSetDefaultIndex()
{
    // Reset even when there is no tab bar, so that the next person's row opens on its first tab.
    m_tabIndex = 0;
    if (m_segmentCtrView)
        m_segmentCtrView->setCurrentIndex(0);
}

// A person's card looks the same highlighted or not; only album cards change. The configuration
// methods also call this to set the background after the row type changes.
void AccurateSearchCell::setHighlighted(bool highlighted, bool)
{
    // The card is the highlight; the base cell's own is not used.
    QString name;
    if (m_cellType == Artist)
        name = QStringLiteral("Search－ArtistInfo－Bg.png");
    else
        name = highlighted ? QStringLiteral("Search-VideoInfo-SelectedBg.png") : QStringLiteral("Search－VideoInfo－Bg.png");
    // The card is 200 or 240 high depending on its content, so the image has to stretch.
    m_bgImageView->setImage(Image::named(name).stretchable(30, 30));
}

void AccurateSearchCell::imageLoaderDidLoadImage(QVImageLoader&, const QImage& image, const QString& url)
{
    // A reused row drops the late picture of what it showed before.
    if (url != m_posterUrl || image.isNull())
        return;
    m_videoImageView->setImage(Image(image));
}

/*
 * Builds and drives two small pages. The first creates its subviews on load and fills them on each
 * appearance from the record set beforehand, so a new record shows only at the next appearance.
 * Its back button and the auto-flip notification both end in back(), which brackets the flip with
 * notifications about user interaction and then drops the host and the record. The second page
 * shows a list of issues in a table and remembers the current one by id rather than by row. It
 * therefore searches the list whenever it has to highlight or unmark that issue.
 */
#include "Class/Controller/viewController/InfoPageViewController.h"

#include "Class/View/CustomView/StarView.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextView.h"

using namespace platform::ui;

namespace {
// Gives "{{x, y}, {width, height}}"; Rect(30, 24, 420, 30) becomes "{{30, 24}, {420, 30}}".
QString infoPageRectText(const Rect& r)
{
    return QStringLiteral("{{%1, %2}, {%3, %4}}").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}
} // namespace

// ------------------------------------------------------------ InfoPageViewController

InfoPageViewController::InfoPageViewController() = default;

InfoPageViewController::~InfoPageViewController() = default;

// Lays out fixed frames without any content; viewWillAppear fills them in. The title's underline
// is not made here, because its width depends on the title.
void InfoPageViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    View* root = view();
    root->setBackgroundColor(Qt::white);
    m_titleLabel = new Label(Rect(30, 24, 420, 30));
    m_titleLabel->setFont(fonts::boldSystemFont(22));
    m_titleLabel->setBackgroundColor(Qt::transparent);
    root->addSubview(m_titleLabel);
    m_grayLine = new ImageView(Rect(30, 60, 420, 2));
    m_grayLine->setBackgroundColor(QColor(210, 210, 210));
    root->addSubview(m_grayLine);
    m_starView = new StarView(Rect(30, 72, 130, 24));
    root->addSubview(m_starView);
    m_descriptionTextView = new TextView(Rect(30, 108, 420, 300));
    m_descriptionTextView->setEditable(false);
    m_descriptionTextView->setTextColor(QColor(133, 133, 133));
    root->addSubview(m_descriptionTextView);
    m_playBtn = new Button(Rect(30, 420, 120, 40), ButtonType::Custom);
    m_playBtn->setTitle(QStringLiteral("播放"));
    m_playBtn->setTitleColor(Qt::white);
    m_playBtn->setTitleColor(QColor(145, 148, 157), ControlStateHighlighted);
    m_playBtn->setBackgroundColor(QColor(214, 52, 52));
    m_playBtn->setExclusiveTouch(true);
    m_playBtn->addTarget(this, &InfoPageViewController::play, ControlEventTouchUpInside);
    root->addSubview(m_playBtn);
    m_backBtn = new Button(Rect(330, 420, 120, 40), ButtonType::Custom);
    m_backBtn->setTitle(QStringLiteral("返回"));
    m_backBtn->setTitleColor(QColor(90, 91, 95));
    m_backBtn->setExclusiveTouch(true);
    m_backBtn->addTarget(this, &InfoPageViewController::back, ControlEventTouchUpInside);
    root->addSubview(m_backBtn);
    // The host's cover flow asks for the flip back itself.
    QPointer<InfoPageViewController> self(this);
    // The token stays in a member so that viewDidUnload can let the registration go. The callback
    // holds the page weakly and does nothing once the page is deleted.
    m_autoBack = platform::NotificationCenter::defaultCenter().addObserver(
        kAutoFlipBackNotification, nullptr, [self](const platform::Notification&) {
            if (self)
                self->back();
        });
}

void InfoPageViewController::viewDidUnload()
{
    // Overwriting the token ends the registration; the next viewDidLoad makes a new one.
    m_autoBack = platform::ObserverToken();
    // These are plain pointers into the view tree, so they must not outlive the view. A null
    // m_underline also makes viewWillAppear create the underline again, and a null m_starView is
    // what back() tests for.
    m_titleLabel = nullptr;
    m_grayLine = nullptr;
    m_underline = nullptr;
    m_descriptionTextView = nullptr;
    m_starView = nullptr;
    m_playBtn = nullptr;
    m_backBtn = nullptr;
    ViewController::viewDidUnload();
}

void InfoPageViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    const BasicVideoPtr video = m_basicVideo;
    // Without a record the page shows empty texts and a score of 0.
    m_titleLabel->setText(video ? video->getVideoTitle() : QString());
    m_descriptionTextView->setText(video ? video->getVideoDescription() : QString());
    // The text view is reused, so a scroll position left from an earlier description is put back
    // to the top.
    m_descriptionTextView->setContentOffset(Point(0, 0));
    m_starView->setScore(video ? video->getVideoScore() : 0, Image::named(QStringLiteral("star_highlight.png")));
    if (!m_underline) {
        m_underline = new ImageView(Rect());
        m_underline->setImage(Image::named(QStringLiteral("orange_line.png")));
        view()->addSubview(m_underline);
    }
    const Rect line = m_grayLine->frame();
    // The title is measured within the gray line's width of 420 and a height of 9999, which leaves
    // room for wrapping. A title measuring 200 gets an underline 206 wide, laid over the left end
    // of the gray line.
    const double titleWidth = textSize(m_titleLabel->text(), m_titleLabel->font(), Size(line.width(), 9999)).width;
    m_underline->setFrame(Rect(line.x(), line.y(), titleWidth + 6, line.height()));
}

void InfoPageViewController::play()
{
    if (m_basicVideo)
        m_basicVideo->play();
}

// Works without a container too: the closing step then runs at once instead of after the flip.
void InfoPageViewController::back()
{
    // view() would load a page that was never shown, so isViewLoaded() is asked first.
    View* page = isViewLoaded() ? view() : nullptr;
    View* container = page ? page->superview() : nullptr;
    // The cast gives null for a missing container as well as for one that doesn't take the state.
    if (auto* state = dynamic_cast<InfoPageContainer*>(container))
        state->setState(1);
    if (m_starView)
        m_starView->resetStarImgs();
    auto& center = platform::NotificationCenter::defaultCenter();
    // Posted before the flip starts; finish posts the two notifications that follow it.
    center.post(kIgnoreUserInteractionNotification);
    // Read into a local now, because finish clears m_host and, without a container, runs before
    // the page indicator is fetched below.
    InfoPageHost* host = m_host.get();
    View* cover = host ? host->selectedCoverView() : nullptr;
    QPointer<ImageView> mask;
    if (cover && cover->superview()) {
        // The mask shares the cover's superview, so the cover's frame can be used as it is. It
        // lies just under the cover until finish deletes it.
        mask = new ImageView(cover->frame());
        mask->setImage(Image::named(QStringLiteral("flip_mask.png")));
        cover->superview()->insertSubviewBelow(mask, cover);
    }
    // The flip takes 0.8 s, and the page or its view may be deleted meanwhile, so the callbacks
    // hold both weakly.
    QPointer<InfoPageViewController> self(this);
    QPointer<View> shown(page);
    // The flag is ignored, so an interrupted flip also removes the mask and posts both
    // notifications. They are posted even if the page itself is gone.
    const auto finish = [self, mask](bool) {
        if (mask)
            mask->removeAndDelete();
        auto& notes = platform::NotificationCenter::defaultCenter();
        notes.post(kRecoverUserInteractionNotification);
        notes.post(kReceiveUserInteractionNotification);
        if (self) {
            // Both must be set again before the page is next shown; play() does nothing without a
            // record.
            self->m_host = nullptr;
            self->m_basicVideo = nullptr;
        }
    };
    if (container)
        View::transitionWithView(container, 0.8, ViewTransition::FlipFromRight, [shown] {
            if (shown)
                shown->removeFromSuperview();
        }, finish);
    else
        finish(true);
    // Fades in alongside the flip, over the same 0.8 s.
    if (View* dots = host ? host->pageControl() : nullptr) {
        QPointer<View> indicator(dots);
        View::animate(0.8, [indicator] {
            if (indicator)
                indicator->setAlpha(1);
        });
    }
}

// ------------------------------------------------------------ PeriodicalViewController

PeriodicalViewController::PeriodicalViewController() = default;

PeriodicalViewController::~PeriodicalViewController()
{
    // The table calls back into this object, so it is detached before the object goes. The weak
    // pointer is null if the table went first.
    if (m_tableView) {
        m_tableView->setDataSource(nullptr);
        m_tableView->setDelegate(nullptr);
    }
}

void PeriodicalViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    auto* table = new TableView(view()->bounds(), TableViewStyle::Plain);
    table->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    table->setDataSource(this, this);
    table->setDelegate(this, this);
    view()->addSubview(table);
    // Set before selectCurrentRow(), which returns early without a table.
    m_tableView = table;
    table->reloadData();
    selectCurrentRow();
}

void PeriodicalViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    selectCurrentRow();
}

// Highlights the first issue whose id matches, scrolled to the middle. Null entries are skipped,
// and with no match the table's selection stays as it was.
void PeriodicalViewController::selectCurrentRow()
{
    if (!m_tableView)
        return;
    for (int i = 0; i < m_periodicalItems.size(); ++i)
        if (m_periodicalItems.at(i) && m_periodicalItems.at(i)->periodicalId == m_currentPeridicalID) {
            m_tableView->selectRowAtIndexPath(IndexPath{0, i}, true, TableViewScrollPosition::Middle);
            return;
        }
}

int PeriodicalViewController::numberOfRowsInSection(TableView*, int)
{
    return int(m_periodicalItems.size());
}

TableViewCell* PeriodicalViewController::cellForRowAtIndexPath(TableView* table, const IndexPath& path)
{
    const QString identifier = QStringLiteral("Cell");
    TableViewCell* cell = table->dequeueReusableCellWithIdentifier(identifier);
    if (!cell)
        cell = new TableViewCell(TableViewCellStyle::Default, identifier);
    // A row past the end of the list, or a null entry, gives a blank cell.
    const PeriodicalItemPtr item = path.row < m_periodicalItems.size() ? m_periodicalItems.at(path.row) : nullptr;
    Label* text = cell->textLabel();
    text->setFont(fonts::fontWithName(QStringLiteral("Arial"), 17));
    text->setText(item ? item->periodicalTitle : QString());
    // Both colours are set explicitly because a reused cell may still be gray from a read issue.
    text->setTextColor(item && item->hasRead ? Qt::gray : Qt::black);
    return cell;
}

void PeriodicalViewController::didSelectRowAtIndexPath(TableView* table, const IndexPath& path)
{
    if (path.row < 0 || path.row >= m_periodicalItems.size())
        return;
    // Runs while the old id is still stored. With the current issue in row 2 and a tap on row 5,
    // row 2 is deselected; a tap on row 2 itself leaves it selected.
    for (int i = 0; i < m_periodicalItems.size(); ++i)
        if (m_periodicalItems.at(i) && m_periodicalItems.at(i)->periodicalId == m_currentPeridicalID && i != path.row)
            table->deselectRowAtIndexPath(IndexPath{0, i}, true);
    const PeriodicalItemPtr chosen = m_periodicalItems.at(path.row);
    // A null entry sets the id to 0, and the delegate is then called with null.
    m_currentPeridicalID = chosen ? chosen->periodicalId : 0;
    if (PeriodicalViewControllerDelegate* receiver = m_delegate.get())
        receiver->didSelectPeriodicalItems(chosen);
}

void PeriodicalViewController::presentPopover(ScrollView* content)
{
    // Called only for its effect: it loads the view, and with it the table measured below.
    view();
    if (m_tableView)
        m_tableView->layoutIfNeeded();
    const double width = content ? content->contentSize().width : 0;
    const double tableHeight = m_tableView ? m_tableView->contentSize().height : 0;
    // Rows are 60 high, so five rows ask for 300 plus the navigation bar, while eight rows (480)
    // already exceed the limit of 471.
    const double height = std::min(kMaxPopoverHeight, tableHeight + NavigationBar::kHeight);
    const QString size = QStringLiteral("{%1, %2}").arg(width).arg(height);
    if (m_present)
        m_present({{QStringLiteral("popoverFromRect"), infoPageRectText(m_popoverFromRect)},
                   {QStringLiteral("popoverContentSize"), size}});
}

/*
 * Runs the search page: a header bar with the field, panels of hot and past keywords, a popover of
 * suggested words and a results page. Typing goes through the field's delegate calls to
 * SearchAssociationWords, whose words come back to showAssociationWords. A tapped keyword, a
 * chosen suggestion and the return key all meet in searchKeywordsViewSelectedKeyword, and from
 * there searchGo closes the popover and shows the results. The panels and the results page are
 * made once and then hidden or shown, until clearData takes the page apart.
 */
#include "Class/Controller/Search/SearchInputViewController.h"

#include "Class/Controller/Search/AssociationWordsTableViewController.h"
#include "Class/Controller/Search/SearchAssociationWords.h"
#include "Class/Controller/Search/SearchKeywordState.h"
#include "Class/Controller/Search/SearchKeywordsView.h"
#include "Class/Controller/Search/SearchResultsOpening.h"
#include "Class/Controller/viewController/STTabBarController.h"
#include "Class/Controller/viewController/VideoPlayBaseController.h"
#include "Class/View/CustomView/CustomTextField.h"
#include "modules/LogCenter/LogCenter+Browsing.h"
#include "modules/LogCenter/LogItem/SearchLogItem.h"
#include "platform/foundation/Services.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"

using namespace platform::ui;

namespace {
const Rect kSearchInputHotWordsFrame(60, 80, 460, 200);
const Rect kSearchInputHistoryFrame(580, 80, 460, 200);
} // namespace

SearchInputViewController::SearchInputViewController() = default;

SearchInputViewController::~SearchInputViewController()
{
    // The overlay calls clearData before it lets this page go, so this can be a second run; each
    // step tests or resets its pointer and finds nothing left.
    clearData();
}

void SearchInputViewController::setDelegate(VideoPlayBaseController* page)
{
    m_delegate = page;
}

TextField* SearchInputViewController::searchField() const
{
    return m_headerBar ? m_headerBar->searchField() : nullptr;
}

SearchKeywordsView* SearchInputViewController::hotwordsView() const
{
    return m_hotwordsView.data();
}

SearchKeywordsView* SearchInputViewController::historywordsView() const
{
    return m_historywordsView.data();
}

AssociationWordsTableViewController* SearchInputViewController::associationWordsTVC() const
{
    return m_associationWordsTVC.data();
}

bool SearchInputViewController::clearButtonShown() const
{
    return m_headerBar && m_headerBar->searchField() && m_headerBar->searchField()->deleteButtonShown();
}

void SearchInputViewController::loadView()
{
    // The container fills the overlay; the dimming layer below shows through.
    auto* container = new View(Rect(0, 0, 1024, 690));
    container->setBackgroundColor(Qt::transparent);
    m_containerView = container;
    setView(container);
}

void SearchInputViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    // The header bar must exist before the panels are shown, because showing them puts the
    // keyboard on its field.
    loadInputView();
    showKeywordsView(true, true);
    const platform::GuardRef alive = guard().ref();
    m_closeKeyboardObserver = platform::NotificationCenter::defaultCenter().addObserver(
        kNSNotificationCloseKeybord, nullptr, [this, alive](const platform::Notification&) {
            if (alive)
                closeKeyboard();
        });
}

void SearchInputViewController::loadInputView()
{
    addHeaderBar();
    if (!m_associationWordsTVC) {
        auto* list = new AssociationWordsTableViewController();
        list->setParent(this);
        list->setTableDelegate(this, this);
        m_associationWordsTVC = list;
    }
    if (!m_associationWords) {
        // Both handlers capture this without a guard: the object belongs to this page and is reset
        // in clearData, so it does not outlive the page.
        m_associationWords = std::make_unique<SearchAssociationWords>([this] {
            TextField* field = searchField();
            return field ? field->text() : QString();
        });
        m_associationWords->setWordsHandler([this](const QStringList& words) { showAssociationWords(words); });
    }
}

void SearchInputViewController::addHeaderBar()
{
    if (m_headerBar)
        return;
    auto* bar = new _QVHeaderBar(QStringLiteral("搜索"), Image(), 4);
    bar->setDelegate(this);
    if (TextField* field = bar->searchField())
        field->setDelegate(this, this);
    m_headerBar = bar;
    m_containerView->addSubview(bar);
}

void SearchInputViewController::addClearHistoryBtn()
{
    auto* clear = new Button(Rect(340, 0, 27, 28), ButtonType::Custom);
    clear->setImage(Image::named(QStringLiteral("Search-Delete.png")));
    // Held weakly, so a tap after the panel is gone does nothing.
    QPointer<SearchKeywordsView> history = m_historywordsView;
    clear->addTarget(
        this,
        [history](Control*, const Event*) {
            if (history)
                history->clearSearchHistory();
        },
        ControlEventTouchUpInside);
    // On the panel's header, beside its title: the table keeps its header
    // above its other subviews, which would take the button's taps.
    View* header = m_historywordsView->tableHeaderView();
    (header ? header : static_cast<View*>(m_historywordsView.data()))->addSubview(clear);
    m_historywordsView->setClearButton(clear);
}

// Hiding never builds the panels, and showing builds each one once. The field gets its long width
// in both cases; backButtonDidClick is what shortens it.
void SearchInputViewController::showKeywordsView(bool show, bool needsBecomeFirstResponder)
{
    if (show) {
        if (!m_hotwordsView) {
            m_hotwordsView = new SearchKeywordsView(kSearchInputHotWordsFrame, QStringLiteral("热搜词"),
                                                    SearchKeywordsView::kHotWordsState);
            m_hotwordsView->setSearchKeywordsdelegate(this);
            m_containerView->addSubview(m_hotwordsView);
        }
        if (!m_historywordsView) {
            m_historywordsView = new SearchKeywordsView(kSearchInputHistoryFrame, QStringLiteral("搜索历史"),
                                                        SearchKeywordsView::kHistoryState);
            m_historywordsView->setSearchKeywordsdelegate(this);
            m_containerView->addSubview(m_historywordsView);
            addClearHistoryBtn();
        }
        if (needsBecomeFirstResponder)
            openKeyboard();
        // Hot words that failed are asked for again each time they show.
        m_hotwordsView->model().retryHotWords();
    }
    searchBarFrameBecomeToLong(true);
    for (SearchKeywordsView* panel : {m_hotwordsView.data(), m_historywordsView.data()})
        if (panel)
            panel->setHidden(!show);
}

void SearchInputViewController::openKeyboard()
{
    if (TextField* field = searchField())
        field->becomeFirstResponder();
}

void SearchInputViewController::closeKeyboard()
{
    if (TextField* field = searchField())
        field->resignFirstResponder();
}

void SearchInputViewController::searchBarFrameBecomeToLong(bool isLong)
{
    TextField* field = searchField();
    if (!field)
        return;
    field->setSize(Size(isLong ? kLongFieldWidth : kShortFieldWidth, field->frame().height()));
}

// Both search buttons hide the results; this one also brings back the panels and the keyboard, the
// next one hides the panels too.
void SearchInputViewController::onSearchBtnClick()
{
    showKeywordsView(true, true);
    showSearchResult(false, QString());
}

void SearchInputViewController::onOthersSearchBtnClick()
{
    showKeywordsView(false, false);
    showSearchResult(false, QString());
}

// The state is stored even when the panel for it is missing. ResultsShown is more than a display
// change: it runs a whole search for the field's text, with a log entry.
void SearchInputViewController::changeKeyWordViewState(int state)
{
    m_state = state;
    if (state == KeywordPanels && m_hotwordsView)
        m_hotwordsView->reloadTableViewData();
    else if (state == HistoryPanel && m_historywordsView)
        m_historywordsView->reloadTableViewData();
    else if (state == ResultsShown)
        showSearchResult(true, searchField() ? searchField()->text() : QString());
}

void SearchInputViewController::cancelAllRequests()
{
    // This stops the request but not a running wait, which could still send another; searchGo
    // stops the wait.
    if (m_associationWords)
        m_associationWords->cancelAllRequests();
}

// ------------------------------------------------------------ typing

void SearchInputViewController::updateClearButton()
{
    CustomTextField* field = m_headerBar ? m_headerBar->searchField() : nullptr;
    if (field && m_associationWords)
        field->setDeleteButtonShown(m_associationWords->clearButtonShown());
}

bool SearchInputViewController::shouldChangeCharactersInRange(TextField* field, TextRange range,
                                                              const QString& replacement)
{
    if (!m_associationWords)
        return true;
    const bool accepted = m_associationWords->shouldChangeCharacters(field->text(), range.length, replacement);
    updateClearButton();
    return accepted;
}

void SearchInputViewController::textFieldDidEndEditing(TextField* field)
{
    if (!m_associationWords)
        return;
    m_associationWords->textFieldDidEndEditing(field->text());
    updateClearButton();
}

bool SearchInputViewController::textFieldShouldReturn(TextField* field)
{
    // Return searches through the same path as a tapped keyword, so with a blank field it does no
    // more than cancel the request.
    searchKeywordsViewSelectedKeyword(field->text());
    return true;
}

// ------------------------------------------------------------ association list

void SearchInputViewController::showAssociationWords(const QStringList& words)
{
    if (!m_associationWordsTVC)
        return;
    // The words go in first, since both the reload and the size measured below read them.
    m_associationWordsTVC->setAssociationWords(words);
    if (words.isEmpty()) {
        closeAssociationList();
        return;
    }
    TableView* table = m_associationWordsTVC->tableView();
    table->reloadData();
    // An open popover stays as it is and shows the reloaded rows; a second one is not made.
    if (m_popover)
        return;
    TextField* field = searchField();
    if (!field)
        return;
    auto* popover = new PopoverController(m_associationWordsTVC);
    popover->setParent(this);
    // Laid out first so that contentSize counts the new rows: three words take 3 * 50 = 150 points
    // for the rows alone.
    table->layoutIfNeeded();
    popover->setPopoverContentSize(table->contentSize());
    popover->setDelegate(this, this);
    m_popover = popover;
    popover->presentPopoverFromRect(field->convertRectToView(field->bounds(), view()), view(),
                                    PopoverArrowDirectionAny, true);
}

void SearchInputViewController::closeAssociationList()
{
    if (!m_popover)
        return;
    PopoverController* popover = m_popover.data();
    // Cleared before the dismissal, so if that reports back to popoverControllerDidDismissPopover
    // the pointers no longer match and deleteLater is not called twice.
    m_popover = nullptr;
    popover->dismissPopoverAnimated(false);
    popover->deleteLater();
}

void SearchInputViewController::popoverControllerDidDismissPopover(PopoverController* popover)
{
    if (popover != m_popover.data())
        return;
    m_popover = nullptr;
    // The popover is still in its own callback, so it is deleted later and not here.
    popover->deleteLater();
}

double SearchInputViewController::heightForRowAtIndexPath(TableView*, const IndexPath&)
{
    return AssociationWordsTableViewController::kRowHeight;
}

void SearchInputViewController::didSelectRowAtIndexPath(TableView*, const IndexPath& indexPath)
{
    if (!m_associationWordsTVC)
        return;
    // A copy keeps the chosen word alive while the search runs, whatever happens to the list
    // meanwhile.
    const QStringList words = m_associationWordsTVC->associationWords();
    if (indexPath.row < 0 || indexPath.row >= words.size())
        return;
    searchKeywordsViewSelectedKeyword(words.at(indexPath.row));
    // Read after the search has put the word in the field, so the log gets the word just searched.
    LogCenterSearchExtend::loggingSearchClickHotWord(searchField() ? searchField()->text() : QString());
}

// ------------------------------------------------------------ searching

void SearchInputViewController::searchKeywordsViewSelectedKeyword(const QString& keyword)
{
    cancelAllRequests();
    // Trimming serves this test alone: three spaces are ignored, while " abc " is searched with
    // its spaces.
    if (keyword.trimmed().isEmpty())
        return;
    if (TextField* field = searchField())
        field->setText(keyword);
    searchGo(keyword);
}

void SearchInputViewController::searchGo(const QString& keyword)
{
    // The popover and the wait go first; a wait left running would send a request 0.2 s after the
    // last edit, and its answer could open the list over the results.
    closeAssociationList();
    if (m_associationWords)
        m_associationWords->invalidateTimer();
    if (m_historywordsView)
        m_historywordsView->addKeywordToHistory(keyword);
    showSearchResult(true, keyword);
    showKeywordsView(false, false);
}

// Showing starts a new search each time, while hiding keeps the page for the next one. The results
// page may be missing when the service makes none; the keyword, the state and the log entry are
// handled all the same.
void SearchInputViewController::showSearchResult(bool show, const QString& keyword)
{
    if (show) {
        const auto keywordState = platform::service<SearchKeywordState>();
        keywordState->setKeyWord(keyword);
        if (m_results) {
            m_results->resetToResearch();
        } else {
            m_results = platform::service<SearchResultsOpening>()->makeSearchResultsPage();
            if (m_results) {
                m_results->setPlayingVideoController(m_delegate.data());
                // Just above the header bar means below the panels added after it, which searchGo
                // hides.
                if (View* page = m_results->view())
                    m_containerView->insertSubviewAbove(page, m_headerBar);
            }
        }
        m_state = ResultsShown;
        closeKeyboard();
        if (m_results) {
            m_results->setKeyword(keyword);
            keywordState->setKeyWord(keyword);
            m_results->loadSearchVideoList();
        }
        auto item = std::make_shared<SearchLogItem>(SearchLogItem::TypeSearch);
        item->key = keyword;
        LogCenterSearchExtend::loggingSearchEventWithLogItem(item);
    }
    if (m_results)
        if (View* page = m_results->view())
            page->setHidden(!show);
}

// ------------------------------------------------------------ closing

void SearchInputViewController::backButtonDidClick(QObject*)
{
    closeKeyboard();
    searchBarFrameBecomeToLong(false);
    static const int no = 0;
    // The 0 asks for a close without the fade. The overlay frees this page with deleteLater, so
    // this method can return before the object goes.
    platform::NotificationCenter::defaultCenter().post(kNSNotificationCloseSearchView, &no);
}

// Order matters here: the page stops listening and the popover is dismissed before the list it
// shows is deleted. Resetting m_associationWords ends both the wait and the request, so no late
// words can open the popover again.
void SearchInputViewController::clearData()
{
    m_closeKeyboardObserver.reset();
    cancelAllRequests();
    closeAssociationList();
    m_associationWords.reset();
    // The results page's view is the page's own: out of the container first.
    if (m_results) {
        if (View* page = m_results->view())
            page->removeFromSuperview();
        m_results.reset();
    }
    if (m_associationWordsTVC)
        delete m_associationWordsTVC.data();
}

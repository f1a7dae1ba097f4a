#pragma once
// The search input page inside the search overlay: a header bar with the back
// button and the search field, the hot-word and history panels, the popover
// list of association words that follows the typing (one request 0.2 s after
// the last edit), and, once a search has started, the results page (made
// through the SearchResultsOpening slot). Starting a search puts the word at
// the front of the history, hides the panels and shows the results.
// Main thread only.
#include "Class/Controller/Search/SearchKeywordsModel.h"
#include "Class/View/OtherViews/_QVHeaderBar.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/PopoverController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

#include <QPointer>

#include <memory>

class AssociationWordsTableViewController;
class SearchAssociationWords;
class SearchKeywordsView;
class SearchResultsPage;
class VideoPlayBaseController;

inline constexpr const char* kNSNotificationCloseKeybord = "kNSNotificationCloseKeybord";

class SearchInputViewController : public platform::ui::ViewController,
                                  public SearchKeywordsViewDelegate,
                                  public QVHeaderBarDelegate,
                                  public platform::ui::TextFieldDelegate,
                                  public platform::ui::TableViewDelegate,
                                  public platform::ui::PopoverControllerDelegate {
    Q_OBJECT
public:
    enum State { KeywordPanels = 0, HistoryPanel = 1, ResultsShown = 2 };
    static constexpr double kLongFieldWidth = 388;
    static constexpr double kShortFieldWidth = 480;

    SearchInputViewController();
    ~SearchInputViewController() override;

    // The page that opened the search (not owned).
    void setDelegate(VideoPlayBaseController* page);
    VideoPlayBaseController* delegate() const { return m_delegate.data(); }

    _QVHeaderBar* headerBar() const { return m_headerBar.data(); }
    platform::ui::TextField* searchField() const;
    platform::ui::View* containerView() const { return m_containerView.data(); }
    SearchKeywordsView* hotwordsView() const;
    SearchKeywordsView* historywordsView() const;
    AssociationWordsTableViewController* associationWordsTVC() const;
    platform::ui::PopoverController* associationWordsPopoverController() const { return m_popover.data(); }
    SearchAssociationWords* associationWords() const { return m_associationWords.get(); }
    SearchResultsPage* searchResViewController() const { return m_results.get(); }
    int state() const { return m_state; }
    bool clearButtonShown() const;

    void loadView() override;
    void viewDidLoad() override;

    void showKeywordsView(bool show, bool needsBecomeFirstResponder);
    void openKeyboard();
    void closeKeyboard();
    void searchBarFrameBecomeToLong(bool isLong);
    void onSearchBtnClick();
    void onOthersSearchBtnClick();
    void changeKeyWordViewState(int state);
    void cancelAllRequests();
    // Cancels the requests and the timer and releases the list, its popover
    // and the results page; the controller is freed after.
    void clearData();

    // Starts a search for the word (return key, a panel word, an association row).
    void searchKeywordsViewSelectedKeyword(const QString& keyword) override;
    void backButtonDidClick(QObject* sender) override;

    bool shouldChangeCharactersInRange(platform::ui::TextField* field, platform::ui::TextRange range,
                                       const QString& replacement) override;
    void textFieldDidEndEditing(platform::ui::TextField* field) override;
    bool textFieldShouldReturn(platform::ui::TextField* field) override;

    double heightForRowAtIndexPath(platform::ui::TableView* table, const platform::ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(platform::ui::TableView* table, const platform::ui::IndexPath& indexPath) override;
    void popoverControllerDidDismissPopover(platform::ui::PopoverController* popover) override;

private:
    void loadInputView();
    void addHeaderBar();
    void addClearHistoryBtn();
    void searchGo(const QString& keyword);
    void showSearchResult(bool show, const QString& keyword);
    void showAssociationWords(const QStringList& words);
    void closeAssociationList();
    void updateClearButton();

    QPointer<VideoPlayBaseController> m_delegate;
    QPointer<platform::ui::View> m_containerView;
    QPointer<_QVHeaderBar> m_headerBar;
    QPointer<SearchKeywordsView> m_hotwordsView;
    QPointer<SearchKeywordsView> m_historywordsView;
    QPointer<AssociationWordsTableViewController> m_associationWordsTVC;
    QPointer<platform::ui::PopoverController> m_popover;
    std::unique_ptr<SearchAssociationWords> m_associationWords;
    std::unique_ptr<SearchResultsPage> m_results;
    int m_state = KeywordPanels;
    platform::ObserverToken m_closeKeyboardObserver;
};

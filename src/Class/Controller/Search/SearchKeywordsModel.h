#pragma once
// What one keyword panel of the search input page holds and does, apart from
// its drawing: the hot words the server recommends (kind HotWords) or the
// user's search history (kind History).
//
// Hot words: the words stored from the last answer are shown at once and
// fresh ones are asked for; an answer fills the panel only when it had no
// stored words, and is stored (as [placeholder, words], the placeholder
// empty when the answer has none) for the next opening of the search.
// A request that failed while the panel has no word leaves the panel
// saying so (`hotWordsFailed`); it asks again on its retry and whenever the
// panel is shown again.
//
// History: "search_keywords_history.plist" in the documents folder, an
// array of strings, most recent first, at most 20 kept and 10 shown. It is
// written (atomically) after every change, so a search is never lost when
// the process ends while the search is open.
//
// Words are laid out two to a row; `changed` tells the panel to reload.
// Main thread only.
#include "platform/foundation/Guard.h"
#include "platform/foundation/NotificationCenter.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class ResponseItem;

// Receives the word tapped on a panel.
class SearchKeywordsViewDelegate : public virtual platform::Guarded {
public:
    virtual ~SearchKeywordsViewDelegate() = default;
    virtual void searchKeywordsViewSelectedKeyword(const QString& keyword) = 0;
};

class SearchKeywordsModel : public platform::Guarded {
public:
    enum class Kind { HotWords = 0, History = 1 };

    static constexpr int kMaxHistoryCount = 20;
    static constexpr int kMaxHistoryRows = 5;
    static constexpr int kHotWordsRequested = 10;
    static constexpr double kRowHeight = 40;
    static constexpr double kHeaderHeight = 40;
    static constexpr double kEmptyPanelHeight = 140;
    // Below the header, the room the failed hot words' tip takes.
    static constexpr double kFailureTipHeight = 120;

    // Loads the words at once (showKeywordsViews): the history file, or the
    // stored hot words and the hot-word request.
    explicit SearchKeywordsModel(Kind kind);
    // Cancels an outstanding hot-word request and writes the history.
    ~SearchKeywordsModel();
    SearchKeywordsModel(const SearchKeywordsModel&) = delete;
    SearchKeywordsModel& operator=(const SearchKeywordsModel&) = delete;

    Kind kind() const { return m_kind; }
    void setDelegate(SearchKeywordsViewDelegate* delegate) { m_delegate = delegate; }
    // Called whenever the words on the panel changed.
    void setChangedHandler(std::function<void()> changed) { m_changed = std::move(changed); }

    // ---- hot words
    const QStringList& hotkeywords() const { return m_hotkeywords; }
    const QString& placeholder() const { return m_placeholder; }
    bool placeHolderAndHotkeysCached() const { return m_cached; }
    int requestID() const { return m_requestID; }
    // The hot words could not be had and none are shown.
    bool hotWordsFailed() const { return m_hotWordsFailed; }
    // Asks for the hot words again when they failed: the retry, and the
    // panel shown again. Does nothing otherwise.
    void retryHotWords();
    // The hot-word answer (also reached through "kNotificationGotSearchHotWords").
    void parsePlacehodlerAndHotKeywords(const std::shared_ptr<ResponseItem>& response);
    // The [placeholder, words] pair an answer's "data" stores; nothing when
    // it holds no word.
    static std::optional<std::pair<QString, QStringList>> hotWordsOfAnswer(const QVariant& data);

    // ---- history
    const QStringList& keywordsHistory() const { return m_history; }
    // Puts the keyword at the front (once), keeps the 20 most recent and
    // writes the file; an empty keyword is ignored.
    void addKeywordToHistory(const QString& keyword);
    // Empties the history and writes the empty list.
    void clearSearchHistory();
    static QString getKeywordsHistoryFilePath();
    // Whether the empty-history message shows.
    bool showsEmptyMessage() const { return m_kind == Kind::History && m_history.isEmpty(); }

    // ---- layout and taps
    const QStringList& words() const { return m_kind == Kind::History ? m_history : m_hotkeywords; }
    int numberOfRows() const;
    // The left and right words of a row; a null text where there is none.
    std::pair<QString, QString> wordsAtRow(int row) const;
    double panelHeight() const;
    // A word button was tapped (keyWordsClick): logged, then handed to the delegate.
    void keyWordsClick(const QString& title);

private:
    void loadHotWords();
    void requestHotWords();
    void loadHistory();
    void saveKeywordsHistory();
    void reloadTableViewData();

    Kind m_kind;
    platform::GuardedPtr<SearchKeywordsViewDelegate> m_delegate;
    std::function<void()> m_changed;
    QStringList m_hotkeywords;
    QString m_placeholder;
    bool m_cached = false;
    int m_requestID = 0;
    bool m_hotWordsFailed = false;
    QStringList m_history;
    platform::ObserverToken m_observer;
};

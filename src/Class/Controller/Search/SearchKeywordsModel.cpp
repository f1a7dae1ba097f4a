/*
 * Keeps the word list behind a keyword panel, in one of two modes fixed at construction. In
 * hot-word mode the stored words are read first, then a request goes out whose answer comes back
 * through a notification and is matched by its request number. In history mode the list is read
 * from a property list and written back after each change. Both modes feed the same two-column row
 * layout, and reloads leave through one handler that the owner sets after construction.
 */
#include "Class/Controller/Search/SearchKeywordsModel.h"

#include "Class/Controller/Logging.h"
#include "Class/Utility/userDefaultUtility.h"
#include "modules/DataCenter/DataCenter/DataCenter+SearchExtend.h"
#include "modules/DataCenter/DataCenter/SupportModels/ResponseItem.h"
#include "modules/LogCenter/LogCenter+Browsing.h"
#include "modules/Utility/Classes/JSONObject/Shortcuts.h"
#include "platform/foundation/AppFolders.h"
#include "platform/foundation/PropertyList.h"

#include <algorithm>

using namespace Qt::StringLiterals;

SearchKeywordsModel::SearchKeywordsModel(Kind kind) : m_kind(kind)
{
    if (m_kind == Kind::History)
        loadHistory();
    else
        loadHotWords();
}

SearchKeywordsModel::~SearchKeywordsModel()
{
    if (m_requestID != 0)
        DataCenter::sharedCenter().cancelDataRequestWithRequestID(m_requestID);
    // The kind is checked because a hot-word model's m_history is empty, and writing it here would
    // wipe the user's saved searches.
    if (m_kind == Kind::History)
        saveKeywordsHistory();
}

// ------------------------------------------------------------ hot words

void SearchKeywordsModel::loadHotWords()
{
    m_requestID = 0;
    const QVariantList stored = userDefaultUtility::getSearchPlaceHolderAndHotkeywords().toList();
    // Only a whole pair is taken: a damaged value reads as nothing stored.
    if (stored.size() >= 2 && Shortcuts::isArray(stored.at(1))) {
        m_placeholder = stored.at(0).toString();
        for (const QVariant& word : stored.at(1).toList())
            if (word.typeId() == QMetaType::QString)
                m_hotkeywords << word.toString();
        m_cached = true;
    }
    requestHotWords();
    if (m_cached)
        reloadTableViewData();
    // The observer captures this, so the guard reference is tested first and a notification that
    // arrives after the model is gone is dropped.
    const platform::GuardRef alive = guard().ref();
    m_observer = platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromUtf8(kNotificationGotSearchHotWords), nullptr, [this, alive](const platform::Notification& n) {
            if (alive)
                parsePlacehodlerAndHotKeywords(responseItemFromUserInfo(n.userInfo));
        });
}

void SearchKeywordsModel::requestHotWords()
{
    // At most one request is outstanding: the earlier one is cancelled and its number overwritten,
    // so a late answer to it no longer matches.
    auto& dc = DataCenter::sharedCenter();
    if (m_requestID != 0)
        dc.cancelDataRequestWithRequestID(m_requestID);
    m_requestID = SearchExtend::requestSearchHotWords(dc);
}

void SearchKeywordsModel::retryHotWords()
{
    if (m_kind != Kind::HotWords || !m_hotWordsFailed)
        return;
    // The flag is cleared before the reload so that the panel drops its failure layout while the
    // new request runs: its height goes from 160 back to the empty panel's 140.
    m_hotWordsFailed = false;
    requestHotWords();
    reloadTableViewData();
}

std::optional<std::pair<QString, QStringList>> SearchKeywordsModel::hotWordsOfAnswer(const QVariant& data)
{
    if (!Shortcuts::isDictionary(data))
        return std::nullopt;
    const QVariantMap answer = data.toMap();
    // A missing placeholder leaves it empty: the words are kept all the same.
    const QString placeholder = Shortcuts::stringForKey(Shortcuts::dictionaryForKey(answer, u"hotKey"_s), u"tv_name"_s);
    QStringList words;
    // Bad entries are skipped one by one instead of spoiling the whole answer. A list of a plain
    // string, a dictionary without tv_name and one with tv_name "A" gives just "A".
    for (const QVariant& element : Shortcuts::arrayForKey(answer, u"hotList"_s)) {
        if (!Shortcuts::isDictionary(element))
            continue;
        const QString word = Shortcuts::stringForKey(element.toMap(), u"tv_name"_s);
        if (!word.isNull())
            words << word;
    }
    if (words.isEmpty())
        return std::nullopt;
    return std::pair{placeholder.isNull() ? u""_s : placeholder, words};
}

void SearchKeywordsModel::parsePlacehodlerAndHotKeywords(const std::shared_ptr<ResponseItem>& response)
{
    // Answers are told apart by number, since the notification may carry one meant for another
    // request. Zero means nothing is awaited, so once the number is cleared below, a repeated
    // answer is ignored and the destructor has nothing to cancel.
    if (!response || !response->requestItem || m_requestID == 0 || response->requestItem->requestID != m_requestID)
        return;
    m_requestID = 0;
    if (response->returnCode != 0) {
        // Stored words stay on screen; an empty panel says the words failed.
        if (m_hotkeywords.isEmpty()) {
            qCInfo(lcController) << "hot words could not be had, return code" << response->returnCode;
            m_hotWordsFailed = true;
            reloadTableViewData();
        }
        return;
    }
    const auto fresh = hotWordsOfAnswer(response->responseData);
    if (fresh) {
        // The words on screen stay the stored ones; the fresh ones show from
        // the next opening of the search on.
        if (m_placeholder.isEmpty())
            m_placeholder = fresh->first;
        if (m_hotkeywords.isEmpty())
            m_hotkeywords = fresh->second;
        userDefaultUtility::setSearchPlaceHolderAndHotkeywords(QVariantList{fresh->first, fresh->second});
    }
    if (!m_cached && m_kind == Kind::HotWords)
        reloadTableViewData();
}

// ------------------------------------------------------------ history

QString SearchKeywordsModel::getKeywordsHistoryFilePath()
{
    return platform::folders::documents() + u"/search_keywords_history.plist"_s;
}

void SearchKeywordsModel::loadHistory()
{
    m_history.clear();
    // The file's content is filtered rather than relied on: an unreadable file gives an empty
    // history, and non-strings, empty words and repeats are left out. The first of two equal words
    // stays, which keeps the most recent place: "a", "b", "a" loads as "a", "b".
    const auto stored = platform::plist::readFile(getKeywordsHistoryFilePath());
    if (stored && Shortcuts::isArray(*stored))
        for (const QVariant& word : stored->toList())
            if (word.typeId() == QMetaType::QString && !word.toString().isEmpty()
                && m_history.size() < kMaxHistoryCount && !m_history.contains(word.toString()))
                m_history << word.toString();
    reloadTableViewData();
}

void SearchKeywordsModel::saveKeywordsHistory()
{
    platform::plist::writeFileOrWarn(lcController(), getKeywordsHistoryFilePath(), QVariant(m_history));
}

void SearchKeywordsModel::addKeywordToHistory(const QString& keyword)
{
    if (keyword.isEmpty())
        return;
    // A word already present is taken out and only moves to the front, so the count stays the
    // same. A new word on a full list of 20 first drops the oldest, leaving 19, and the prepend
    // makes 20 again.
    if (!m_history.removeOne(keyword))
        while (m_history.size() >= kMaxHistoryCount)
            m_history.removeLast();
    m_history.prepend(keyword);
    saveKeywordsHistory();
    reloadTableViewData();
}

void SearchKeywordsModel::clearSearchHistory()
{
    LogCenterSearchExtend::loggingSearchClickClearSearchHistoryBt();
    m_history.clear();
    saveKeywordsHistory();
    reloadTableViewData();
}

// ------------------------------------------------------------ layout and taps

int SearchKeywordsModel::numberOfRows() const
{
    // Rounded up so that an odd last word gets its own row: 5 words give (5 + 1) / 2 = 3 rows. A
    // full history of 20 would give 10 rows and is cut to 5, which shows the ten most recent
    // words.
    const int rows = int((words().size() + 1) / 2);
    return m_kind == Kind::History ? std::min(rows, kMaxHistoryRows) : rows;
}

std::pair<QString, QString> SearchKeywordsModel::wordsAtRow(int row) const
{
    if (row < 0 || row >= numberOfRows())
        return {};
    const QStringList& all = words();
    // Row 2 of five words starts at index 4; index 5 is past the end, so the right word is null.
    // Rows beyond numberOfRows, including history words kept but not shown, give two null texts.
    const qsizetype left = qsizetype(row) * 2;
    return {all.value(left), left + 1 < all.size() ? all.at(left + 1) : QString()};
}

double SearchKeywordsModel::panelHeight() const
{
    // Failure is tested first because a failed panel also has no rows and would otherwise get the
    // empty height. Three rows give 40 * 3 + 40 = 160.
    if (m_hotWordsFailed)
        return kHeaderHeight + kFailureTipHeight;
    const int rows = numberOfRows();
    return rows == 0 ? kEmptyPanelHeight : kRowHeight * rows + kHeaderHeight;
}

void SearchKeywordsModel::keyWordsClick(const QString& title)
{
    if (m_kind == Kind::History)
        LogCenterSearchExtend::loggingSearchClickSearchHistoryWithHotword(title.isNull() ? QVariant() : QVariant(title));
    else
        LogCenterSearchExtend::loggingSearchClickHotWord(title.isNull() ? QVariant() : QVariant(title));
    // A null title is logged as an invalid QVariant and goes no further. The delegate is held
    // through a guarded pointer and looked up at each tap, so a tap without one ends after the log
    // entry.
    if (!title.isNull())
        if (auto* delegate = m_delegate.get())
            delegate->searchKeywordsViewSelectedKeyword(title);
}

void SearchKeywordsModel::reloadTableViewData()
{
    if (m_changed)
        m_changed();
}

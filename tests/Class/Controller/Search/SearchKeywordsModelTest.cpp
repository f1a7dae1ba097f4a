// The two keyword panels of the search input page without their drawing:
// the history (order, limit, rows shown, the file written after every
// search and cleared), the hot words stored from the server's answers
// (against the sample service) and the taps handed to the input page.
#include "Class/Controller/Search/SearchKeywordsModel.h"
#include "Class/Utility/userDefaultUtility.h"
#include "SampleService.h"
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/NimbHTTPRequest/NimbDownloadCache.h"
#include "platform/foundation/PropertyList.h"
#include "platform/net/NetworkMonitor.h"
#include "routes/endpoints.h"
#include "support/TestEnvironment.h"

#include "../../UserActionLogCapture.h"

#include <QFile>

#include <gtest/gtest.h>

using testing_support::runUntil;
using Kind = SearchKeywordsModel::Kind;

namespace {

// Numbers run downwards because a history is stored newest first: a count of 3 gives "word 3",
// "word 2", "word 1", with "word 1" the oldest.
QStringList searchKeywordsNumbered(int count)
{
    QStringList out;
    for (int i = count; i >= 1; --i)
        out << QString("word %1").arg(i);
    return out;
}

// Reads the file itself rather than asking a panel, so tests see what was really saved. An
// unreadable file gives an invalid variant, which differs from a stored empty list.
QVariant searchKeywordsOnDisk()
{
    return platform::plist::readFile(SearchKeywordsModel::getKeywordsHistoryFilePath()).value_or(QVariant());
}

struct SearchKeywordsTaps : SearchKeywordsViewDelegate {
    void searchKeywordsViewSelectedKeyword(const QString& keyword) override { chosen << keyword; }
    QStringList chosen;
};

class SearchKeywordsModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The old path is saved before the first assertion, because TearDown also runs after a
        // failed SetUp and puts this value back. The cache moves into the temporary home so that
        // answers kept by one test cannot serve another.
        previousCachePath = NimbDownloadCache::sharedCache().storagePath();
        NimbDownloadCache::sharedCache().setStoragePath(home.path() + "/ResponseCache");
        ASSERT_TRUE(service.start());
        sample::endpoints::resetRequests();
        ConfigurationCenter::sharedCenter().setOpenAPIUrlBase(QString::fromStdString(service.baseUrl()));
        platform::NetworkMonitor::shared().setStatus(platform::ReachableViaWiFi);
        captureUserActionLogs(actions);
    }
    void TearDown() override
    {
        NimbDownloadCache::sharedCache().setStoragePath(previousCachePath);
        ConfigurationCenter::sharedCenter().load();
    }
    // A history panel whose file holds `stored`.
    std::unique_ptr<SearchKeywordsModel> historyWith(const QStringList& stored)
    {
        // The file must exist before the panel is built, since the panel takes its history from
        // it. EXPECT is used because an ASSERT cannot return from a function that yields a value.
        EXPECT_TRUE(platform::plist::writeFile(SearchKeywordsModel::getKeywordsHistoryFilePath(), stored));
        return std::make_unique<SearchKeywordsModel>(Kind::History);
    }
    // The request id goes back to 0 when a request ends, whether it succeeded or failed, so
    // callers must still check the outcome.
    bool answered(const SearchKeywordsModel& panel)
    {
        return runUntil([&] { return panel.requestID() == 0; });
    }

    // Declared first, so the temporary home is destroyed last, after the service.
    testing_support::TemporaryHome home;
    sample::SampleService service;
    QString previousCachePath;
    QStringList actions;
};

} // namespace

TEST_F(SearchKeywordsModelTest, HistoryKeepsTheTwentyMostRecentOnceEach)
{
    struct Case {
        const char* name;
        int stored;
        QString keyword;
        QStringList front;
        int count;
        QString last;
    };
    // With 20 stored, "river" makes 21 and the oldest, "word 1", falls off, leaving "word 2" last.
    // Repeating "word 1" instead only moves it from the end to the front, so the count stays at 20
    // and "word 2" is last again.
    const Case cases[] = {
        {"new word on 3", 3, "river", {"river", "word 3"}, 4, "word 1"},
        {"repeated word moves to the front", 3, "word 1", {"word 1", "word 3", "word 2"}, 3, "word 2"},
        {"new word on 20 drops the oldest", 20, "river", {"river", "word 20"}, 20, "word 2"},
        {"repeated word on 20 drops nothing", 20, "word 1", {"word 1", "word 20"}, 20, "word 2"},
        {"empty word ignored", 2, "", {"word 2", "word 1"}, 2, "word 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto panel = historyWith(searchKeywordsNumbered(c.stored));
        panel->addKeywordToHistory(c.keyword);
        const QStringList history = panel->keywordsHistory();
        EXPECT_EQ(history.mid(0, c.front.size()), c.front);
        EXPECT_EQ(history.size(), c.count);
        EXPECT_EQ(history.last(), c.last);
        // Written at once: a process killed right after the search keeps it.
        EXPECT_EQ(searchKeywordsOnDisk().toStringList(), history);
    }
}

TEST_F(SearchKeywordsModelTest, HistoryShowsTenWordsTwoToARowAndClears)
{
    int reloads = 0;
    auto panel = historyWith(searchKeywordsNumbered(13));
    panel->setChangedHandler([&] { ++reloads; });
    // Of the 13 words only the ten newest are shown, two to a row. Row 4 holds indexes 8 and 9,
    // counted down from "word 13", which are "word 5" and "word 4".
    EXPECT_EQ(panel->numberOfRows(), 5);
    EXPECT_EQ(panel->panelHeight(), 240);
    EXPECT_EQ(panel->wordsAtRow(4), (std::pair<QString, QString>{"word 5", "word 4"}));
    EXPECT_FALSE(panel->showsEmptyMessage());

    panel->clearSearchHistory();
    EXPECT_EQ(reloads, 1);
    EXPECT_TRUE(panel->showsEmptyMessage());
    EXPECT_EQ(panel->numberOfRows(), 0);
    // An empty panel is not simply one with zero rows: heights of 240 for five rows and 120 for
    // two fit 40 a row plus 40, while the empty message takes 140.
    EXPECT_EQ(panel->panelHeight(), 140);
    // Clearing writes an empty list and does not remove the file.
    EXPECT_EQ(searchKeywordsOnDisk(), QVariant(QVariantList()));
    EXPECT_EQ(actions.count("10008"), 1) << actions.join(",").toStdString();

    // Three words: the right side of the second row is empty.
    panel->addKeywordToHistory("a");
    panel->addKeywordToHistory("b");
    panel->addKeywordToHistory("c");
    EXPECT_EQ(panel->numberOfRows(), 2);
    EXPECT_EQ(panel->panelHeight(), 120);
    const auto last = panel->wordsAtRow(1);
    EXPECT_EQ(last.first, "a");
    EXPECT_TRUE(last.second.isNull());
}

TEST_F(SearchKeywordsModelTest, MissingOrDamagedHistoryFileIsAnEmptyHistory)
{
    {
        SearchKeywordsModel panel(Kind::History);
        EXPECT_TRUE(panel.keywordsHistory().isEmpty());
        EXPECT_TRUE(panel.showsEmptyMessage());
    }
    // Plain text in place of a property list must not stop the panel from opening. The next search
    // then replaces the damaged content with a valid list.
    QFile file(SearchKeywordsModel::getKeywordsHistoryFilePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a list");
    file.close();
    SearchKeywordsModel panel(Kind::History);
    EXPECT_TRUE(panel.keywordsHistory().isEmpty());
    panel.addKeywordToHistory("river");
    EXPECT_EQ(searchKeywordsOnDisk().toStringList(), QStringList{"river"});
}

TEST_F(SearchKeywordsModelTest, HotWordsFromTheServiceAreShownAndStoredWhenNoneWereStored)
{
    int reloads = 0;
    SearchKeywordsModel panel(Kind::HotWords);
    panel.setChangedHandler([&] { ++reloads; });
    // Nothing was stored, so the panel opens without words. The constructor has already sent the
    // request, which is why its id is checked at once.
    EXPECT_FALSE(panel.placeHolderAndHotkeysCached());
    ASSERT_NE(panel.requestID(), 0);
    ASSERT_TRUE(answered(panel));
    EXPECT_EQ(sample::endpoints::lastRequest("/searcher/hot.json").params.find("n")->second, "10");
    const QStringList fresh{"Mossy Ford", "Ferry Lanterns", "Harbour Lights"};
    EXPECT_EQ(panel.hotkeywords(), fresh);
    EXPECT_EQ(panel.placeholder(), "Mossy Ford");
    // One answer causes one reload, though it sets both the placeholder and the words. It is
    // stored as a pair: the placeholder first, then the list of words.
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(panel.numberOfRows(), 2);
    EXPECT_EQ(userDefaultUtility::getSearchPlaceHolderAndHotkeywords(), QVariant(QVariantList{"Mossy Ford", fresh}));
}

TEST_F(SearchKeywordsModelTest, StoredHotWordsStayOnScreenUntilTheNextOpening)
{
    userDefaultUtility::setSearchPlaceHolderAndHotkeywords(QVariantList{"old", QStringList{"Old One", "Old Two"}});
    int reloads = 0;
    {
        SearchKeywordsModel panel(Kind::HotWords);
        panel.setChangedHandler([&] { ++reloads; });
        EXPECT_TRUE(panel.placeHolderAndHotkeysCached());
        EXPECT_EQ(panel.hotkeywords(), (QStringList{"Old One", "Old Two"}));
        // The answer does arrive here but is only stored. The words on screen and the placeholder
        // stay, and no reload is reported, so the list does not change under the user's finger.
        ASSERT_TRUE(answered(panel));
        EXPECT_EQ(panel.hotkeywords(), (QStringList{"Old One", "Old Two"}));
        EXPECT_EQ(panel.placeholder(), "old");
        EXPECT_EQ(reloads, 0);
    }
    SearchKeywordsModel reopened(Kind::HotWords);
    // Read before this panel's own request has ended, so the new words can only come from what the
    // first panel stored.
    EXPECT_EQ(reopened.hotkeywords(), (QStringList{"Mossy Ford", "Ferry Lanterns", "Harbour Lights"}));
    EXPECT_TRUE(answered(reopened));
}

TEST_F(SearchKeywordsModelTest, FailedHotWordRequestKeepsTheStoredWords)
{
    const QVariant stored = QVariantList{"old", QStringList{"Old One"}};
    userDefaultUtility::setSearchPlaceHolderAndHotkeywords(stored);
    // The service has to stop before the panel is built, because building it sends the request.
    service.stop();
    SearchKeywordsModel panel(Kind::HotWords);
    ASSERT_TRUE(answered(panel));
    EXPECT_EQ(panel.hotkeywords(), QStringList{"Old One"});
    EXPECT_EQ(userDefaultUtility::getSearchPlaceHolderAndHotkeywords(), stored);
}

TEST_F(SearchKeywordsModelTest, HotWordAnswers)
{
    using Pair = std::pair<QString, QStringList>;
    // The middle entry has no tv_name and is skipped, so this list gives "A" and "B".
    const QVariantList list{QVariantMap{{"tv_name", "A"}}, QVariantMap{{"other", "x"}}, QVariantMap{{"tv_name", "B"}}};
    struct Case {
        const char* name;
        QVariant data;
        std::optional<Pair> stored;
    };
    // An empty optional means there is nothing to store, so earlier words are kept. Words decide
    // this: a missing placeholder is tolerated, but a placeholder without any words is not enough.
    const Case cases[] = {
        {"placeholder and words", QVariantMap{{"hotKey", QVariantMap{{"tv_name", "P"}}}, {"hotList", list}},
         Pair{"P", {"A", "B"}}},
        // Without a placeholder the words are still stored, beside an empty one.
        {"no placeholder", QVariantMap{{"hotKey", QVariantMap{}}, {"hotList", list}}, Pair{"", {"A", "B"}}},
        {"no hotKey", QVariantMap{{"hotList", list}}, Pair{"", {"A", "B"}}},
        {"no word", QVariantMap{{"hotKey", QVariantMap{{"tv_name", "P"}}}, {"hotList", QVariantList{}}}, std::nullopt},
        {"not a dictionary", QVariantList{list}, std::nullopt},
        {"nothing", QVariant(), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SearchKeywordsModel::hotWordsOfAnswer(c.data), c.stored);
    }
}

TEST_F(SearchKeywordsModelTest, TappedWordsAreLoggedAndHandedToTheInputPage)
{
    SearchKeywordsTaps taps;
    auto history = historyWith({"river"});
    history->setDelegate(&taps);
    history->keyWordsClick("river");
    // A tap without a word is still logged, which accounts for the second 10007, but it is not
    // passed on to the delegate.
    history->keyWordsClick(QString());
    SearchKeywordsModel hot(Kind::HotWords);
    hot.setDelegate(&taps);
    hot.keyWordsClick("Mossy Ford");
    EXPECT_EQ(taps.chosen, (QStringList{"river", "Mossy Ford"}));
    EXPECT_EQ(actions, (QStringList{"10007", "10007", "10004"}));
    // The hot word panel sent a request when it was built; waiting for its end keeps it from
    // running on past this test.
    EXPECT_TRUE(answered(hot));
}

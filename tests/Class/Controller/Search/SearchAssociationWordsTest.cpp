// The association words of the search field against the sample service, on
// the scheduler's virtual clock: one request 0.2 s after the last edit, a
// newer request cancelling the older, the list closed by deleting the last
// character (or all of them at once), the 100-character limit and the words of an answer.
#include "Class/Controller/Search/SearchAssociationWords.h"
#include "routes/endpoints.h"
#include "support/TestEnvironment.h"
#include "support/ViewWaits.h"
#include "SearchServiceFixture.h"

#include <gtest/gtest.h>

using testing_support::runUntil;

namespace {

class SearchAssociationWordsTest : public SearchServiceFixture {
protected:
    void SetUp() override
    {
        SearchServiceFixture::SetUp();
        if (HasFatalFailure())
            return;
        words.setWordsHandler([this](const QStringList& list) { shown << list.join("|"); });
    }
    // Types one character at the end of the field.
    bool type(const QString& character)
    {
        const bool accepted = words.shouldChangeCharacters(field, 0, character);
        if (accepted)
            field += character;
        return accepted;
    }
    int hintRequests() { return sample::endpoints::lastRequest("/searcher/hint.json").path.empty() ? 0 : 1; }

    testing_support::VirtualTime time;
    QString field;
    QStringList shown;
    SearchAssociationWords words{[this] { return field; }};
};

} // namespace

TEST_F(SearchAssociationWordsTest, OneRequestAFifthOfASecondAfterTheLastEdit)
{
    type("r");
    time.advance(0.15);
    type("i");
    time.advance(0.15);
    EXPECT_EQ(words.requestID(), 0);
    EXPECT_TRUE(words.clearButtonShown());
    time.advance(0.05);
    ASSERT_NE(words.requestID(), 0);
    EXPECT_FALSE(words.waiting());
    ASSERT_TRUE(runUntil([&] { return words.requestID() == 0; }));
    EXPECT_EQ(sample::endpoints::lastRequest("/searcher/hint.json").params.find("key")->second, "ri");
    // The catalogue's titles that hold the letters, each once.
    EXPECT_EQ(shown, QStringList{"The Lantern Trilogy|Broken Bridge|Tides of Spring|The Long Bridge|Jade River|"
                                 "The Last Courier|River Valley Year"});
}

TEST_F(SearchAssociationWordsTest, ANewerRequestCancelsTheOlder)
{
    type("r");
    time.advance(0.2);
    const int first = words.requestID();
    ASSERT_NE(first, 0);
    type("i");
    time.advance(0.2);
    const int second = words.requestID();
    ASSERT_NE(second, 0);
    EXPECT_NE(second, first);
    ASSERT_TRUE(runUntil([&] { return words.requestID() == 0; }));
    ASSERT_TRUE(testing_support::runUntilRequestsEnd());
    EXPECT_EQ(shown.size(), 1);
}

TEST_F(SearchAssociationWordsTest, DeletingTheLastCharacterClosesTheListWithoutARequest)
{
    type("r");
    EXPECT_TRUE(words.shouldChangeCharacters(field, 1, ""));
    field.clear();
    EXPECT_EQ(shown, QStringList{""});
    EXPECT_FALSE(words.clearButtonShown());
    time.advance(1);
    EXPECT_EQ(words.requestID(), 0);
    EXPECT_EQ(hintRequests(), 0);
    // Typing again restarts the wait.
    type("s");
    time.advance(0.2);
    EXPECT_NE(words.requestID(), 0);
    EXPECT_TRUE(runUntil([&] { return words.requestID() == 0; }));

    // Deleting a selection of the whole text empties the field the same way;
    // deleting part of it does not.
    shown.clear();
    type("t");
    EXPECT_TRUE(words.shouldChangeCharacters(field, 1, ""));
    EXPECT_TRUE(words.clearButtonShown());
    EXPECT_TRUE(words.shouldChangeCharacters(field, 2, ""));
    field.clear();
    EXPECT_EQ(shown, QStringList{""});
    EXPECT_FALSE(words.clearButtonShown());
    time.advance(1);
    EXPECT_EQ(words.requestID(), 0);
}

TEST_F(SearchAssociationWordsTest, MoreThanAHundredCharactersAreRefused)
{
    field = QString(100, 'a');
    EXPECT_TRUE(type("b"));
    EXPECT_EQ(field.size(), 101);
    EXPECT_FALSE(type("c"));
    EXPECT_TRUE(words.shouldChangeCharacters(field, 1, ""));
    words.cancelAllRequests();
    words.invalidateTimer();
    time.advance(1);
    EXPECT_EQ(hintRequests(), 0);
}

TEST_F(SearchAssociationWordsTest, WordsOfAnAnswer)
{
    struct Case {
        const char* name;
        QVariant data;
        QStringList words;
    };
    const Case cases[] = {
        {"tip names in order",
         QVariantList{QVariantMap{{"tipName", "a"}}, QVariantMap{{"other", "x"}}, QVariantMap{{"tipName", "b"}}},
         {"a", "b"}},
        {"empty list closes", QVariantList{}, {}},
        {"not a list", QVariantMap{{"tipName", "a"}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SearchAssociationWords::associationWordsOfAnswer(c.data), c.words);
    }
}

// The search endpoints: addresses for each input, refusals, what the
// service receives for typed text with URL syntax in it, and the parses of
// the fixture answers.
#include "EndpointTestSupport.h"
#include "modules/DataCenter/DataCenter/DataCenter+SearchExtend.h"
#include "modules/DataCenter/DataCenter/SupportManager/EndpointSupport.h"
#include "modules/DataCenter/DataCenter/VideoAlbum/ArtistItem.h"
#include "modules/DataCenter/DataCenter/VideoAlbum/SearchVideoAlbum.h"

namespace {

using namespace endpoint_test;
using namespace SearchExtend;

// Follows the search requests from the address to the parsed answer. The validate calls write
// finalUrl into an item and are compared without sending; the request calls go to the test
// service, whose received query and parsed answer are then read; the parse functions are also fed
// literal JSON with no service involved. The search settings belong to no item and outlive a call,
// so the address test sets them before its table and puts the defaults back afterwards.
class SearchEndpoints : public EndpointService {};

TEST_F(SearchEndpoints, AddressesAndRefusals)
{
    struct Case {
        const char* name;
        QString keyword;
        int fee, order;
        QString page, size;
        // The two searches share the checks on keyword, fee and order, but only the ambiguous one
        // uses paging. A page of 0 or an empty size therefore refuses that one and leaves the
        // accurate search accepted.
        bool accurateOK, ambiguousOK;
    };
    // The accepted ranges are 0 to 2 for the fee and -1 to 5 for the order. Values at the limits
    // pass, and the first value beyond each limit is refused.
    const Case cases[] = {
        {"plain", "river", 0, 0, "1", "20", true, true},
        {"order -1 and 5 pass", "river", 2, -1, "2", "10", true, true},
        {"order 5", "river", 1, 5, "1", "1", true, true},
        {"empty keyword", "", 0, 0, "1", "20", false, false},
        {"fee 3", "river", 3, 0, "1", "20", false, false},
        {"fee -1", "river", -1, 0, "1", "20", false, false},
        {"order -2", "river", 0, -2, "1", "20", false, false},
        {"order 6", "river", 0, 6, "1", "20", false, false},
        {"page 0", "river", 0, 0, "0", "20", true, false},
        {"empty size", "river", 0, 0, "1", "", true, false},
        {"URL syntax stays one value", "a&b=c+d #e%f", 0, 3, "1", "20", true, true},
        {"Chinese text", "河边小镇", 0, 0, "1", "20", true, true},
    };
    // With these settings "all" and "ds" go out empty and "t" is 0. The second set further down
    // turns them into 2, hd and 1.
    EndpointSupport::setSearchSettings({-1, "", false});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UserInputRequestItem item;
        item.userInput = c.keyword;
        item.feeType = c.fee;
        item.searchOrderType = c.order;
        item.page = c.page;
        item.size = c.size;
        // Each validation gets its own copy because it writes the address into the item it is
        // given.
        UserInputRequestItem accurate = item;
        ASSERT_EQ(validateAcuurateSearchRequest(dc(), accurate), c.accurateOK);
        if (c.accurateOK) {
            EXPECT_EQ(pathOf(accurate.finalUrl), "/search2/keyword/album.json");
            // The query is compared after decoding, so the expected key is the raw keyword.
            // Without escaping, "a&b=c+d #e%f" would end the key at "a", start a second parameter
            // "b" and lose everything from the # on.
            EXPECT_EQ(queryOf(accurate.finalUrl),
                      withCommon({{"key", c.keyword}, {"fee", QString::number(c.fee)},
                                  {"o", QString::number(c.order)}, {"ds", ""}, {"all", ""}}));
            EXPECT_FALSE(accurate.shouldEncodeUrl); // escaped once, value by value
        }
        UserInputRequestItem ambiguous = item;
        ASSERT_EQ(validateAmbiguouseSearchRequest(dc(), ambiguous), c.ambiguousOK);
        if (c.ambiguousOK) {
            EXPECT_EQ(queryOf(ambiguous.finalUrl),
                      withCommon({{"key", c.keyword}, {"fee", QString::number(c.fee)},
                                  {"o", QString::number(c.order)}, {"page", c.page}, {"pageSize", c.size},
                                  {"c", ""}, {"t", "0"}}));
        }
    }

    // Search settings of the start-up switches.
    EndpointSupport::setSearchSettings({2, "hd", true});
    UserInputRequestItem item;
    item.userInput = "river";
    item.page = "1";
    item.size = "5";
    ASSERT_TRUE(validateAcuurateSearchRequest(dc(), item));
    EXPECT_EQ(queryOf(item.finalUrl).value("all"), "2");
    EXPECT_EQ(queryOf(item.finalUrl).value("ds"), "hd");
    // The item that has just been through the accurate search is used again; the ambiguous
    // validation replaces its finalUrl.
    ASSERT_TRUE(validateAmbiguouseSearchRequest(dc(), item));
    EXPECT_EQ(queryOf(item.finalUrl).value("t"), "1");
    // Back to the defaults, so that tests running later in the same process do not inherit these
    // values.
    EndpointSupport::setSearchSettings({});

    // Suggestions on the tablet and on a phone; hot words; association words.
    UserInputRequestItem suggestion;
    suggestion.userInput = "x&wd=y";
    ASSERT_TRUE(validateSearchSuggestionRequest(dc(), suggestion));
    EXPECT_EQ(pathOf(suggestion.finalUrl), "/mobile/api/suggest.action");
    // Suggestion addresses carry none of the common parameters, so the whole map is compared. The
    // text goes under "wd" here and under "v" on the phone, where "iv" and "n" join it.
    EXPECT_EQ(queryOf(suggestion.finalUrl), (QMap<QString, QString>{{"wd", "x&wd=y"}}));
    usePhone();
    ASSERT_TRUE(validateSearchSuggestionRequest(dc(), suggestion));
    EXPECT_EQ(pathOf(suggestion.finalUrl), "/yule/search/tv/searchhint.action");
    EXPECT_EQ(queryOf(suggestion.finalUrl), (QMap<QString, QString>{{"iv", "4"}, {"n", "10"}, {"v", "x&wd=y"}}));

    RequestItem hot;
    ASSERT_TRUE(validateSearchHotWordsRequest(dc(), hot));
    EXPECT_EQ(queryOf(hot.finalUrl), withCommon({{"n", "10"}}));
    UserInputRequestItem hint;
    hint.userInput = "r#1";
    ASSERT_TRUE(validateSearchAssociationWordsRequest(dc(), hint));
    EXPECT_EQ(queryOf(hint.finalUrl), withCommon({{"key", "r#1"}}));

    VideoRequestItem web;
    // A video id of 0 counts as no id and is refused. An accepted id becomes part of the path, as
    // in 77.json, and not of the query.
    web.videoID = "0";
    EXPECT_FALSE(validate3rdPartVideoPlayInfoRequest(dc(), web));
    web.videoID = "77";
    ASSERT_TRUE(validate3rdPartVideoPlayInfoRequest(dc(), web));
    EXPECT_EQ(pathOf(web.finalUrl), "/video/webVideoInfo/77.json");
    EXPECT_EQ(queryOf(web.finalUrl), withCommon({}));

    expectRefused(kNotificationGotAcuurateSearchResult,
                  [] { return requestAccurateSearchResultByKeyword(dc(), "", 0, 0); });
    // The keyword is good here; the page of 0 is what gets this request refused, while the
    // accurate search above fails on its empty keyword.
    expectRefused(kNotificationGotAmbiguouseSearchResult,
                  [] { return requestAmbiguouseSearchResultByKeyword(dc(), "river", 0, 0, 0, 20); });
    expectRefused(kNotificationGot3rdPartVideoPlayInfo, [] { return request3rdPartVideoPlayInfoByVideoId(dc(), ""); });
}

TEST_F(SearchEndpoints, TypedTextReachesTheServiceAsOneValue)
{
    // Holds the characters that do damage when left raw: & would end the value after "Tom ", +
    // would be read as a space, and # would cut off the rest of the address. The Chinese character
    // checks the encoding as well.
    const QString typed = QStringLiteral("Tom & Jerry = 1+1 #2 河");
    Answers accurate(kNotificationGotAcuurateSearchResult);
    ASSERT_NE(requestAccurateSearchResultByKeyword(dc(), typed, 1, 2), 0);
    ASSERT_TRUE(accurate.first());
    const auto received = receivedOn("/search2/keyword/album.json");
    EXPECT_EQ(received.value("key"), typed);
    EXPECT_EQ(received.value("fee"), "1");
    EXPECT_EQ(received.value("api_key"), config().getOpenApiKey());

    Answers hints(kNotificationGotSearchAssociationWords);
    ASSERT_NE(requestSearchAssociationWords(dc(), typed), 0);
    const auto hintAnswer = hints.first();
    ASSERT_TRUE(hintAnswer);
    EXPECT_EQ(receivedOn("/searcher/hint.json").value("key"), typed);
    // Finding nothing is still a success: the return code is 0 and the list is empty.
    EXPECT_EQ(hintAnswer->returnCode, 0);
    EXPECT_TRUE(hintAnswer->responseArray().isEmpty()); // no title holds it

    Answers suggestions(kNotificationGotSearchSuggestion);
    ASSERT_NE(requestSearchSuggestion(dc(), typed), 0);
    ASSERT_TRUE(suggestions.first());
    EXPECT_EQ(receivedOn("/api/suggest.action"), (QMap<QString, QString>{{"wd", typed}}));
}

TEST_F(SearchEndpoints, ResultsFromTheService)
{
    Answers accurate(kNotificationGotAcuurateSearchResult);
    // An actor's whole name: the actor, and the one film they are in.
    ASSERT_NE(requestAccurateSearchResultByKeyword(dc(), QString::fromUtf8("宋青衫"), 0, 0), 0);
    const auto exact = accurate.first();
    ASSERT_TRUE(exact);
    const QVariantMap result = exact->responseDictionary();
    // The actor and the albums come under separate keys of one map. The actor carries their own
    // videos as well, grouped by kind, so the one film is found both in the "movie" group and in
    // the album list.
    const auto star = result.value(kAccurateSearchResultKeyStar).value<ArtistItemPtr>();
    ASSERT_TRUE(star);
    EXPECT_EQ(star->name.toString(), QString::fromUtf8("宋青衫"));
    ASSERT_EQ(star->videosMap().value("movie").size(), 1);
    EXPECT_EQ(star->videosMap().value("movie").first()->cid(), 1);
    const QVariantList albums = result.value(kAccurateSearchResultKeyAlbums).toList();
    ASSERT_EQ(albums.size(), 1);
    // The list stores the base pointer type, and a QVariant has to be asked for the type it holds.
    // The cast then proves that the parse built search albums and not plain ones.
    const auto first = std::dynamic_pointer_cast<SearchVideoAlbum>(albums.first().value<VideoAlbumPtr>());
    ASSERT_TRUE(first);
    EXPECT_EQ(first->aid, 5003);

    // Part of a word in small letters: every title that holds it.
    Answers fuzzy(kNotificationGotAmbiguouseSearchResult);
    ASSERT_NE(requestAmbiguouseSearchResultByKeyword(dc(), "lantern", 0, 0, 1, 20), 0);
    const auto videos = fuzzy.first();
    ASSERT_TRUE(videos);
    EXPECT_EQ(videos->responseDictionary().value("videototalcount").toInt(), 5);
    // The total and the list length agree only because five matches fit on one page of 20.
    EXPECT_EQ(videos->responseDictionary().value("videolist").toList().size(), 5);

    Answers hot(kNotificationGotSearchHotWords);
    ASSERT_NE(requestSearchHotWords(dc()), 0);
    const auto words = hot.first();
    ASSERT_TRUE(words);
    EXPECT_EQ(words->responseDictionary().value("hotList").toList().size(), 3);
}

// Wrong answers do not all give the same value. Hot words fall back to an empty map, association
// words to an empty list, and the album searches to an invalid variant, so a caller has to check
// for the one its endpoint uses.
TEST(SearchParses, FallbacksOfWrongAnswers)
{
    DataParser parser;
    // The status decides first: with 404 the data is ignored even though it is a filled list.
    EXPECT_EQ(parseSearchHotWordsData(parser, R"({"status":404,"data":[1]})"), QVariant(QVariantMap()));
    EXPECT_EQ(parseSearchAssociationWordsData(parser, "not json"), QVariant(QVariantList()));
    EXPECT_FALSE(parseAccurateSearchResultDataForVideoAlbum(parser, R"({"status":200,"data":[]})").isValid());
    // Empty star and albums objects add no keys, so the map holds nothing for a caller to find.
    const QVariantMap empty =
        parseAccurateSearchResultDataForVideoAlbum(parser, R"({"status":200,"data":{"star":{},"albums":{}}})").toMap();
    EXPECT_TRUE(empty.isEmpty());
    // Elements that are no albums are skipped.
    const QVariantMap mixed = parseAccurateSearchResultDataForVideoAlbum(
                                  parser, R"({"status":200,"data":{"albums":[{"sid":2001},"not an album",7,{"sid":1002}]}})")
                                  .toMap();
    EXPECT_EQ(mixed.value(kAccurateSearchResultKeyAlbums).toList().size(), 2);
    const QVariantMap noCount =
        parseAmbiguouseSearchResultDataForVideoAlbum(parser, R"({"status":200,"data":{"videos":[1,{"sid":3}]}})")
            .toMap();
    // The total is read from the answer and not counted from the list: without the field it is 0,
    // although one album was parsed.
    EXPECT_EQ(noCount.value("videototalcount").toInt(), 0);
    EXPECT_EQ(noCount.value("videolist").toList().size(), 1);
    EXPECT_FALSE(parseAmbiguouseSearchResultDataForVideoAlbum(parser, R"({"status":200,"data":{}})").isValid());

    const auto web = parse3rdPartVideoPlayInfoDataForVideoAlbum(
                         parser, R"({"status":200,"data":{"id":55,"url":"http://outside/55.html"}})")
                         .value<VideoItemPtr>();
    ASSERT_TRUE(web);
    EXPECT_EQ(web->vid, 55);
    EXPECT_EQ(web->webPlayUriString, "http://outside/55.html");
    // On a status other than 200 the result is the answer's own map and not a video item, so a
    // caller can still read the status.
    EXPECT_EQ(parse3rdPartVideoPlayInfoDataForVideoAlbum(parser, R"({"status":500})").toMap().value("status").toInt(),
              500);
}

} // namespace

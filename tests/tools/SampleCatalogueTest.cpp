// The sample service as a new user meets it: every page's answers (home
// focus and sections, every channel's columns and album pages, rankings,
// search, recommendations and related rows) name albums the service
// answers whole: facts, posters that are pictures, episodes that play in
// four definitions and comments of its own; the search's sites have logos,
// and the service's own keyword finds every album whose title holds it. Every
// channel's filters are whole, each channel lists its own kind of album and
// its filters narrow the list to the albums that match, and the live
// channels play and list the programmes of the service's day.
#include "SampleService.h"
#include "routes/search.h"
#include "support/ScriptedHttpServer.h"

#include <QDate>
#include <QFile>
#include <QRegularExpression>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

// A status of 0 with an empty body stands for a reply that could not be read as HTTP, so a test
// that expects 200 fails on it without a separate error path.
struct CatalogueAnswer {
    int status = 0;
    QByteArray body;
};

// Runs against a service of its own for each test, since gtest builds a new fixture object every
// time. The requests go over a real socket through get(), and json(), videos(), found() and
// isPicture() are built on it. What collect() gathers in the three containers below therefore
// lasts for one test only.
class SampleCatalogue : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running, though TearDown() still does. The
    // tests know no fixed port: get() asks the service for its port and base address after the
    // start.
    void SetUp() override { ASSERT_TRUE(service.start(0)); }
    void TearDown() override { service.stop(); }

    // GET of a path of the service, or of an address on it.
    CatalogueAnswer get(QString target) const
    {
        // The service's answers may carry whole addresses as well as bare paths, and both must end
        // up as a request path. An address that does not begin with the service's base is left as
        // it is and still goes to this service, so get() reaches no other host.
        const QString base = QString::fromStdString(service.baseUrl());
        if (target.startsWith(base))
            target = target.mid(base.size());
        // The characters in the second argument stay unescaped: the separators keep the query's
        // shape, and `%` keeps an address that is already escaped from being escaped twice. Other
        // text goes out as UTF-8 escapes, 渡 as %E6%B8%A1 and a space as %20. A keyword put into a
        // target must therefore hold no `&`, `=` or `%` of its own.
        const std::string raw = testing_support::rawExchange(
            uint16_t(service.port()),
            "GET " + QUrl::toPercentEncoding(target, "/?&=:;,%").toStdString() + " HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n");
        CatalogueAnswer answer;
        const size_t head = raw.find("\r\n\r\n");
        // Twelve bytes are the length of "HTTP/1.1 200", so past this check the three digits of
        // the status can be read at offset 9, just after "HTTP/1.1 ".
        if (raw.size() < 12 || head == std::string::npos)
            return answer;
        answer.status = std::atoi(raw.c_str() + 9);
        // The body begins after the four bytes of the blank line. Both string types carry their
        // length, so the zero bytes inside a picture survive the copy.
        answer.body = QByteArray::fromStdString(raw.substr(head + 4));
        return answer;
    }
    QJsonObject json(const QString& target) const
    {
        // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
        // After a bad status, or a body that is not a JSON object, the caller goes on; with an
        // empty object its chained value() calls give empty results instead of crashing.
        const CatalogueAnswer answer = get(target);
        EXPECT_EQ(answer.status, 200) << target.toStdString();
        return QJsonDocument::fromJson(answer.body).object();
    }
    QJsonArray videos(const QString& target) const
    {
        return json(target).value("data").toObject().value("videos").toArray();
    }

    // Remembers the albums of a list by number, with the title the list gave.
    void collect(const QJsonArray& list, const QString& where)
    {
        for (const QJsonValue& v : list) {
            const QJsonObject album = v.toObject();
            // An entry without a number, or one with an address to open in `actionUrl`, is not
            // treated as an album: nothing of it is remembered, not even its pictures.
            if (!album.contains("sid") || !album.value("actionUrl").toString().isEmpty())
                continue;
            const int sid = album.value("sid").toInt();
            // The titles are kept as a set so that a disagreement between pages shows. If one list
            // calls an album A and another calls it B, the set holds both and cannot equal the one
            // title its facts give.
            named[sid].insert(album.value("tv_name").toString());
            shownOn[sid].insert(where);
            // A list may leave either picture out, but one that it names must lead to a picture.
            // The set keeps an address that many lists share from being fetched again for each.
            for (const char* key : {"ver_big_pic", "hor_big_pic"})
                if (album.contains(key))
                    listPictures.insert(album.value(key).toString());
        }
    }

    // The albums a search for `key` finds: the exact search's and every one
    // of the video search's.
    QSet<int> found(const QString& key) const
    {
        // Joins both searches, so an album counts as found when either lists it. The page size of
        // 500 must stay above the number of hits, because only the first page of the video search
        // is read.
        QSet<int> sids;
        for (const QJsonValue& v :
             json("/search2/keyword/album.json?key=" + key).value("data").toObject().value("albums").toArray())
            sids.insert(v.toObject().value("sid").toInt());
        for (const QJsonValue& v : videos("/search2/keyword/video.json?key=" + key + "&page=1&pageSize=500"))
            sids.insert(v.toObject().value("sid").toInt());
        return sids;
    }

    // The albums of the catalogue file, each as its fields.
    static QList<QStringList> catalogueAlbums()
    {
        // The tests take what they expect from the data folder the service uses by default, not
        // from the service's answers. A file that cannot be opened gives an empty list, which the
        // counts the callers check turn into a failure.
        QFile file(QString::fromStdString(sample::SampleService::defaultDataDir()) + "/catalogue/albums.tsv");
        QList<QStringList> albums;
        if (!file.open(QIODevice::ReadOnly))
            return albums;
        for (const QByteArray& raw : file.readAll().split('\n')) {
            const QStringList f = QString::fromUtf8(raw).split('\t');
            // Lines that start with `#` and lines without exactly 14 fields are dropped, the empty
            // one after the last line break too. split() keeps empty fields, so a blank column
            // does not shift the others. The tests use column 0 as the number, 6 as the title, 7
            // as the director and 8 as the actors; a new column means changing the 14.
            if (!raw.startsWith('#') && f.size() == 14)
                albums << f;
        }
        return albums;
    }

    // Looks at the status and the eight bytes of the PNG signature only; the image is not decoded.
    bool isPicture(const QString& address) const
    {
        const CatalogueAnswer answer = get(address);
        return answer.status == 200 && answer.body.startsWith("\x89PNG\r\n\x1a\n");
    }

    sample::SampleService service;
    // By album number: the titles its lists gave. The map is ordered, so the albums are checked,
    // and their failures reported, in the order of their numbers.
    std::map<int, QSet<QString>> named;
    // Where an album was listed, used only to say in a failure message which pages led to it.
    std::map<int, QSet<QString>> shownOn;
    QSet<QString> listPictures;
};

// Works in two passes: it first walks the pages and gathers the albums and pictures they name,
// then checks each gathered album once, however many pages show it. A page added to the service is
// covered by adding a collect() call to the first pass.
TEST_F(SampleCatalogue, EveryAlbumAnyPageNamesIsWholeWithPostersEpisodesAndComments)
{
    // Home: the focus list and the sections of the home channel's columns.
    collect(videos("/mobile/home/focus.json?pageSize=7"), "focus");
    const QJsonArray channels = json("/mobile/channel/list.json").value("data").toObject().value("cateCodes").toArray();
    ASSERT_GE(channels.size(), 7);
    for (const QJsonValue& c : channels) {
        const QString code = c.toObject().value("cateCode").toString();
        const QJsonArray columns =
            json("/mobile/column/list.json?cateCode=" + code).value("data").toObject().value("columns").toArray();
        for (const QJsonValue& column : columns) {
            const QJsonObject o = column.toObject();
            // The query is appended straight to `video_url`, so that address must already end in a
            // way that lets a parameter follow.
            collect(videos(o.value("video_url").toString() + "cateCode=" + code + "&columnId="
                           + o.value("columnId").toString() + "&pageSize=12"),
                    "column " + code);
        }
        // Every page of the channel's albums.
        for (int page = 1;; ++page) {
            const QJsonObject data = json("/search2/album.json?cateCode=" + code + "&page=" + QString::number(page)
                                          + "&pageSize=20")
                                         .value("data")
                                         .toObject();
            collect(data.value("videos").toArray(), "channel " + code);
            // With a count of 45, pages 1 and 2 reach 20 and 40 and the loop goes on; page 3
            // reaches 60 and ends it. An answer without a count reads as 0 and ends the loop after
            // the first page, so a broken channel cannot keep it running.
            if (page * 20 >= data.value("count").toInt())
                break;
        }
    }
    // Rankings, search (the hot words and the service's own keyword), the
    // detail page's recommendations and related row.
    for (const char* type : {"movie/top", "teleplay/top", "animation/top50"})
        collect(videos(QString("/%1/views/daily.json").arg(type)), "rank");
    QStringList keywords{QString::fromUtf8("渡口")};
    for (const QJsonValue& hot : json("/searcher/hot.json").value("data").toObject().value("hotList").toArray())
        keywords << hot.toObject().value("tv_name").toString();
    for (const QString& key : keywords) {
        const QJsonObject exact = json("/search2/keyword/album.json?key=" + key).value("data").toObject();
        collect(exact.value("albums").toArray(), "search " + key);
        // The logos of the sites that offer them.
        for (const QJsonValue& album : exact.value("albums").toArray())
            for (const QJsonValue& site : album.toObject().value("video_list").toArray())
                if (site.toObject().contains("img"))
                    listPictures.insert(site.toObject().value("img").toString());
        // Going through a JSON object this way gives its values and not its keys, so the person's
        // album lists are collected whatever names they are grouped under.
        for (const QJsonValue& videosOfStar : exact.value("star").toObject().value("relate_videos").toObject())
            collect(videosOfStar.toArray(), "search star " + key);
        collect(videos("/search2/keyword/video.json?key=" + key + "&page=1&pageSize=50"), "search videos " + key);
    }
    collect(videos("/search2/recommend.json?cid=2"), "recommended");
    collect(json("/mobile/api/channel.action").value("videos").toArray(), "related");
    // Keeps the second pass from succeeding because the first one gathered little or nothing.
    ASSERT_GE(named.size(), 100u);

    for (const auto& [sid, titles] : named) {
        SCOPED_TRACE("album " + std::to_string(sid) + " on " + shownOn[sid].values().join(", ").toStdString());
        const QJsonObject info = json(QString("/set/info2/%1.json").arg(sid)).value("data").toObject();
        // An answer without facts reads as number 0 and stops the whole test here, as the checks
        // below would only repeat the same failure.
        ASSERT_EQ(info.value("sid").toInt(), sid);
        // The name the pages show is the album's.
        EXPECT_EQ(titles, QSet<QString>{info.value("albumTitle").toString()});
        for (const char* fact : {"director", "main_actor", "area", "tv_cont_cats", "tv_desc"})
            EXPECT_FALSE(info.value(fact).toString().trimmed().isEmpty()) << fact;
        EXPECT_GT(info.value("tv_year").toInt(), 1900);
        EXPECT_GT(info.value("tv_score").toDouble(), 0.0);
        const int episodes = info.value("vcount").toInt();
        EXPECT_GT(episodes, 0);
        // The planned total may be larger than the number of episodes out so far, but not smaller.
        EXPECT_GE(info.value("totalSet").toInt(), episodes);
        EXPECT_TRUE(isPicture(info.value("ver_big_pic").toString()));
        EXPECT_TRUE(isPicture(info.value("hor_big_pic").toString()));

        // Its episodes (a variety show's by month), the first one playable in every definition.
        QJsonArray list;
        // The months come from the album's own facts, and their lists are joined into one. Its
        // length must then equal `vcount` below, which shows a month that is missing or listed
        // twice.
        if (info.contains("yms")) {
            for (const QJsonValue& year : info.value("yms").toArray())
                for (const QJsonValue& month : year.toObject().value("ms").toArray())
                    for (const QJsonValue& v : json(QString("/search2/zongyi.json?sid=%1&year=%2&month=%3")
                                                        .arg(sid)
                                                        .arg(year.toObject().value("tv_year").toInt())
                                                        .arg(month.toInt()))
                                                   .value("data")
                                                   .toObject()
                                                   .value("videos")
                                                   .toArray())
                        list.append(v);
        } else {
            // The page size is the episode count itself, so a single page must bring them all.
            list = json(QString("/set/list2/%1.json?page=1&pagesize=%2").arg(sid).arg(episodes))
                       .value("data")
                       .toObject()
                       .value("videos")
                       .toArray();
        }
        ASSERT_EQ(list.size(), episodes);
        QJsonObject first = list.first().toObject();
        // Some lists wrap an episode's fields in an inner `map` object; unwrapping it lets the
        // checks below read both shapes alike.
        if (first.contains("map"))
            first = first.value("map").toObject();
        for (const char* definition : {"url_nor", "url_high", "url_super", "url_ori"}) {
            const CatalogueAnswer playlist = get(first.value(definition).toString());
            EXPECT_EQ(playlist.status, 200) << definition;
            EXPECT_TRUE(playlist.body.startsWith("#EXTM3U")) << definition;
        }
        EXPECT_TRUE(isPicture(first.value("video_big_pic").toString()));

        const QJsonObject comments =
            json(QString("/comment/reply/list.do?subobjid=%1&start=0&size=10").arg(sid)).value("data").toObject();
        EXPECT_FALSE(comments.value("list").toArray().isEmpty());
    }
    for (const QString& picture : std::as_const(listPictures))
        EXPECT_TRUE(isPicture(picture)) << picture.toStdString();
}

TEST_F(SampleCatalogue, EveryChannelHasWholeFiltersAndItsOwnIcon)
{
    const QJsonArray channels = json("/mobile/channel/list.json").value("data").toObject().value("cateCodes").toArray();
    QSet<QByteArray> icons;
    for (const QJsonValue& c : channels) {
        const QJsonObject channel = c.toObject();
        const QString code = channel.value("cateCode").toString();
        SCOPED_TRACE(code.toStdString());
        const CatalogueAnswer icon = get(channel.value("icon").toString().replace(".png", "_11@2x.png"));
        EXPECT_TRUE(icon.body.startsWith("\x89PNG"));
        icons.insert(icon.body);
        // The home and live pages have no filters; every other channel sorts and filters.
        if (code == "0" || code == "9002") {
            EXPECT_FALSE(channel.contains("cate_api"));
            continue;
        }
        const QJsonArray rows = json(channel.value("cate_api").toString()).value("data").toObject().value("categorys").toArray();
        ASSERT_GE(rows.size(), 2);
        for (const QJsonValue& r : rows) {
            const QJsonObject row = r.toObject();
            EXPECT_FALSE(row.value("cateName").toString().isEmpty());
            EXPECT_GE(row.value("cateValues").toArray().size(), 2);
            // The two lists go together by position, so a difference in length would leave a value
            // without its search key.
            EXPECT_EQ(row.value("cateValues").toArray().size(), row.value("searchKeys").toArray().size());
        }
    }
    // The set compares the icons byte for byte. Two channels with the same picture under different
    // addresses would leave it one short.
    EXPECT_EQ(icons.size(), channels.size());
}

TEST_F(SampleCatalogue, EachChannelListsItsOwnKindAndEachFilterNarrowsToMatchingAlbums)
{
    // A channel's albums, all of them on one page, or one page of them.
    const auto listed = [this](const QString& query, int page = 1, int size = 200) {
        // A list and not a set, because the paging check at the end compares the order too. The
        // default page of 200 has to hold a whole channel; if one outgrew it, the comparison with
        // the service's `count` would fail.
        QList<int> sids;
        for (const QJsonValue& v : videos(QString("/search2/album.json?%1&page=%2&pageSize=%3").arg(query).arg(page).arg(size)))
            sids << v.toObject().value("sid").toInt();
        return sids;
    };
    // One query and what its results must satisfy. An empty filter stands for the whole channel,
    // where only the kind of album is checked.
    struct Case {
        const char* channel;
        int cid; // the kind of album the channel lists
        const char* filter;
        // The album's facts as the catalogue gives them, matched to the filter.
        std::function<bool(const QJsonObject&)> matches;
    };
    const auto area = [](const char* name) {
        return [name](const QJsonObject& info) { return info.value("area").toString() == QString::fromUtf8(name); };
    };
    const auto category = [](const char* name) {
        return [name](const QJsonObject& info) {
            // Splits at the full-width comma and compares whole names, so 家庭 matches in "喜剧，家庭"
            // but would not match a longer name that merely contains it.
            return info.value("tv_cont_cats").toString().split(QString::fromUtf8("，")).contains(QString::fromUtf8(name));
        };
    };
    const auto any = [](const QJsonObject&) { return true; };
    const Case cases[] = {
        {"100", 1, "", any},
        {"101", 2, "", any},
        {"106", 7, "", any},
        {"115", 16, "", any},
        {"122", 25, "", any},
        {"100", 1, "cat=101", category("喜剧")},
        {"100", 1, "cat=102", category("动作")},
        {"100", 1, "area=6", area("香港")},
        {"100", 1, "area=7",
         [](const QJsonObject& info) {
             // This area is the remainder: it matches an album whose area is none of the three
             // named here.
             return !QStringList{QString::fromUtf8("内地"), QString::fromUtf8("香港"), QString::fromUtf8("台湾")}.contains(
                 info.value("area").toString());
         }},
        {"100", 1, "area=5&cat=108", [&](const QJsonObject& info) { return area("内地")(info) && category("家庭")(info); }},
        {"100", 1, "year=2013", [](const QJsonObject& info) { return info.value("tv_year").toInt() == 2013; }},
        {"101", 2, "cat=204", category("古装")},
        {"101", 2, "area=8", area("台湾")},
        {"115", 16, "area=5", area("内地")},
    };
    for (const Case& c : cases) {
        const QString channel = QString("cateCode=%1").arg(c.channel);
        const QString query = *c.filter ? channel + "&" + c.filter : channel;
        SCOPED_TRACE(query.toStdString());
        const QList<int> sids = listed(query);
        ASSERT_FALSE(sids.isEmpty());
        // Asks for a page of one album on purpose: `count` must tell the size of the whole result
        // and not of the page.
        EXPECT_EQ(json("/search2/album.json?" + query + "&page=1&pageSize=1").value("data").toObject().value("count").toInt(),
                  sids.size());
        // A filter leaves out some of the channel's albums.
        if (*c.filter)
            EXPECT_LT(sids.size(), listed(channel).size());
        for (const int sid : sids) {
            const QJsonObject info = json(QString("/set/info2/%1.json").arg(sid)).value("data").toObject();
            EXPECT_EQ(info.value("cid").toInt(), c.cid) << sid;
            EXPECT_TRUE(c.matches(info)) << sid;
        }
    }
    // The films come page by page as the client asks for them, more than one page of 30.
    const QList<int> films = listed("cateCode=100");
    EXPECT_GT(films.size(), 30);
    // Equality holds only while there are at most 60 films: 45 would come as 30 and 15. A
    // catalogue that grows past 60 needs a third page here. Comparing lists also shows an album
    // repeated or lost where the pages meet.
    EXPECT_EQ(listed("cateCode=100", 1, 30) + listed("cateCode=100", 2, 30), films);
}

TEST_F(SampleCatalogue, LiveChannelsPlayAndListTheProgrammesOfTheServicesDay)
{
    const QJsonArray channels = json("/tv_live/live/liveBroadcast.json").value("data").toObject().value("list").toArray();
    int shown = 0;
    for (const QJsonValue& c : channels) {
        const QJsonObject channel = c.toObject();
        // Entries without a `tvId` are passed over, and `shown` counts the rest so that a list
        // holding no real channel fails at the end.
        if (!channel.contains("tvId"))
            continue;
        ++shown;
        SCOPED_TRACE(channel.value("name").toString().toStdString());
        EXPECT_FALSE(channel.value("name").toString().isEmpty());
        EXPECT_TRUE(isPicture(channel.value("icoBigPic").toString()));
        // Both streams live: a playlist without an end whose every segment answers.
        for (const char* stream : {"liveUrl", "lowerUrl"}) {
            const QByteArray playlist = get(channel.value(stream).toString()).body;
            EXPECT_TRUE(playlist.startsWith("#EXTM3U")) << stream;
            EXPECT_FALSE(playlist.contains("#EXT-X-ENDLIST")) << stream;
            int segments = 0;
            // In these playlists a line that starts with `/` is a segment's path, while tags start
            // with `#`. Counting them keeps a playlist without segments from passing.
            for (const QByteArray& line : playlist.split('\n'))
                if (line.startsWith('/')) {
                    ++segments;
                    EXPECT_EQ(get(QString::fromLatin1(line)).status, 200) << line.toStdString();
                }
            EXPECT_GE(segments, 3) << stream;
        }

        const QJsonObject guide =
            json(QString("/tv_live/live/LiveDetail.json?tvId=%1&idate=").arg(channel.value("tvId").toInt()))
                .value("data")
                .toObject();
        // The service's clock, and programmes of its day: some over, one on now, some to come.
        const QDateTime now = QDateTime::fromString(guide.value("time").toString(), "yyyy-MM-dd HH:mm:ss");
        ASSERT_TRUE(now.isValid());
        int before = 0, after = 0;
        for (const QJsonValue& p : guide.value("menu").toArray()) {
            if (!p.isObject())
                continue;
            const QJsonObject programme = p.toObject();
            EXPECT_FALSE(programme.value("name").toString().isEmpty());
            // The format is 19 characters long. Anything after the seconds is cut off, because
            // fromString() needs the text to match the format whole. A start that still cannot be
            // read is an invalid date and fails the comparison with the service's day.
            const QDateTime start = QDateTime::fromString(programme.value("startDate").toString().left(19), "yyyy-MM-dd HH:mm:ss");
            EXPECT_EQ(start.date(), now.date());
            (start <= now ? before : after) += 1;
        }
        // A programme that starts at this very second counts as begun, so `before` includes the
        // one on now.
        EXPECT_GE(before, 1);
        EXPECT_GE(after, 1);
    }
    EXPECT_GE(shown, 1);
}

TEST_F(SampleCatalogue, SearchFindsEveryAlbumByItsTitleItsActorsAndItsDirector)
{
    int albums = 0;
    for (const QStringList& f : catalogueAlbums()) {
        ++albums;
        const int aid = f[0].toInt();
        // The title's longest word, and a part of it in small letters.
        QString word;
        // The strict comparison keeps the first of several words of equal length. For "Lantern
        // Street" the word is "Lantern", with 7 letters against 6.
        for (const QString& w : f[6].split(' ', Qt::SkipEmptyParts))
            if (w.size() > word.size())
                word = w;
        // Dropping the first letter and lowering the rest turns "Lantern" into "antern", which is
        // found only if the search looks inside words and ignores case. A word of one or two
        // characters, such as 渡口, is used whole.
        const QString part = word.size() >= 3 ? word.mid(1, word.size() - 1).toLower() : word;
        // Takes the first piece of the actors' column, split at 、 or at a space. value(0) gives an
        // empty string when there is none, and the ASSERT in the loop reports that.
        const QString actor = f[8].split(QRegularExpression(QString::fromUtf8("[、 ]")), Qt::SkipEmptyParts).value(0);
        const QString director = f[7];
        for (const QString& key : {word, part, actor, director}) {
            ASSERT_FALSE(key.isEmpty()) << aid;
            EXPECT_TRUE(found(key).contains(aid))
                << "a search for " << key.toStdString() << " does not find " << f[6].toStdString();
        }
    }
    EXPECT_GE(albums, 100);

    // A person's whole name: that person is the star, with their albums.
    const QJsonObject exact = json(QString::fromUtf8("/search2/keyword/album.json?key=宋青衫")).value("data").toObject();
    EXPECT_EQ(exact.value("star").toObject().value("name").toString(), QString::fromUtf8("宋青衫"));
    ASSERT_EQ(exact.value("albums").toArray().size(), 1);
    EXPECT_EQ(exact.value("albums").toArray().first().toObject().value("tv_name").toString(), "Lantern Street");
    // What no album holds finds nothing.
    EXPECT_TRUE(json("/search2/keyword/album.json?key=zzqx").value("data").toObject().isEmpty());
    // The default of -1 tells a missing count from a real 0: an answer without the field fails
    // here.
    EXPECT_EQ(json("/search2/keyword/video.json?key=zzqx&page=1&pageSize=20").value("data").toObject().value("count").toInt(-1), 0);
}

TEST_F(SampleCatalogue, TheServicesOwnKeywordFindsEveryAlbumWhoseTitleHoldsIt)
{
    const QString word = QString::fromUtf8(sample::search::kFoundKeyword);
    QSet<int> holding;
    for (const QStringList& f : catalogueAlbums())
        if (f[6].contains(word))
            holding.insert(f[0].toInt());
    // Ties the catalogue file to the service's constant: adding or removing an album whose title
    // holds the keyword means changing `kFoundVideoCount` as well.
    ASSERT_EQ(holding.size(), sample::search::kFoundVideoCount);

    // The video search pages them all, its own albums "渡口 1" to "渡口 45" first.
    const QJsonObject general =
        json("/search2/keyword/video.json?key=" + word + "&page=1&pageSize=500").value("data").toObject();
    EXPECT_EQ(general.value("count").toInt(), holding.size());
    QList<int> listed;
    for (const QJsonValue& v : general.value("videos").toArray())
        listed << v.toObject().value("sid").toInt();
    EXPECT_EQ(QSet<int>(listed.begin(), listed.end()), holding);
    EXPECT_EQ(listed.mid(0, 2), (QList<int>{6301, 6302}));
    // As a part of the word finds them.
    EXPECT_TRUE(found(QString::fromUtf8("渡")).contains(holding));

    // The exact search: its own four albums, then as many more as any keyword lists.
    const QJsonArray exact = json("/search2/keyword/album.json?key=" + word).value("data").toObject().value("albums").toArray();
    ASSERT_EQ(exact.size(), 10);
    QList<int> sids;
    for (const QJsonValue& v : exact) {
        sids << v.toObject().value("sid").toInt();
        EXPECT_TRUE(v.toObject().value("tv_name").toString().contains(word)) << sids.last();
    }
    EXPECT_EQ(sids.mid(0, 4), (QList<int>{6001, 6002, 6003, 6004}));
    // Ten different numbers among ten entries: the six that follow the service's own four repeat
    // none of them.
    EXPECT_EQ(QSet<int>(sids.begin(), sids.end()).size(), 10);
}

TEST_F(SampleCatalogue, EveryAlbumHasCommentsOfItsOwn)
{
    // Two albums never say the same: each list is made from its album.
    std::map<QStringList, int> saidOf;
    for (const QStringList& f : catalogueAlbums()) {
        const int aid = f[0].toInt();
        QStringList said;
        for (const QJsonValue& v : json(QString("/comment/reply/list.do?subobjid=%1&start=0&size=20").arg(aid))
                                       .value("data")
                                       .toObject()
                                       .value("list")
                                       .toArray())
            said << v.toObject().value("content").toString();
        EXPECT_GE(said.size(), 3) << aid;
        // emplace() leaves an existing entry alone and returns it, so on a collision `earlier`
        // still names the album that had these comments first, which the message then reports.
        const auto [earlier, isNew] = saidOf.emplace(said, aid);
        EXPECT_TRUE(isNew) << aid << " has the comments of " << earlier->second << ": "
                           << said.join(" | ").toStdString();
    }
    EXPECT_GE(saidOf.size(), 100u);
}

TEST_F(SampleCatalogue, SuggestionsForAPrefixAreTheTitlesThatHoldIt)
{
    struct Case {
        const char* prefix;
        const char* title; // among the suggestions
    };
    // The pairs cover a match at the start of a title, one in the middle with a different case
    // ("lan" in "Red Lantern Inn"), a prefix cut inside a word, and Chinese text.
    const Case cases[] = {{"Lan", "Lantern Street"}, {"lan", "Red Lantern Inn"}, {"Rive", "River Valley Year"},
                          {"渡口之", "渡口之夜"},    {"Kite", "Kite Festival"}};
    for (const Case& c : cases) {
        const QString prefix = QString::fromUtf8(c.prefix);
        QStringList words;
        for (const QJsonValue& v : json("/searcher/hint.json?key=" + prefix).value("data").toObject().value("hints").toArray())
            words << v.toObject().value("tipName").toString();
        EXPECT_TRUE(words.contains(QString::fromUtf8(c.title))) << c.prefix << ": " << words.join('|').toStdString();
        // The other direction: besides the expected title, whatever else is suggested must hold
        // the prefix too, at any place and in either case.
        for (const QString& word : words)
            EXPECT_TRUE(word.contains(prefix, Qt::CaseInsensitive)) << c.prefix << ": " << word.toStdString();
    }
    EXPECT_TRUE(json("/searcher/hint.json?key=zzqx").value("data").toObject().value("hints").toArray().isEmpty());
}

} // namespace

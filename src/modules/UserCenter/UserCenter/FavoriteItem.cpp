/*
 * Moves favourite records between dictionaries, keyed archives and the album information that
 * pages display. The same field often has another key in each form: the album id is "sid" in the
 * dictionaries and "aid" in the archive, so a key can't be carried over from one form to another.
 * Both record classes archive the shared fields through one encode and decode pair, and
 * FavoriteItem then adds two entries of its own. The keys are the stored format, so a reader and
 * its writer have to change together.
 */
#include "modules/UserCenter/UserCenter/FavoriteItem.h"

#include "modules/DataCenter/DataCenter/VideoAlbum/VideoAlbum.h"
#include "modules/Utility/Classes/JSONObject/Shortcuts.h"

namespace {

using platform::keyed::ArchiveReader;
using platform::keyed::ArchiveWriter;
using platform::keyed::ObjectRef;

int favoriteInt(const QVariantMap& entry, const char* key)
{
    return int(Shortcuts::integerForKey(entry, QString::fromLatin1(key)));
}

QString favoriteText(const QVariantMap& entry, const char* key)
{
    return Shortcuts::stringForKey(entry, QString::fromLatin1(key));
}

// Sets a text entry unless the text is empty.
void favoriteSetText(QVariantMap& map, const char* key, const QString& value)
{
    if (!value.isEmpty())
        map.insert(QString::fromLatin1(key), value);
}

void favoriteEncodeText(ArchiveWriter::Coder& coder, const char* key, const QString& value)
{
    // Only a null text is left out. An empty one is still archived, whereas favoriteSetText drops
    // it from a dictionary.
    if (!value.isNull())
        coder.encodeObject(QString::fromLatin1(key), value);
}

QString favoriteDecodeText(const ArchiveReader& reader, ObjectRef ref, const char* key)
{
    const QVariant value = reader.decodeObject(ref, QString::fromLatin1(key));
    // A stored value of another type is dropped, not converted: a number 5 under the key gives a
    // null text, not "5".
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

} // namespace

// ---------------------------------------------------------------- archive fields

void FavouriteArchiveFields::encodeArchiveFields(ArchiveWriter::Coder& coder) const
{
    coder.encodeInt(QStringLiteral("aid"), aid);
    coder.encodeInt(QStringLiteral("id"), playId);
    favoriteEncodeText(coder, "url", videoURL);
    // The "highUrl" entry depends on the plain address: with videoURL null it is not written, and
    // decoding then gives a null videoUltraURL.
    if (!videoURL.isNull())
        favoriteEncodeText(coder, "highUrl", videoUltraURL);
    favoriteEncodeText(coder, "mobileUrl", downloadURL);
    favoriteEncodeText(coder, "tvFileLen10", downloadSize);
    coder.encodeInt(QStringLiteral("videoType"), videoType);
    favoriteEncodeText(coder, "pic", pictureURL);
    favoriteEncodeText(coder, "verPicUrl", verPictureURL);
    favoriteEncodeText(coder, "horPicUrl", horPictureURL);
    // The names cross here: the key "title" holds albumTitle and "videoTitle" holds title.
    // decodeArchiveFields crosses them in the same way, so changing one side alone would mix up
    // the two titles of archives already stored.
    favoriteEncodeText(coder, "title", albumTitle);
    favoriteEncodeText(coder, "videoTitle", title);
    favoriteEncodeText(coder, "vurl", vurl);
    favoriteEncodeText(coder, "director", director);
    favoriteEncodeText(coder, "year", year);
    favoriteEncodeText(coder, "timeLength", timeLength);
    favoriteEncodeText(coder, "mainActor", mainActor);
    favoriteEncodeText(coder, "type", type);
    favoriteEncodeText(coder, "des", description);
    favoriteEncodeText(coder, "playNum", playNum);
    coder.encodeInt(QStringLiteral("vcount"), currentTipNum);
    coder.encodeInt(QStringLiteral("total"), totalTipNum);
    // Written as a number object instead of through a typed call such as encodeInt, which is why
    // the decoder fetches it with decodeValue and tests its type before using it.
    coder.encodeObject(QStringLiteral("score"), double(score));
    // Leaving out an empty dictionary loses nothing, because the decoder turns a missing entry
    // into an empty map.
    if (!varietyChina_periodicals.isEmpty())
        coder.encodeObject(QStringLiteral("yms"), varietyChina_periodicals);
    favoriteEncodeText(coder, "upTime", varietyChina_upTime);
    favoriteEncodeText(coder, "varPubTime", varietyChina_pubTime);
    favoriteEncodeText(coder, "verBigPic", varietyChina_picUrl);
    coder.encodeInt(QStringLiteral("pid"), pid);
    coder.encodeInt(QStringLiteral("ipadNot"), ipadNot);
    coder.encodeInt(QStringLiteral("cid"), cid);
    coder.encodeInt(QStringLiteral("vTV_IS_DOWNLOAD"), isDownloadable);
    coder.encodeInt(QStringLiteral("vIP_LIMIT"), isIPLimite);
    favoriteEncodeText(coder, "lowUrl", mediumUrl);
    favoriteEncodeText(coder, "720P", originalUrl);
    favoriteEncodeText(coder, "cateCode", cateCode);
    coder.encodeInt(QStringLiteral("orgCode"), originalCode);
    favoriteEncodeText(coder, "tip", tip);
    favoriteEncodeText(coder, "tv_source", tvSource);
    coder.encodeBool(QStringLiteral("fee"), fee);
}

// Assigns each of the shared fields, whether or not the archive has an entry for it, so no earlier
// value of the record survives the call. Fields that only FavoriteItem has are left to its own
// initWithCoder.
void FavouriteArchiveFields::decodeArchiveFields(const ArchiveReader& reader, ObjectRef ref)
{
    const auto integer = [&](const char* key) { return int(reader.decodeInt(ref, QString::fromLatin1(key))); };
    const auto text = [&](const char* key) { return favoriteDecodeText(reader, ref, key); };
    aid = integer("aid");
    playId = integer("id");
    videoURL = text("url");
    videoUltraURL = text("highUrl");
    downloadURL = text("mobileUrl");
    downloadSize = text("tvFileLen10");
    videoType = integer("videoType");
    pictureURL = text("pic");
    verPictureURL = text("verPicUrl");
    horPictureURL = text("horPicUrl");
    albumTitle = text("title");
    title = text("videoTitle");
    vurl = text("vurl");
    director = text("director");
    year = text("year");
    timeLength = text("timeLength");
    mainActor = text("mainActor");
    type = text("type");
    description = text("des");
    playNum = text("playNum");
    currentTipNum = integer("vcount");
    totalTipNum = integer("total");
    const QVariant storedScore = reader.decodeValue(ref, QStringLiteral("score"));
    score = Shortcuts::isNumber(storedScore) ? Shortcuts::floatValue(storedScore) : 0.0f;
    varietyChina_periodicals = reader.decodeObject(ref, QStringLiteral("yms")).toMap();
    varietyChina_upTime = text("upTime");
    varietyChina_pubTime = text("varPubTime");
    varietyChina_picUrl = text("verBigPic");
    pid = integer("pid");
    ipadNot = integer("ipadNot");
    cid = integer("cid");
    // The presence test has to come first, since a missing integer reads as 0 and would look like
    // a stored 0. An archive without the key gives 1, while one that stores 0 keeps 0.
    isDownloadable = reader.containsValueForKey(ref, QStringLiteral("vTV_IS_DOWNLOAD")) ? integer("vTV_IS_DOWNLOAD") : 1;
    isIPLimite = integer("vIP_LIMIT");
    mediumUrl = text("lowUrl");
    originalUrl = text("720P");
    cateCode = text("cateCode");
    originalCode = integer("orgCode");
    tip = text("tip");
    tvSource = text("tv_source");
    fee = reader.decodeBool(ref, QStringLiteral("fee"));
}

// ---------------------------------------------------------------- FavoriteItem

FavoriteItemPtr FavoriteItem::initWithDictionary(const QVariantMap& entry)
{
    auto item = std::make_shared<FavoriteItem>();
    FavoriteItem& f = *item;
    f.aid = favoriteInt(entry, "sid");
    f.favorId = favoriteInt(entry, "favorid");
    f.vid = favoriteInt(entry, "vid");
    f.videoURL = favoriteText(entry, "video_url");
    f.videoType = favoriteInt(entry, "videoType");
    f.pictureURL = favoriteText(entry, "video_big_pic");
    f.verPictureURL = favoriteText(entry, "ver_big_pic");
    f.horPictureURL = favoriteText(entry, "hor_big_pic");
    f.videoSmallPicture = favoriteText(entry, "video_small_pic");
    f.verSmallPicture = favoriteText(entry, "ver_small_pic");
    f.horSmallPicture = favoriteText(entry, "hor_small_pic");
    // Three titles are kept apart: "albumTitle" goes to albumTitle, "sub_title" to title and
    // "tv_name" to videoTitle. The archive uses other keys for the first two but the same
    // "tv_name" for the last.
    f.albumTitle = favoriteText(entry, "albumTitle");
    f.title = favoriteText(entry, "sub_title");
    f.videoTitle = favoriteText(entry, "tv_name");
    // The flag is turned round: the dictionary says whether the favourite is a video, the field
    // whether it is an album. convertToDictionary turns it back.
    f.isCategoryItem = !Shortcuts::boolForKey(entry, QStringLiteral("isVideo"));
    f.director = favoriteText(entry, "director");
    f.year = favoriteText(entry, "tv_year");
    f.timeLength = favoriteText(entry, "time_length");
    f.mainActor = favoriteText(entry, "main_actor");
    f.area = favoriteText(entry, "area");
    f.type = favoriteText(entry, "tv_cont_cats");
    f.description = favoriteText(entry, "tv_desc");
    f.playNum = favoriteText(entry, "tv_play_order");
    f.currentTipNum = favoriteInt(entry, "vcount");
    f.totalTipNum = favoriteInt(entry, "totalSet");
    f.score = Shortcuts::floatForKey(entry, QStringLiteral("tv_score"));
    f.keyWord = favoriteText(entry, "keyWord");
    f.vurl = favoriteText(entry, "tv_url");
    f.varietyChina_periodicals = Shortcuts::dictionaryForKey(entry, QStringLiteral("yms"));
    f.varietyChina_upTime = favoriteText(entry, "upTime");
    f.varietyChina_pubTime = favoriteText(entry, "varPubTime");
    f.varietyChina_picUrl = favoriteText(entry, "verBigPic");
    f.pid = favoriteInt(entry, "pid");
    f.ipadNot = favoriteInt(entry, "ipadNot");
    f.cid = favoriteInt(entry, "cid");
    f.isDownloadable = favoriteInt(entry, "vTV_IS_DOWNLOAD");
    f.isIPLimite = favoriteInt(entry, "vIP_LIMIT");
    f.mediumUrl = favoriteText(entry, "lowUrl");
    f.originalUrl = favoriteText(entry, "720P");
    f.cateCode = favoriteText(entry, "cateCode");
    f.originalCode = favoriteInt(entry, "orgCode");
    f.tip = favoriteText(entry, "tip");
    f.tvSource = favoriteText(entry, "tv_source");
    f.fee = Shortcuts::boolForKey(entry, QStringLiteral("fee"));
    return item;
}

QVariantMap FavoriteItem::convertToDictionary() const
{
    QVariantMap d;
    d.insert(QStringLiteral("sid"), aid);
    d.insert(QStringLiteral("favorid"), favorId);
    d.insert(QStringLiteral("vid"), vid);
    favoriteSetText(d, "url", videoURL);
    d.insert(QStringLiteral("videoType"), videoType);
    favoriteSetText(d, "video_big_pic", pictureURL);
    favoriteSetText(d, "ver_big_pic", verPictureURL);
    favoriteSetText(d, "hor_big_pic", horPictureURL);
    favoriteSetText(d, "video_small_pic", videoSmallPicture);
    favoriteSetText(d, "ver_small_pic", verSmallPicture);
    favoriteSetText(d, "hor_small_pic", horSmallPicture);
    // Has to be written before the album title is looked at, which may replace it. With title
    // "Part 3" and album title "Story" the entry ends up as "Story"; with an album title that ends
    // with "集" it stays "Part 3".
    favoriteSetText(d, "sub_title", title);
    if (!albumTitle.isEmpty()) {
        d.insert(QStringLiteral("albumTitle"), albumTitle);
        // An album title that does not end with "集" stands for the subtitle.
        if (!albumTitle.endsWith(QChar(u'集')))
            d.insert(QStringLiteral("sub_title"), albumTitle);
    }
    favoriteSetText(d, "tv_name", videoTitle);
    d.insert(QStringLiteral("isVideo"), !isCategoryItem);
    favoriteSetText(d, "director", director);
    favoriteSetText(d, "tv_year", year);
    favoriteSetText(d, "time_length", timeLength);
    favoriteSetText(d, "main_actor", mainActor);
    favoriteSetText(d, "tv_cont_cats", type);
    favoriteSetText(d, "tv_desc", description);
    favoriteSetText(d, "tv_play_order", playNum);
    favoriteSetText(d, "keyWord", keyWord);
    d.insert(QStringLiteral("vcount"), currentTipNum);
    d.insert(QStringLiteral("totalSet"), totalTipNum);
    d.insert(QStringLiteral("tv_score"), double(score));
    // A display text made from the two counts, which initWithDictionary does not read back. Counts
    // of 3 and 12 give "3/12", a current count of 0 with a total of 12 gives "12/0", and a
    // negative count on either side gives no entry.
    if (currentTipNum >= 0 && totalTipNum >= 0)
        d.insert(QStringLiteral("tipNum"), currentTipNum != 0 ? QStringLiteral("%1/%2").arg(currentTipNum).arg(totalTipNum)
                                                               : QStringLiteral("%1/0").arg(totalTipNum));
    favoriteSetText(d, "tv_url", vurl);
    if (!varietyChina_periodicals.isEmpty())
        d.insert(QStringLiteral("yms"), varietyChina_periodicals);
    favoriteSetText(d, "upTime", varietyChina_upTime);
    favoriteSetText(d, "varPubTime", varietyChina_pubTime);
    // This picture takes over "video_big_pic", so the step must stay after the one that writes
    // pictureURL there. An item read back from the dictionary then has this picture as its
    // pictureURL too.
    if (!varietyChina_picUrl.isEmpty()) {
        d.insert(QStringLiteral("video_big_pic"), varietyChina_picUrl);
        d.insert(QStringLiteral("verBigPic"), varietyChina_picUrl);
    }
    d.insert(QStringLiteral("pid"), pid);
    d.insert(QStringLiteral("ipadNot"), ipadNot);
    d.insert(QStringLiteral("cid"), cid);
    d.insert(QStringLiteral("vTV_IS_DOWNLOAD"), isDownloadable);
    d.insert(QStringLiteral("vIP_LIMIT"), isIPLimite);
    favoriteSetText(d, "lowUrl", mediumUrl);
    favoriteSetText(d, "720P", originalUrl);
    favoriteSetText(d, "cateCode", cateCode);
    d.insert(QStringLiteral("orgCode"), originalCode);
    favoriteSetText(d, "tip", tip);
    favoriteSetText(d, "tv_source", tvSource);
    d.insert(QStringLiteral("fee"), fee ? 1 : 0);
    return d;
}

QVariantMap FavoriteItem::convertToVideoAlbumDict() const
{
    QVariantMap d;
    // A cid below 1 is raised to 1 in the dictionary only. The field keeps its value, and the
    // category test that follows looks at the field.
    d.insert(QStringLiteral("cid"), cid < 1 ? 1 : cid);
    // The item's own code wins and is passed as text. Without one, a cid of 7 gets the number 106,
    // so the entry may be a text or an integer, and for other cids it is absent.
    if (!cateCode.isEmpty())
        d.insert(QStringLiteral("cateCode"), cateCode);
    else if (cid == 7)
        d.insert(QStringLiteral("cateCode"), 106);
    // Ids of 0 or less mean that there is none, so the key is left out instead of passing an id
    // that matches nothing.
    if (vid > 0)
        d.insert(QStringLiteral("vid"), vid);
    if (aid > 0)
        d.insert(QStringLiteral("sid"), aid);
    d.insert(QStringLiteral("videoTvType"), 1);
    d.insert(QStringLiteral("tv_score"), double(score));
    favoriteSetText(d, "main_actor", mainActor);
    favoriteSetText(d, "director", director);
    favoriteSetText(d, "albumTitle", albumTitle);
    favoriteSetText(d, "tv_name", videoTitle);
    // An album is type 1, a single video type 0.
    d.insert(QStringLiteral("type"), isCategoryItem);
    d.insert(QStringLiteral("totalSet"), totalTipNum);
    favoriteSetText(d, "tv_desc", description);
    // The first picture that is not empty is used, in the order vertical, variety, general. With
    // only pictureURL set, that address appears under both "ver_big_pic" and "video_big_pic"; with
    // all three empty, favoriteSetText writes no entry.
    const QString vertical = !verPictureURL.isEmpty() ? verPictureURL
                             : !varietyChina_picUrl.isEmpty() ? varietyChina_picUrl
                                                              : pictureURL;
    favoriteSetText(d, "ver_big_pic", vertical);
    favoriteSetText(d, "video_big_pic", pictureURL);
    favoriteSetText(d, "hor_big_pic", horPictureURL);
    favoriteSetText(d, "video_small_pic", videoSmallPicture);
    favoriteSetText(d, "ver_small_pic", verSmallPicture);
    favoriteSetText(d, "hor_small_pic", horSmallPicture);
    favoriteSetText(d, "tv_year", year);
    favoriteSetText(d, "keyWord", keyWord);
    // The album form has its own names for these three numbers: what the local copy calls
    // "ipadNot", "vTV_IS_DOWNLOAD" and "vIP_LIMIT" goes out as "mobileLimit", "isDownload" and
    // "ipLimit", with the values unchanged.
    d.insert(QStringLiteral("mobileLimit"), ipadNot);
    d.insert(QStringLiteral("isDownload"), isDownloadable);
    d.insert(QStringLiteral("ipLimit"), isIPLimite);
    d.insert(QStringLiteral("orgCode"), originalCode);
    d.insert(QStringLiteral("tip"), QString(QLatin1String("")));
    favoriteSetText(d, "tv_source", tvSource);
    d.insert(QStringLiteral("fee"), fee ? 1 : 0);
    return d;
}

std::shared_ptr<VideoAlbum> FavoriteItem::convertToVideoAlbum() const
{
    // The album is built from that dictionary alone, so a field that the album should show has to
    // be added there first.
    return VideoAlbum::videoAlbumWithAlbumInfoJSONDictionary(convertToVideoAlbumDict());
}

ObjectRef FavoriteItem::encodeWithCoder(ArchiveWriter& writer) const
{
    ArchiveWriter::Coder coder = writer.coder();
    encodeArchiveFields(coder);
    favoriteEncodeText(coder, "tv_name", videoTitle);
    // Unlike in the dictionaries, the archive's "isVideo" holds isCategoryItem without turning it
    // round: an album is stored as true here and as false by convertToDictionary. initWithCoder
    // relies on this, so both sides must keep the same sense.
    coder.encodeBool(QStringLiteral("isVideo"), isCategoryItem);
    return writer.addObject({QStringLiteral("FavoriteItem"), QStringLiteral("NSObject")}, coder);
}

// Restores only what encodeWithCoder wrote. The fields favorId, vid, area, keyWord and the three
// small pictures are not archived and keep their defaults, so an item from an archive carries less
// than one built from a dictionary. The class recorded for ref is not checked here; the caller has
// to pass a reference to the right object.
FavoriteItemPtr FavoriteItem::initWithCoder(const ArchiveReader& reader, ObjectRef ref)
{
    auto item = std::make_shared<FavoriteItem>();
    item->decodeArchiveFields(reader, ref);
    item->videoTitle = favoriteDecodeText(reader, ref, "tv_name");
    item->isCategoryItem = reader.decodeBool(ref, QStringLiteral("isVideo"));
    return item;
}

// ---------------------------------------------------------------- FavouriteItem

ObjectRef FavouriteItem::encodeWithCoder(ArchiveWriter& writer) const
{
    ArchiveWriter::Coder coder = writer.coder();
    encodeArchiveFields(coder);
    // This class adds no fields, so the shared set is the whole record. The names run from the
    // class itself to its root ancestor, the order in which a keyed archive lists a class chain.
    return writer.addObject({kClassName, QStringLiteral("NSObject")}, coder);
}

FavouriteItemPtr FavouriteItem::initWithCoder(const ArchiveReader& reader, ObjectRef ref)
{
    auto item = std::make_shared<FavouriteItem>();
    item->decodeArchiveFields(reader, ref);
    return item;
}

/*
 * Turns an action address into a command in two stages. read() splits the address into its number
 * and its raw values; getActionCommand() then picks the class name by that number and builds the
 * argument list, refusing some combinations with null. The list starts as the "more" value alone
 * and grows through appendArgs, so successive calls add their values in order ahead of it.
 */
#include "modules/ActionParser/ActionParser/ActionCommandFactory.h"

#include "modules/ActionParser/ActionParser/ActionUrlParsUtility.h"
#include "modules/Utility/Classes/Additions/URLEncoding.h"

#include <QJsonDocument>

#include <algorithm>

using namespace ActionUrlParsUtility;

namespace {

// The command classes of the actions that carry no values of their own
// (1.7 to 1.16), by sub-type.
const char* const kActionCommandFactoryPlainPages[] = {
    "ActionCommandOpenRankingList", "ActionCommandOpenUserCenter", "ActionCommandOpenDownload",
    "ActionCommandOpenUpload",      "ActionCommandOpenFavourite",  "ActionCommandOpenSubscribe",
    "ActionCommandOpenSetting",     "ActionCommandOpenFeedback",   "ActionCommandOpenHelp",
    "ActionCommandOpenAppCenter",
};

// The category target of action 2.4: ex1 percent-decoded, read as JSON.
QVariant actionCommandFactoryJson(const QString& encoded)
{
    // Decoding comes first because the quotes and braces of the JSON may themselves be
    // percent-encoded.
    const QString text = URLEncodeExtended::urlDedcodeStringUsingEncoding(encoded, "UTF-8");
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    // The invalid QVariant lets the caller tell unreadable JSON from a decoded value.
    if (error.error != QJsonParseError::NoError || document.isNull())
        return QVariant();
    return document.toVariant();
}

} // namespace

ActionCommandFactory ActionCommandFactory::read(const QString& actionUrl, const QString& prefix)
{
    ActionCommandFactory f;
    f.actionUrl = actionUrl;
    const auto number = parseCmdId(actionUrl, prefix);
    // The early return leaves cmdType at 2, which getActionCommand() answers with null.
    if (!number)
        return f;
    f.cmdType = number->type;
    f.cmdSubType = number->subType;
    f.urls = parseUrls(actionUrl);
    f.sid = getValueForKey(QStringLiteral("sid"), actionUrl);
    f.vid = getValueForKey(QStringLiteral("vid"), actionUrl);
    f.cid = getValueForKey(QStringLiteral("cid"), actionUrl);
    f.cateCode = getValueForKey(QStringLiteral("catecode"), actionUrl);
    f.open = getValueForKey(QStringLiteral("open"), actionUrl);
    f.ex1 = getValueForKey(QStringLiteral("ex1"), actionUrl);
    f.ex2 = getValueForKey(QStringLiteral("ex2"), actionUrl);
    f.ex3 = getValueForKey(QStringLiteral("ex3"), actionUrl);
    f.more = getValueForKey(QStringLiteral("more"), actionUrl);
    return f;
}

ActionCommandPtr ActionCommandFactory::getActionCommand() const
{
    if (cmdType != 0 && cmdType != 1)
        return nullptr;
    auto command = std::make_shared<ActionCommand>();
    command->actionUrl = actionUrl;
    command->exParams = more;
    // The list must already end with exParams, because appendArgs removes the last item before it
    // adds values.
    command->args = {more};
    command->openNewPage = boolValue(open);

    const QVariantList album{sid, cid, cateCode};
    // The order is sid, cid, cateCode, vid; the targets read arguments by position, so it must not
    // change.
    const QVariantList single = album + QVariantList{vid};
    // The list can be absent or present but empty; first() may be called only when this is true.
    const bool hasUrl = urls && !urls->isEmpty();
    // The single web page (1.18) and the installer page (2.1): the address,
    // the web type, the configuration mask (only for web type 0) and the title.
    auto webPage = [&](const char* name) {
        command->className = QLatin1String(name);
        // Without an address the command is still made, carrying just the "more" value.
        if (!hasUrl)
            return true;
        if (!isWebAddress(urls->first()))
            return false;
        const int specialType = intValue(ex1);
        // With ex1 read as 2 and ex2 as 5 the mask passed on is "0"; with ex1 read as 0 it is "5".
        const int masks = specialType != 0 ? 0 : intValue(ex2);
        command->appendArgs({urls->first(), ex1, QString::number(masks), ex3});
        return true;
    };
    auto plain = [&](const char* name, const QVariantList& values) {
        command->className = QLatin1String(name);
        command->appendArgs(values);
        return true;
    };

    bool made = false;
    // Back to the number as written in the address: action 1.17 has cmdSubType 16 and b 17.
    const int b = cmdSubType + 1;
    if (cmdType == 0) {
        switch (b) {
        case 1:
            // The vid wins when both are given; sid and the other album values still travel in the
            // list.
            if (!vid.isEmpty())
                made = plain("ActionCommandOpenSingleVideoMidPage", single);
            else if (!sid.isEmpty())
                made = plain("ActionCommandOpenAlbumVideoMidPage", album);
            break;
        case 2: made = plain("ActionCommandOpenCommonChannel", {cid}); break;
        case 3: made = plain("ActionCommandOpenLiveChannel", {}); break;
        case 4: made = plain("ActionCommandOpenSearchResult", {ex1}); break;
        case 5: made = plain("ActionCommandOpenCritics", {sid}); break;
        case 6: made = plain("ActionCommandOpenComment", {sid}); break;
        case 17:
            switch (intValue(ex1)) {
            case 1: made = plain("ActionCommandOpenFullScreenPlayInApp", single); break;
            case 2: made = plain("ActionCommandOpenFullScreenPlayInWebView", single); break;
            case 3:
                // The address is tested before the command is filled, and a refusal leaves made
                // false.
                made = isWebAddress(ex3) && plain("ActionCommandOpenFullScreenPlayLiveStream", {ex2, ex3});
                break;
            default: break;
            }
            break;
        case 18: made = webPage("ActionCommandOpenSingleHTML5"); break;
        case 19:
            made = plain("ActionCommandOpenHTML5AndPlayer", single);
            // A second append lands behind the four values of single: sid, cid, cateCode, vid,
            // address, ex3, ex1, ex2, more.
            if (hasUrl)
                command->appendArgs({urls->first(), ex3, ex1, ex2});
            break;
        case 20:
            made = plain("ActionCommandOpen2HTML5And1Player", single);
            // This tests for presence, not content: an empty list passes all_of and is still
            // handed on. The whole list takes one argument position, so the count stays at nine
            // however many addresses it holds.
            if (urls) {
                if (!std::all_of(urls->begin(), urls->end(), isWebAddress))
                    made = false;
                else
                    command->appendArgs({*urls, ex3, ex1, ex2});
            }
            break;
        default:
            // The range matches the ten names of the table: 7 reads index 0 and 16 reads index 9.
            // Other numbers leave made false.
            if (b >= 7 && b <= 16)
                made = plain(kActionCommandFactoryPlainPages[b - 7], {});
            break;
        }
    } else {
        switch (b) {
        case 1: made = webPage("ActionCommandAPKInstall"); break;
        case 2: made = plain("ActionCommandRurodAvuvuNextVideo", single + QVariantList{ex1, ex2}); break;
        case 3: made = plain("ActionCommandRurodAvuvuIWantYou", {vid, ex1}); break;
        case 4: {
            // The empty list adds nothing, so the command holds only "more" until a readable
            // target adds cid and the target ahead of it. An unreadable target still yields a
            // command.
            made = plain("ActionCommandGoToSpecifiedChannelAndCategoryVideo", {});
            const QVariant target = actionCommandFactoryJson(ex1);
            if (target.isValid())
                command->appendArgs({cid, target});
            break;
        }
        case 5: made = plain("ActionCommandLoginInfoSync", {ex1, ex2}); break;
        default: break;
        }
    }
    // A command that was partly filled before being refused is released here.
    return made ? command : nullptr;
}

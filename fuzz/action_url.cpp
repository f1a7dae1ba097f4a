// Action addresses from other applications, web pages and push messages:
// rewriting the older forms, finding the prefix, reading the command. Any
// text must give either no command or one of the command classes, with its
// argument list ending in the "more" value.
#include "modules/ActionParser/ActionParser/ActionCommandFactory.h"
#include "modules/ActionParser/ActionParser/ActionParser.h"
#include "modules/ActionParser/ActionParser/ActionUrlParsUtility.h"

#include <QSet>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// The class names the parser may answer with. A command class that is not listed here makes the
// fuzz target abort, so a new one has to be added. The set is built on the first call and reused
// for later inputs.
const QSet<QString>& actionUrlFuzzClasses()
{
    static const QSet<QString> names = {
        "ActionCommandOpenSingleVideoMidPage", "ActionCommandOpenAlbumVideoMidPage",
        "ActionCommandOpenCommonChannel", "ActionCommandOpenLiveChannel", "ActionCommandOpenSearchResult",
        "ActionCommandOpenCritics", "ActionCommandOpenComment", "ActionCommandOpenRankingList",
        "ActionCommandOpenUserCenter", "ActionCommandOpenDownload", "ActionCommandOpenUpload",
        "ActionCommandOpenFavourite", "ActionCommandOpenSubscribe", "ActionCommandOpenSetting",
        "ActionCommandOpenFeedback", "ActionCommandOpenHelp", "ActionCommandOpenAppCenter",
        "ActionCommandOpenFullScreenPlayInApp", "ActionCommandOpenFullScreenPlayInWebView",
        "ActionCommandOpenFullScreenPlayLiveStream", "ActionCommandOpenSingleHTML5",
        "ActionCommandOpenHTML5AndPlayer", "ActionCommandOpen2HTML5And1Player", "ActionCommandAPKInstall",
        "ActionCommandRurodAvuvuNextVideo", "ActionCommandRurodAvuvuIWantYou",
        "ActionCommandGoToSpecifiedChannelAndCategoryVideo", "ActionCommandLoginInfoSync",
    };
    return names;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString scheme = QStringLiteral("qumavideohd");
    // Invalid UTF-8 becomes replacement characters, so any input bytes give a usable string.
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const ActionParser parser(scheme);
    // Each input is tried as it stands and again behind the parser's own prefix, so that arbitrary
    // bytes also reach the command reading without having to contain the prefix themselves.
    for (const QString& url : {text, parser.prefix() + text}) {
        const QString converted = ActionUrlParsUtility::convert2NewActionUrl(url, scheme);
        const auto actionUrl = ActionUrlParsUtility::getClearLowercaseActionStr(converted, parser.prefix());
        // No address found, or below no command for it, is an accepted result and not a failure.
        if (!actionUrl)
            continue;
        const ActionCommandPtr command = parser.parseActionUrl(*actionUrl);
        if (!command)
            continue;
        // The empty test must stay ahead of last(), which may not be called on an empty list.
        // abort() is what makes the fuzzer record the input as a crash.
        if (!actionUrlFuzzClasses().contains(command->className) || command->args.isEmpty()
            || command->args.last() != command->exParams)
            std::abort();
    }
    return 0;
}

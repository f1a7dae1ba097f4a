/*
 * Turns an action address into a class operation, an operation on a page already open, or a newly
 * opened page. handleUrl drops quick repeats and feeds the parser, whose notification returns
 * through onActionIsComing to handleAction; that finds the command's row and calls perform. A
 * login command that did not come from a service page first goes through a question to the user.
 * m_origin carries the address's origin across the parser's synchronous notification. The rows are
 * built once, on first use, so target classes and page operations must be registered before then.
 */
#include "modules/ActionCenter/ActionCenter/ActionManager.h"
#include "modules/ActionCenter/Logging.h"

#include "modules/ActionCenter/ActionCenter/ActionAssistance.h"
#include "modules/ActionParser/ActionParser/ActionUrlParsUtility.h"
#include "modules/Utility/Classes/Additions/URLEncoding.h"
#include "modules/Utility/Classes/M9/M9AlertView.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Scheduler.h"
#include "platform/ui/ViewController.h"

#include <cmath>
#include <utility>

using platform::ui::ViewController;

namespace {

// The tablet's dispatch table: command class, target class, opening kind
// (-1: none, the row has a class operation) and the operations.
struct ActionManagerRow {
    // Matched against ActionCommand::className, so it must equal the parser's name for the command
    // exactly.
    const char* command;
    const char* target;
    int kind;
    // When this is set, perform runs it and looks at none of the page operations.
    const char* classMethod;
    // Run on a freshly made page before it is opened; when empty, the row cannot open a page.
    const char* initialMethod;
    const char* reloadMethod;
    // Used on an open page only when the row has no reload operation.
    const char* optMethod;
};

const ActionManagerRow kActionManagerPadRows[] = {
    {"ActionCommandOpenSingleVideoMidPage", "MidPageSkeletonViewController", 0, "",
     "initSingleVideoWithAid:cid:cateCode:vid:moreArgs:", "refreshSingleVideoWithAid:cid:cateCode:vid:moreArgs:", ""},
    // An album address while a detail page is on top shows the album on that page.
    {"ActionCommandOpenAlbumVideoMidPage", "MidPageSkeletonViewController", 1, "",
     "initAlbumVideoWithAid:cid:cateCode:moreArgs:", "refreshAlbumVideoWithAid:cid:cateCode:moreArgs:", ""},
    {"ActionCommandRurodAvuvuNextVideo", "CVRurodAvuvuViewController", 24, "", "", "",
     "onNextSongWithSid:cid:cateCode:vid:videoTitle:mainRole:moreArg:"},
    {"ActionCommandRurodAvuvuIWantYou", "CVRurodAvuvuViewController", 25, "", "", "",
     "onIWantYouWithVid:voteNumber:moreArg:"},
    {"ActionCommandOpen2HTML5And1Player", "CVRurodAvuvuViewController", 22, "",
     "initWithSid:cid:cateCode:vid:urls:title:videoTitle:mainRole:moreArg:",
     "reloadWithSid:cid:cateCode:vid:urls:title:videoTitle:mainRole:moreArg:", ""},
    {"ActionCommandOpenSingleHTML5", "WebViewController", 20, "", "initWithURL:webType:configs:title:moreArg:",
     "reloadWithURL:webType:configs:title:moreArg:", ""},
    {"ActionCommandLoginInfoSync", "UserCenter", -1, "doLoginWithPassport:token:sourceData:", "", "", ""},
    {"ActionCommandOpenFullScreenPlayInApp", "QMVideoPlayerViewController_iPad", -1,
     "playActionVideoWithSid:cid:cateCode:vid:moreArg:", "", "", ""},
    {"ActionCommandOpenFullScreenPlayLiveStream", "QMVideoPlayerViewController_iPad", -1,
     "playActionLiveVideoWithVid:videoUrl:moreArg:", "", "", ""},
};

// Must stay equal to the login row's command above; handleAction compares against it, and a
// mismatch would let the login run without the question.
const QString kActionManagerLoginCommand = QStringLiteral("ActionCommandLoginInfoSync");
// How much of the passport the login question shows.
constexpr qsizetype kActionManagerPassportShown = 64;

} // namespace

std::shared_ptr<ActionURLService> ActionURLService::makeDefault()
{
    return std::make_shared<ActionManager>();
}

QString ActionManager::defaultScheme()
{
    return platform::Device::current().facts().idiom == platform::InterfaceIdiom::Pad ? QStringLiteral("qumavideohd")
                                                                                      : QStringLiteral("qumavideo");
}

ActionManager::ActionManager(const QString& scheme) : m_parser(scheme), m_scheme(scheme)
{
    // The observer listens to this manager's own parser only, and the guard reference makes a
    // notification arriving after destruction do nothing.
    const platform::GuardRef alive = m_guard.ref();
    m_parserToken = platform::NotificationCenter::defaultCenter().addObserver(
        kActionParsingNotification, &m_parser, [this, alive](const platform::Notification& note) {
            if (alive)
                onActionIsComing(note);
        });
}

// A login question still open is dismissed through its cancel button, so it does not outlive the
// manager that would carry out its answer.
ActionManager::~ActionManager()
{
    if (m_loginQuestion)
        m_loginQuestion->dismissWithClickedButtonIndex(m_loginQuestion->cancelButtonIndex(), false);
}

// Takes ownership and destroys the previous assistant. With none set, perform assumes no page is
// in front and passes null to the row's processor.
void ActionManager::setAssistant(std::unique_ptr<ActionAssistance> assistant)
{
    m_assistant = std::move(assistant);
}

void ActionManager::handleUrl(const QString& url, ActionOrigin origin)
{
    const double now = platform::Scheduler::shared().now();
    // Only the last handled address is compared, so A, B, A in quick succession are all handled.
    // The origin plays no part. A dropped repeat does not renew the date: with interval T, calls
    // at 0, 0.6T and 1.2T are handled, dropped and handled.
    if (m_hasProcessed && url == m_processingUrl && std::fabs(now - m_processingDate) < kRepeatInterval)
        return;
    // Recorded before parsing, so the same address coming in again while this one is being handled
    // is dropped too. The flag lets the first address through whatever the initial values are.
    m_hasProcessed = true;
    m_processingUrl = url;
    m_processingDate = now;
    // The parser's event comes back synchronously: the origin holds for it.
    const ActionOrigin outer = std::exchange(m_origin, origin);
    m_parser.handleUrl(ActionUrlParsUtility::convert2NewActionUrl(url, m_scheme));
    // Put back rather than cleared, because handling an action may call handleUrl again; the outer
    // call then continues with its own origin.
    m_origin = outer;
}

void ActionManager::onActionIsComing(const platform::Notification& note)
{
    const auto command = note.userInfo.value(kActionParserNotificaitonCommandKey).value<ActionCommandPtr>();
    // A notification without a command under this key yields a null pointer and is ignored.
    if (command)
        handleAction(*command, m_origin);
}

const QHash<QString, ActionItem>& ActionManager::processors()
{
    prepareProcessors();
    return m_processors;
}

void ActionManager::prepareProcessors()
{
    if (m_processorsReady)
        return;
    // Later calls return early, so a class registered after this point keeps its empty row.
    m_processorsReady = true;
    for (const ActionManagerRow& r : kActionManagerPadRows) {
        ActionItem row;
        row.className = QLatin1String(r.target);
        // A negative kind gets no processor, and perform then never opens a page for the row.
        row.processor = r.kind >= 0 ? m_strategies.actionProcessorForPadWithAction(r.kind) : nullptr;
        // For an unregistered class the operation names stay empty, so perform finds nothing to
        // run.
        if (m_targets.hasClass(row.className)) {
            row.classMethod = QLatin1String(r.classMethod);
            // Replaces a page operation the target has not registered with an empty name, which
            // perform reads as absent.
            auto offered = [&](const char* name) {
                const QString op = QLatin1String(name);
                return m_targets.hasPageOperation(row.className, op) ? op : QString();
            };
            row.initialMethod = offered(r.initialMethod);
            row.reloadMethod = offered(r.reloadMethod);
            row.optMethod = offered(r.optMethod);
        }
        m_processors.insert(QLatin1String(r.command), row);
    }
}

void ActionManager::handleAction(const ActionCommand& command, ActionOrigin origin)
{
    prepareProcessors();
    auto it = m_processors.constFind(command.className);
    if (it == m_processors.constEnd()) {
        qCDebug(lcActionCenter).noquote() << "no target for action" << command.className;
        return;
    }
    qCDebug(lcActionCenter).noquote() << "action" << command.className;
    // Any origin other than ServicePage has to be confirmed by the user; perform is then reached
    // only from the question's login button.
    if (command.className == kActionManagerLoginCommand && origin != ActionOrigin::ServicePage) {
        askBeforeLogin(*it, command);
        return;
    }
    perform(*it, command);
}

// Tries in order: the class operation, the page in front, the page the processor returns, and last
// a new page.
void ActionManager::perform(const ActionItem& row, const ActionCommand& command)
{
    const QVariantList& args = command.args;
    if (!row.classMethod.isEmpty()) {
        m_targets.performClassOperation(row.className, row.classMethod, args);
        return;
    }
    // A page of exactly the target class gets the command in place, unless
    // a new page is asked for.
    auto actOnOpenPage = [&](ViewController* page) {
        if (command.openNewPage || !m_targets.isInstanceOfExactly(page, row.className))
            return false;
        if (!row.reloadMethod.isEmpty())
            m_targets.performPageOperation(page, row.className, row.reloadMethod, args);
        else if (!row.optMethod.isEmpty())
            m_targets.performPageOperation(page, row.className, row.optMethod, args);
        // True even when the row has neither operation: an open page of the target class ends the
        // command, and no second one is made.
        return true;
    };
    if (actOnOpenPage(m_assistant ? m_assistant->topViewController() : nullptr))
        return;
    if (!row.processor)
        return;
    // Preparing may yield a different page from the one in front before, so that page is also
    // offered the command before a new one is made.
    ViewController* on = row.processor->perpareOpeningWithHelpFrom(m_assistant.get());
    if (actOnOpenPage(on) || row.initialMethod.isEmpty())
        return;
    std::unique_ptr<ViewController> page = m_targets.makePage(row.className);
    // The page is opened only if its initial operation succeeds; otherwise the unique_ptr destroys
    // it. On success, ownership moves to doOpen.
    if (page && m_targets.performPageOperation(page.get(), row.className, row.initialMethod, args))
        row.processor->doOpen(std::move(page), on, m_assistant.get());
}

// Shows which passport would be logged in and performs the command only on confirmation. Without a
// class operation, arguments or a non-blank passport, nothing is asked and no login takes place.
void ActionManager::askBeforeLogin(const ActionItem& row, const ActionCommand& command)
{
    if (row.classMethod.isEmpty() || command.args.isEmpty())
        return;
    // Decoded for display only; the command keeps its original arguments, which the login
    // operation decodes itself.
    QString passport = URLEncodeExtended::urlDedcodeStringUsingEncoding(command.args.first().toString(), "UTF-8");
    if (passport.trimmed().isEmpty())
        return;
    // Counted in UTF-16 units: 64 are shown whole, while 65 become the first 64 and an ellipsis.
    if (passport.size() > kActionManagerPassportShown)
        passport = passport.left(kActionManagerPassportShown) + QStringLiteral("…");
    // An earlier question is cancelled first, so only the newest login request can be confirmed.
    if (m_loginQuestion)
        m_loginQuestion->dismissWithClickedButtonIndex(m_loginQuestion->cancelButtonIndex(), false);

    auto* question = new M9AlertView(QStringLiteral("登录确认"),
                                     QStringLiteral("是否使用帐号“%1”登录？").arg(passport));
    question->addCancelButtonWithTitle(QStringLiteral("取消"));
    const platform::GuardRef alive = m_guard.ref();
    // Row and command are captured by value because the button is pressed after this call has
    // returned. It calls perform directly, since handleAction could ask again.
    question->addButtonWithTitle(QStringLiteral("登录"), [this, alive, row, command](int, const QString&) {
        if (alive)
            perform(row, command);
    });
    m_loginQuestion = question;
    question->show();
}

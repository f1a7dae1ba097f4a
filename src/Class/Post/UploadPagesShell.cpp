/*
 * Decides whether an upload may start on the current network, and runs the caller's continuation
 * at once, after the user has agreed, or not at all. The question itself goes through the shell
 * service, so the installed shell decides if and when an answer comes.
 */
#include "Class/Post/UploadPagesShell.h"

#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/Utility/Classes/GrowlView/GrowlView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

platform::ui::View* UploadPagesShell::makeAgreementView(const platform::ui::Rect& frame, const QString& address)
{
    Q_UNUSED(address);
    auto* view = new platform::ui::View(frame);
    view->setBackgroundColor(Qt::white);
    return view;
}

void askBeforeUploadingOverCellular(std::function<void()> goOn)
{
    auto& config = ConfigurationCenter::sharedCenter();
    if (config.currentReachabilityStatus() != platform::ReachableViaWWAN) {
        goOn();
        return;
    }
    switch (config.getHugeFlowActionAlertStyle()) {
    case HugeFlowAlertStyle::GoAhead:
        // Of no page: the upload form closes as the upload starts, and the notice is told over what comes.
        GrowlView::showPageToast(QString::fromUtf8("您目前在3G/2G环境下上传视频"), nullptr);
        goOn();
        break;
    case HugeFlowAlertStyle::AskNow:
        // The default shell drops this callback uncalled, so nothing starts then. `goOn` is
        // captured by value because an answer may come after this function has returned.
        platform::service<UploadPagesShell>()->showHugeAction3GAlertWithCallBack([goOn](bool agreed) {
            if (agreed)
                goOn();
        });
        break;
    default:
        break;
    }
}

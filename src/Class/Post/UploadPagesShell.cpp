#include "Class/Post/UploadPagesShell.h"

#include "platform/ui/Label.h"
#include "platform/ui/View.h"

platform::ui::View* UploadPagesShell::makeAgreementView(const platform::ui::Rect& frame, const QString& address)
{
    Q_UNUSED(address);
    auto* view = new platform::ui::View(frame);
    view->setBackgroundColor(Qt::white);
    return view;
}

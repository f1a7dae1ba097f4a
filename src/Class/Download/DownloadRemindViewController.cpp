/*
 * Chooses the sentence for the result of adding a download and shows it in a fixed-size dialog
 * with two buttons. The result code is set first, the views are built once in viewDidLoad, and the
 * text is filled in each time the dialog appears. Both buttons end in btnClicked, which asks the
 * delegate, and only the detail button can lead on to the download page.
 */
#include "Class/Download/DownloadRemindViewController.h"

#include "Class/Controller/VideoPlayerController/BasicVideoController.h"
#include "Class/Download/DownloadViewController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"

using namespace platform::ui;

namespace {
// The dialog's own frames: no picture file describes them.
constexpr double kRemindWidth = 460;
// The frames of the buttons are plain numbers made for this size, so a change here means moving
// them too.
constexpr double kRemindHeight = 240;

Button* remindDialogButton(const QString& title, const Rect& frame, const QColor& fill)
{
    auto* button = new Button(frame);
    button->setTitle(title);
    button->setTitleColor(Qt::white);
    button->setBackgroundColor(fill);
    button->setCornerRadius(6);
    button->titleLabel()->setFont(fonts::systemFont(17));
    return button;
}
} // namespace

DownloadRemindViewController::DownloadRemindViewController() = default;

DownloadRemindViewController::~DownloadRemindViewController()
{
    m_delegate = nullptr;
}

// Static, so DownloadPageDownloads can answer the player without making a dialog. Codes 2 to 5
// have fixed sentences and ignore the title; negative and unknown codes fall to the default.
QString DownloadRemindViewController::getDownloadRemindStrByErrorcode(int code, const QString& title)
{
    switch (code) {
    case 0:
        return QStringLiteral("已成功添加《%1》至缓存列表。").arg(title);
    case 1:
        return QStringLiteral("添加失败，《%1》已在您的缓存列表中，请勿重复添加。").arg(title);
    case 2:
        // The list holds at most 10000 tasks: the sentence names that limit.
        return QStringLiteral("缓存失败，您最多可以添加10000个缓存任务。");
    case 3:
        return QStringLiteral("添加失败，您的磁盘空间容量不足，请清理后重新缓存。");
    case 4:
        return QStringLiteral("缓存失败，该视频加载地址存在问题，请尝试重新加载，或联系我们的客服进行处理。");
    case 5:
        return QStringLiteral("缓存失败，该IP地址不允许下载该视频。");
    default:
        return QStringLiteral("缓存失败。");
    }
}

QString DownloadRemindViewController::getDownloadRemindStrByErrorcode(int code)
{
    return getDownloadRemindStrByErrorcode(code, BasicVideoController::sharedInstance()->getVideoTitle());
}

void DownloadRemindViewController::loadView()
{
    auto* root = new View(Rect(0, 0, kRemindWidth, kRemindHeight));
    root->setBackgroundColor(QColor(46, 47, 50));
    root->setCornerRadius(10);
    setView(root);
}

void DownloadRemindViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    auto* title = new Label(Rect(20, 16, kRemindWidth - 40, 30));
    title->setText(QStringLiteral("缓存提示"));
    title->setTextAlignment(TextAlignment::Center);
    title->setBackgroundColor(Qt::transparent);
    title->setFont(fonts::systemFont(22));
    title->setTextColor(Qt::white);
    view()->addSubview(title);
    m_titleLbl = title;

    auto* remind = new TextView(Rect(24, 60, kRemindWidth - 48, 100));
    remind->setEditable(false);
    remind->setBackgroundColor(Qt::transparent);
    remind->setFont(fonts::systemFont(18));
    remind->setTextColor(QColor(127, 127, 128));
    view()->addSubview(remind);
    m_remindLabel = remind;

    // The two buttons sit evenly in the 460 points: 40 margin, 170 button, 40 gap, 170 button, 40
    // margin.
    m_confirmBtn = remindDialogButton(QStringLiteral("确定"), Rect(40, 176, 170, 44), QColor(90, 92, 96));
    m_detailBtn = remindDialogButton(QStringLiteral("查看缓存列表"), Rect(250, 176, 170, 44), QColor(226, 98, 30));
    // One handler serves both buttons, and btnClicked tells them apart by comparing pointers.
    for (Button* button : {m_confirmBtn.data(), m_detailBtn.data()}) {
        button->addTarget(this, &DownloadRemindViewController::btnClicked, ControlEventTouchUpInside);
        view()->addSubview(button);
    }
}

void DownloadRemindViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    // The code is read here, so setAddTaskResult has to come before the dialog appears; a later
    // change shows only at the next appearance.
    if (m_remindLabel)
        m_remindLabel->setText(getDownloadRemindStrByErrorcode(m_addTaskResult));
}

bool DownloadRemindViewController::shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation) const
{
    Q_UNUSED(orientation);
    return true;
}

void DownloadRemindViewController::btnClicked(Button* button)
{
    // Without a delegate neither button does anything, the detail button included.
    if (!m_delegate)
        return;
    if (button == m_confirmBtn) {
        m_delegate->downloadRemindViewConfirmBtnClicked();
    } else if (button == m_detailBtn) {
        if (m_delegate->downloadRemindViewDetailBtnClicked())
            showDownloadMgrPage();
    }
}

void DownloadRemindViewController::showDownloadMgrPage()
{
    View* root = DownloadViewController::rootView();
    // Without a root view there is nothing to put the page on, and the shared page is not even
    // asked for.
    if (!root)
        return;
    DownloadViewController* page = DownloadViewController::sharedInstance();
    root->addSubview(page->view());
    // The page's view is added as a plain subview, so the page is told by hand that it appears,
    // after its view is in place.
    page->myViewWillAppear();
}

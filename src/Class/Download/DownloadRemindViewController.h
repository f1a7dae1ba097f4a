#pragma once
// The sentence that answers the adding of a download (by the engine's result
// code), and a small dialog that shows it with a confirm button and a button
// that opens the download page. The player's download button shows the
// sentence in its own alert (DownloadPageDownloads below); no screen presents
// the dialog yet. Main thread only.
#include "modules/DownloadCenter/DownloadCenter/DownloadPlayerBridge.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewController.h"

#include <QPointer>

// Both operations are optional: the default does nothing.
class DownloadRemindViewControllerProtocol {
public:
    virtual ~DownloadRemindViewControllerProtocol() = default;
    virtual void downloadRemindViewConfirmBtnClicked() {}
    // Answers whether the delegate takes this tap; only then the download page opens.
    virtual bool downloadRemindViewDetailBtnClicked() { return false; }
};

class DownloadRemindViewController : public platform::ui::ViewController {
    Q_OBJECT
public:
    DownloadRemindViewController();
    ~DownloadRemindViewController() override;

    // The sentence of the result code: the title goes between 《 and 》 for
    // codes 0 and 1; codes without a sentence of their own give "缓存失败。".
    static QString getDownloadRemindStrByErrorcode(int code, const QString& title);
    // The same with the title of the basic player's current video.
    static QString getDownloadRemindStrByErrorcode(int code);

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(platform::ui::InterfaceOrientation orientation) const override;

    void btnClicked(platform::ui::Button* button);
    // Adds the download page's view over the tab bar's and tells it that it appears.
    static void showDownloadMgrPage();

    int addTaskResult() const { return m_addTaskResult; }
    void setAddTaskResult(int code) { m_addTaskResult = code; }
    // Not owned.
    void setDelegate(DownloadRemindViewControllerProtocol* delegate) { m_delegate = delegate; }
    DownloadRemindViewControllerProtocol* delegate() const { return m_delegate; }

    platform::ui::Label* titleLbl() const { return m_titleLbl.data(); }
    platform::ui::TextView* remindLabel() const { return m_remindLabel.data(); }
    platform::ui::Button* confirmBtn() const { return m_confirmBtn.data(); }
    platform::ui::Button* detailBtn() const { return m_detailBtn.data(); }

private:
    QPointer<platform::ui::Label> m_titleLbl;
    QPointer<platform::ui::TextView> m_remindLabel;
    QPointer<platform::ui::Button> m_confirmBtn;
    QPointer<platform::ui::Button> m_detailBtn;
    DownloadRemindViewControllerProtocol* m_delegate = nullptr;
    int m_addTaskResult = 0;
};

// The engine's answers to the player, with the sentences above for its
// download button's results.
class DownloadPageDownloads : public DownloadPlayerBridge {
public:
    QString getDownloadRemindStrByErrorcode(int code, const QString& title) const override
    {
        return DownloadRemindViewController::getDownloadRemindStrByErrorcode(code, title);
    }
};

#pragma once
// The built-in screen that asks for a user name, a password and, for NTLM,
// a domain when a server or proxy wants credentials. One dialog is on screen
// at a time; further requests wait. Logging in hands the typed values to
// every waiting request of the same protection space and retries them;
// cancelling fails them all. On this tablet the dialog is a form sheet in
// landscape: no rotation handling and no keyboard insets are needed.
#include "modules/NimbHTTPRequest/NimbHTTPRequest.h"

#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

#include <QPointer>

#include <vector>

namespace platform::ui {
class NavigationBar;
}

// A view controller that allows every interface orientation.
class NimbAutorotatingViewController : public platform::ui::ViewController {
    Q_OBJECT
public:
    bool shouldAutorotateToInterfaceOrientation(platform::ui::InterfaceOrientation) const override { return true; }
};

class NimbAuthenticationDialog : public NimbAutorotatingViewController,
                                 public platform::ui::TableViewDataSource,
                                 public platform::ui::TableViewDelegate {
    Q_OBJECT
public:
    enum Type { ServerCredentials = 0, ProxyCredentials = 1 };
    inline static const QString kClearFooter = QStringLiteral("Password will be sent in the clear.");
    inline static const QString kSecureFooter = QStringLiteral("Password will be sent securely.");

    // Main thread: shows a dialog for the request, or queues it behind the shown one.
    static void presentAuthenticationDialogForRequest(const NimbHTTPRequest::Ptr& request);
    // Makes this the dialog of every request that asks for one.
    static void install();
    static NimbAuthenticationDialog* currentDialog();
    static std::vector<NimbHTTPRequest::Ptr> waitingRequests();
    static void dismissCurrent();

    ~NimbAuthenticationDialog() override;

    NimbHTTPRequest::Ptr request() const { return m_request; }
    Type type() const { return m_type; }
    void show();
    void dismiss();
    // The waiting requests of the same protection space, then this dialog's own.
    std::vector<NimbHTTPRequest::Ptr> requestsRequiringTheseCredentials() const;
    void loginWithCredentialsFromDialog();
    void cancelAuthenticationFromDialog();
    platform::ui::TextField* textFieldInRow(int row, int section) const;
    platform::ui::TextField* usernameField() const { return textFieldInRow(0, 0); }
    platform::ui::TextField* passwordField() const { return textFieldInRow(1, 0); }
    platform::ui::TextField* domainField() const { return textFieldInRow(0, 1); }
    QString footerText() const;
    bool showsDomain() const;

    void viewDidDisappear(bool animated) override;

    int numberOfSectionsInTableView(platform::ui::TableView* table) override;
    int numberOfRowsInSection(platform::ui::TableView* table, int section) override;
    platform::ui::TableViewCell* cellForRowAtIndexPath(platform::ui::TableView* table,
                                                       const platform::ui::IndexPath& indexPath) override;
    QString titleForHeaderInSection(platform::ui::TableView* table, int section) override;
    QString titleForFooterInSection(platform::ui::TableView* table, int section) override;
    double heightForHeaderInSection(platform::ui::TableView* table, int section) override;
    double heightForFooterInSection(platform::ui::TableView* table, int section) override;

private:
    NimbAuthenticationDialog(NimbHTTPRequest::Ptr request, Type type);
    static void presentNextDialog();
    platform::ui::ViewController* presentingController();
    QString scheme() const;

    NimbHTTPRequest::Ptr m_request;
    Type m_type = ServerCredentials;
    // What the dialog shows of its request, as it stood when it was made.
    QUrl m_url;
    QString m_realm;
    QString m_serverScheme;
    QString m_scheme;
    QPointer<platform::ui::ViewController> m_presentingController;
    QPointer<platform::ui::TableView> m_tableView;
    QPointer<platform::ui::NavigationBar> m_navigationBar;
    // Fields by (section, row), made once so typed text survives cell reuse.
    std::vector<QPointer<platform::ui::TextField>> m_fields;
};

/*
 * Keeps one dialog pointer and one waiting list as shared main-thread state, and works through the
 * list one dialog at a time. A request either opens a dialog or joins the list; the buttons pass
 * an answer to the dialog's own request and to matching waiting ones, then dismiss. The
 * disappearance of the dialog, not the button press, frees the slot and posts the step that takes
 * the next request from the front. The table callbacks only lay out text fields that the dialog
 * keeps in its own list.
 */
#include "modules/NimbHTTPRequest/NimbAuthenticationDialog.h"

#include "modules/NimbHTTPRequest/NimbHTTPAuthentication.h"

#include "platform/foundation/MainThread.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/Window.h"

#include <algorithm>

using namespace platform::ui;

namespace {
// The dialog on screen and the requests waiting for one (main thread only).
QPointer<NimbAuthenticationDialog> g_current;
std::vector<NimbHTTPRequest::Ptr>& waiting()
{
    static std::vector<NimbHTTPRequest::Ptr> list;
    return list;
}
// Does nothing for a request that is not in the list, as is normal for the dialog's own request.
void removeWaiting(const NimbHTTPRequest::Ptr& request)
{
    std::erase(waiting(), request);
}
} // namespace

void NimbAuthenticationDialog::install()
{
    NimbHTTPRequest::setAuthenticationDialogPresenter(
        [](const NimbHTTPRequest::Ptr& request, bool) { presentAuthenticationDialogForRequest(request); });
}

NimbAuthenticationDialog* NimbAuthenticationDialog::currentDialog()
{
    return g_current.data();
}

std::vector<NimbHTTPRequest::Ptr> NimbAuthenticationDialog::waitingRequests()
{
    return waiting();
}

void NimbAuthenticationDialog::presentAuthenticationDialogForRequest(const NimbHTTPRequest::Ptr& request)
{
    if (!request)
        return;
    // A queued request gets its dialog from presentNextDialog once it reaches the front, unless a
    // login or cancel answers it earlier.
    if (g_current) {
        waiting().push_back(request);
        return;
    }
    // The dialog deletes itself in viewDidDisappear. An authenticationNeeded() of 2 selects the
    // proxy form, any other value the server form.
    auto* dialog = new NimbAuthenticationDialog(request,
                                                request->authenticationNeeded() == 2 ? ProxyCredentials
                                                                                     : ServerCredentials);
    // Set before show(), so a request that asks while the dialog is being built is queued instead
    // of opening a second one.
    g_current = dialog;
    dialog->show();
}

// The members read m_request because the parameter has already been moved from. m_scheme also
// relies on m_serverScheme being declared, and so initialised, before it.
NimbAuthenticationDialog::NimbAuthenticationDialog(NimbHTTPRequest::Ptr request, Type type)
    : m_request(std::move(request)), m_type(type),
      // Read while the request waits for this dialog: once it is answered
      // the request goes on on its own thread and changes these, while the
      // dialog may still be drawn (closing) on the main thread.
      m_url(m_request->url()), m_realm(m_request->authenticationRealm()),
      m_serverScheme(m_request->authenticationScheme()),
      m_scheme(type == ProxyCredentials ? m_request->proxyAuthenticationScheme() : m_serverScheme)
{
}

NimbAuthenticationDialog::~NimbAuthenticationDialog()
{
    if (m_presentingController) {
        if (View* v = m_presentingController->view())
            v->removeFromSuperview();
        m_presentingController->deleteLater();
    }
}

QString NimbAuthenticationDialog::scheme() const
{
    return m_scheme;
}

bool NimbAuthenticationDialog::showsDomain() const
{
    return scheme() == kCFHTTPAuthenticationSchemeNTLM;
}

// Made on first use and kept, because the dismissal must go to the same controller. Its view has
// an empty frame and takes no input, so it does not disturb the window.
ViewController* NimbAuthenticationDialog::presentingController()
{
    if (!m_presentingController) {
        auto* invisible = new NimbAutorotatingViewController();
        const auto windows = Application::shared().windows();
        if (!windows.empty()) {
            View* v = invisible->view();
            v->setFrame(Rect());
            v->setUserInteractionEnabled(false);
            windows.front()->addSubview(v);
        }
        m_presentingController = invisible;
    }
    return m_presentingController;
}

void NimbAuthenticationDialog::show()
{
    // Starts from an empty view, so that a repeated show() rebuilds the form. The loop runs over a
    // copy, since removing a view changes the subviews.
    View* root = view();
    for (View* v : std::vector<View*>(root->subviews()))
        v->removeAndDelete();
    root->setBackgroundColor(QColor(220, 224, 230));

    // The form's fields, made once.
    m_fields.clear();
    // The order user, password, domain is fixed: textFieldInRow turns table positions into these
    // indexes.
    const int count = showsDomain() ? 3 : 2;
    for (int i = 0; i < count; ++i) {
        auto* field = new TextField();
        field->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
        field->setPlaceholder(i == 0 ? QStringLiteral("User") : i == 1 ? QStringLiteral("Password")
                                                                       : QStringLiteral("Domain"));
        field->setSecureTextEntry(i == 1);
        field->setParent(this);  // kept until placed in a cell
        m_fields.push_back(field);
    }

    auto* bar = new NavigationBar(Rect(0, 0, root->bounds().width(), NavigationBar::kHeight));
    bar->setAutoresizingMask(AutoresizingFlexibleWidth);
    auto* item = new NavigationItem(m_type == ProxyCredentials ? m_request->proxyHost() : m_url.host());
    item->setParent(this); // a bar does not own its items: the dialog, as their controller, does
    // The button handlers hold a guarded pointer, so a press that arrives after the dialog is
    // deleted does nothing.
    QPointer<NimbAuthenticationDialog> self(this);
    item->setLeftBarButtonItem(new BarButtonItem(BarButtonSystemItem::Cancel, this, [self](BarButtonItem*) {
        if (self)
            self->cancelAuthenticationFromDialog();
    }));
    item->setRightBarButtonItem(new BarButtonItem(QStringLiteral("Login"), BarButtonItemStyle::Done, this,
                                                  [self](BarButtonItem*) {
                                                      if (self)
                                                          self->loginWithCredentialsFromDialog();
                                                  }));
    bar->pushNavigationItem(item);
    root->addSubview(bar);
    m_navigationBar = bar;

    const Rect b = root->bounds();
    auto* table = new TableView(Rect(b.x(), NavigationBar::kHeight, b.width(), b.height() - NavigationBar::kHeight),
                                TableViewStyle::Grouped);
    table->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    table->setDataSource(this, this);
    table->setDelegate(this, this);
    root->addSubview(table);
    m_tableView = table;
    table->reloadData();

    setModalPresentationStyle(ModalPresentationStyle::FormSheet);
    presentingController()->presentViewController(this, true);
    if (TextField* user = usernameField())
        user->becomeFirstResponder();
}

// Section 0 rows 0 and 1 give indexes 0 and 1, section 1 row 0 gives 2. Without a domain field the
// list has two entries, so index 2 yields null, and users of domainField() must expect that.
TextField* NimbAuthenticationDialog::textFieldInRow(int row, int section) const
{
    const size_t index = size_t(section == 0 ? row : 2 + row);
    if ((section == 0 && row > 1) || section > 1 || index >= m_fields.size())
        return nullptr;
    return m_fields[index].data();
}

QString NimbAuthenticationDialog::footerText() const
{
    const bool clear = m_serverScheme == kCFHTTPAuthenticationSchemeBasic
        && m_url.scheme() != QLatin1String("https");
    return clear ? kClearFooter : kSecureFooter;
}

// Two requests without a realm can match; one with and one without cannot. The result is a
// separate list, so callers may remove entries from waiting() while they go through it.
std::vector<NimbHTTPRequest::Ptr> NimbAuthenticationDialog::requestsRequiringTheseCredentials() const
{
    std::vector<NimbHTTPRequest::Ptr> out;
    for (const auto& other : waiting()) {
        const QUrl otherURL = other->url();
        if (other->authenticationNeeded() != m_request->authenticationNeeded())
            continue;
        if (otherURL.host() != m_url.host() || otherURL.port() != m_url.port() || otherURL.scheme() != m_url.scheme())
            continue;
        const QString realm = other->authenticationRealm();
        if (m_realm.isEmpty() != realm.isEmpty() || m_realm != realm)
            continue;
        out.push_back(other);
    }
    out.push_back(m_request);
    return out;
}

void NimbAuthenticationDialog::loginWithCredentialsFromDialog()
{
    const QString user = usernameField() ? usernameField()->text() : QString();
    const QString password = passwordField() ? passwordField()->text() : QString();
    const QString domain = domainField() ? domainField()->text() : QString();
    const bool ntlm = showsDomain();
    // Empty fields send empty texts, not missing values.
    auto text = [](const QString& s) { return s.isNull() ? QStringLiteral("") : s; };
    for (const auto& request : requestsRequiringTheseCredentials()) {
        if (m_type == ProxyCredentials) {
            request->setProxyUsername(text(user));
            request->setProxyPassword(text(password));
            if (ntlm)
                request->setProxyDomain(text(domain));
        } else {
            request->setUsername(text(user));
            request->setPassword(text(password));
            if (ntlm)
                request->setDomain(text(domain));
        }
        // Comes after the setters, since the request goes on on its own thread and must find the
        // credentials in place.
        request->retryUsingSuppliedCredentials();
        removeWaiting(request);
    }
    dismiss();
}

void NimbAuthenticationDialog::cancelAuthenticationFromDialog()
{
    for (const auto& request : requestsRequiringTheseCredentials()) {
        request->cancelAuthentication();
        removeWaiting(request);
    }
    dismiss();
}

void NimbAuthenticationDialog::dismissCurrent()
{
    if (g_current && g_current->m_presentingController)
        g_current->m_presentingController->dismissViewControllerAnimated(true);
}

// A dialog that is no longer the current one closes through its own presenting controller and
// leaves the one on screen alone.
void NimbAuthenticationDialog::dismiss()
{
    if (g_current == this)
        dismissCurrent();
    else if (m_presentingController)
        m_presentingController->dismissViewControllerAnimated(true);
}

void NimbAuthenticationDialog::viewDidDisappear(bool animated)
{
    NimbAutorotatingViewController::viewDidDisappear(animated);
    // Frees the slot for the next dialog; presentNextDialog returns at once while g_current is
    // set.
    if (g_current == this)
        g_current = nullptr;
    deleteLater();
    // Posted so that it runs outside this callback. The lambda captures nothing, so it may run
    // after the dialog is deleted.
    platform::mainthread::async([] { presentNextDialog(); });
}

void NimbAuthenticationDialog::presentNextDialog()
{
    // Another request may have opened a dialog since this call was posted; the list then waits for
    // that one to disappear.
    if (g_current || waiting().empty())
        return;
    const NimbHTTPRequest::Ptr next = waiting().front();
    // Taken out before presenting, or the request would be both shown and waiting.
    waiting().erase(waiting().begin());
    presentAuthenticationDialogForRequest(next);
}

int NimbAuthenticationDialog::numberOfSectionsInTableView(TableView*)
{
    return showsDomain() ? 2 : 1;
}

int NimbAuthenticationDialog::numberOfRowsInSection(TableView*, int section)
{
    return section == 0 ? 2 : 1;
}

TableViewCell* NimbAuthenticationDialog::cellForRowAtIndexPath(TableView*, const IndexPath& indexPath)
{
    auto* cell = new TableViewCell(TableViewCellStyle::Default, QString());
    cell->setSelectionStyle(TableViewCellSelectionStyle::None);
    if (TextField* field = textFieldInRow(indexPath.row, indexPath.section)) {
        field->removeFromSuperview();
        const Rect b = cell->contentView()->bounds();
        // Leaves a margin of 10 on each side without going below zero: a 300 by 44 content view
        // gives a field of 280 by 24, one 15 wide gives width 0.
        field->setFrame(Rect(10, 10, std::max(0.0, b.width() - 20), std::max(0.0, b.height() - 20)));
        cell->contentView()->addSubview(field);
    }
    return cell;
}

QString NimbAuthenticationDialog::titleForHeaderInSection(TableView*, int section)
{
    return section == 0 ? m_realm : QString();
}

// The footer belongs to the last section: section 0 without a domain, section 1 with one.
// heightForFooterInSection uses the same test, so change both together.
QString NimbAuthenticationDialog::titleForFooterInSection(TableView* table, int section)
{
    return section == numberOfSectionsInTableView(table) - 1 ? footerText() : QString();
}

double NimbAuthenticationDialog::heightForHeaderInSection(TableView*, int section)
{
    return section == 0 ? 54 : 0;
}

double NimbAuthenticationDialog::heightForFooterInSection(TableView* table, int section)
{
    return section == numberOfSectionsInTableView(table) - 1 ? 30 : 0;
}

/*
 * Runs a download and a view side by side and joins them when both are ready. The constructor
 * starts the request; requestFinished and viewDidLoad may come in either order, and whichever is
 * second calls showStoredPage, with m_downloaded carrying the news between them. The web view's
 * callbacks then drive the spinner and, on failure, the error page. Leaving through GoBack or the
 * destructor cuts the delegates first, and the destructor also deletes the files.
 */
#include "Class/Controller/viewController/WebPages/WebMoviePlayerController.h"

#include "modules/Utility/Classes/Additions/StringAdditions.h"
#include "modules/Utility/Classes/Additions/URLEncoding.h"
#include "platform/foundation/AppFolders.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"

#include <QDir>
#include <QFile>

using namespace platform::ui;

WebMoviePlayerController::WebMoviePlayerController(const QUrl& webURL) : m_webURL(webURL)
{
    // A leftover of an earlier download is never resumed into this page.
    removeWebHTML();
    // The request writes into this folder, so it is created before the download starts.
    QDir().mkpath(QFileInfo(getDesDirectoryPath()).path());
    m_webRequest = NimbHTTPRequest::requestWithURL(webURL);
    m_webRequest->setDelegate(this);
    m_webRequest->setDownloadDestinationPath(getDesDirectoryPath());
    m_webRequest->setTemporaryFileDownloadPath(getTmpDirectoryPath());
    // With the removal above, this makes each page start its download from the first byte.
    m_webRequest->setAllowResumeForFileDownloads(false);
    m_webRequest->setNumberOfTimesToRetryOnTimeout(3);
    // Started last, once the delegate, both paths and the retry count are in place.
    m_webRequest->startAsynchronous();
}

WebMoviePlayerController::~WebMoviePlayerController()
{
    if (m_webView) {
        m_webView->stopLoading();
        m_webView->setDelegate(nullptr);
    }
    // The request is cancelled before the files are deleted, so it can neither report to a
    // destroyed page nor go on writing to them.
    if (m_webRequest)
        m_webRequest->clearDelegatesAndCancel();
    removeWebHTML();
}

// "webHTML-<MD5 of the address>.html" in the home's "tmp" folder.
QString WebMoviePlayerController::getDesDirectoryPath() const
{
    // The two-argument arg() fills both places in one pass, so a "%1" or "%2" inside the home path
    // is not taken for a place marker.
    return QStringLiteral("%1/%2").arg(QDir(platform::folders::home()).filePath(QStringLiteral("tmp")),
                                       QStringLiteral("webHTML-%1.html")
                                           .arg(StringAdditions::md5Hash(m_webURL.toString())));
}

QString WebMoviePlayerController::getTmpDirectoryPath() const
{
    // Appended to the full name, giving "webHTML-<MD5>.html.tmp", so the partial file sits next to
    // the finished one.
    return QStringLiteral("%1.tmp").arg(getDesDirectoryPath());
}

void WebMoviePlayerController::removeWebHTML()
{
    QFile::remove(getDesDirectoryPath());
    QFile::remove(getTmpDirectoryPath());
}

void WebMoviePlayerController::viewDidLoad()
{
    view()->setFrame(Rect(0, 0, 1024, 690));
    m_webView = new WebView(Rect(0, 0, 1024, 748));
    m_webView->setDelegate(this, this);
    view()->addSubview(m_webView);
    if (!m_waitView) {
        m_waitView = new ActivityIndicatorView(ActivityIndicatorViewStyle::WhiteLarge);
        m_waitView->setCenter(Point(view()->bounds().width() / 2, view()->bounds().height() / 2));
        m_waitView->setHidesWhenStopped(true);
        view()->addSubview(m_waitView);
        // The spinner turns from the moment the view exists, which covers the download as well as
        // the web view's own loading.
        m_waitView->startAnimating();
    }
    Button* back = Button::buttonWithType(ButtonType::RoundedRect);
    back->setFrame(Rect(10, 10, 55, 36));
    back->setBackgroundColor(QColor(Qt::transparent));
    back->setTitle(QStringLiteral("返回"));
    back->titleLabel()->setFont(fonts::boldSystemFont(14));
    back->addTarget(this, &WebMoviePlayerController::GoBack, ControlEventTouchUpInside);
    navigationItem()->setLeftBarButtonItem(new BarButtonItem(back));
    // The download may have finished before there was a view; requestFinished then only set the
    // flag, and the page is shown here.
    if (m_downloaded)
        showStoredPage();
}

void WebMoviePlayerController::viewDidUnload()
{
    if (m_webView)
        m_webView->setDelegate(nullptr);
}

void WebMoviePlayerController::GoBack()
{
    // Web view and request are both silenced before the pop, so neither calls into a page that is
    // on its way out.
    if (m_webView) {
        m_webView->stopLoading();
        m_webView->setDelegate(nullptr);
    }
    if (m_webRequest)
        m_webRequest->clearDelegatesAndCancel();
    if (NavigationController* nav = navigationController())
        nav->popViewControllerAnimated(false);
}

void WebMoviePlayerController::requestFinished(NimbHTTPRequest&)
{
    m_downloaded = true;
    // Without a view there is nowhere to show the page yet; viewDidLoad picks it up through
    // m_downloaded.
    if (isViewLoaded())
        showStoredPage();
}

void WebMoviePlayerController::requestFailed(NimbHTTPRequest&) {}

// The stored body with the page's own address as base.
void WebMoviePlayerController::showStoredPage()
{
    QFile file(getDesDirectoryPath());
    // Without a web view or a readable file nothing is loaded, and what is on show stays.
    if (!m_webView || !file.open(QIODevice::ReadOnly))
        return;
    // The bytes are read as UTF-8, whatever encoding the page itself declares.
    m_webView->loadHTMLString(QString::fromUtf8(file.readAll()), m_webURL);
}

void WebMoviePlayerController::webViewDidStartLoad(WebView*)
{
    if (m_waitView)
        m_waitView->startAnimating();
}

void WebMoviePlayerController::webViewDidFinishLoad(WebView*)
{
    if (m_waitView)
        m_waitView->stopAnimating();
}

void WebMoviePlayerController::webViewDidFailLoad(WebView*, const QString& error)
{
    if (m_waitView)
        m_waitView->stopAnimating();
    // A page the service did not answer shows the web view's network tip, with its retry.
    if (m_webView && m_webView->failureTip())
        return;
    ErrReport(error);
}

void WebMoviePlayerController::ErrReport(const QString& error)
{
    if (!m_webView)
        return;
    // The error is entity-encoded so that characters such as "<" in it appear as text and are not
    // read as markup. The empty base address keeps this page apart from the one that failed.
    m_webView->loadHTMLString(
        QStringLiteral("<html><center><font size=+5 color='red'>An error occurred:<br>%1</font></center></html>")
            .arg(URLEncoding::htmlEntityEncode(error)),
        QUrl());
}

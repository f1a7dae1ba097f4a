#pragma once
// The client's start-up and its orderly stop, between the application
// object and its event loop. main() runs them around the event loop; the
// end-to-end tests run them in their own process, against the sample
// service, and may start the client again in the same home.
#include <QStringList>

#include <memory>

class PushMessageController;
class QViPadAppDelegate;
namespace platform::ui {
class RestWatch;
}

// Installs every service the program has in the services root. What is not
// installed answers with its slot's default (see platform/foundation/Services.h).
void installServices();

class ClientStartup {
public:
    ClientStartup();
    // Stops the client when it still runs.
    ~ClientStartup();
    ClientStartup(const ClientStartup&) = delete;
    ClientStartup& operator=(const ClientStartup&) = delete;

    // What the program does once its application object exists: the network
    // state, the public-address lookup, the services, the application's URL
    // handling, the application delegate and the launch. Addresses among
    // `arguments` (the program's arguments without its name) are opened once
    // the main loop runs, as when another application opens them.
    void start(const QStringList& arguments = {});
    // After the main loop: the delegate's cache clearing is joined, the user
    // defaults written, the shared player screens and the delegate (its
    // window and every page's controller) deleted, then every stage of the
    // shutdown order run: the loops and worker threads stopped, the
    // singletons and the services root emptied.
    void stop();
    bool isRunning() const { return m_delegate != nullptr; }
    // Whether start() reads the network state from the machine's interfaces
    // (yes by default); a caller that sets the state itself says no.
    void setReadsSystemNetwork(bool reads) { m_readsSystemNetwork = reads; }
    // Whether start() has the web engine started at the first quiet moment
    // after the first screen shows (the program does; no by default, so a
    // test starts the engine only when it shows a web page).
    void setPreparesWebEngine(bool prepares) { m_preparesWebEngine = prepares; }
    // Whether the client gives back what is not on screen once the user has
    // left it alone for a minute (platform/ui/RestWatch.h): the program does;
    // no by default, so a test's virtual minutes bring no memory warnings.
    void setRestsWhenQuiet(bool rests) { m_restsWhenQuiet = rests; }
    QViPadAppDelegate* delegate() const { return m_delegate.get(); }

private:
    std::unique_ptr<PushMessageController> m_pushController;
    std::unique_ptr<QViPadAppDelegate> m_delegate;
    std::unique_ptr<platform::ui::RestWatch> m_restWatch;
    bool m_readsSystemNetwork = true;
    bool m_preparesWebEngine = false;
    bool m_restsWhenQuiet = false;
};

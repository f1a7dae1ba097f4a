// The sample service as a program: listens on 127.0.0.1 and prints
// "listening on <port>" once it accepts connections. Stops on SIGINT/SIGTERM.
// With --request-log FILE it writes each answered request to FILE as a line
// "<method> <path>[?<query>] <status>" as it is answered (after what FILE
// holds). With --state DIR it keeps what users change in DIR and finds it
// there at its next start (see SampleState.h). A port that is taken
// (--port N, N above 0) is said so on the standard error, and the service
// listens on a free port instead.
#include "SampleService.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

namespace {
sample::SampleService* g_service = nullptr;
volatile std::sig_atomic_t g_stop = 0;
void onSignal(int) { g_stop = 1; }
} // namespace

int main(int argc, char** argv)
{
    int port = 0;
    std::string dataDir = sample::SampleService::defaultDataDir();
    std::string requestLogPath;
    std::string stateFolder;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--port") && i + 1 < argc)
            port = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--data") && i + 1 < argc)
            dataDir = argv[++i];
        else if (!std::strcmp(argv[i], "--request-log") && i + 1 < argc)
            requestLogPath = argv[++i];
        else if (!std::strcmp(argv[i], "--state") && i + 1 < argc)
            stateFolder = argv[++i];
        else {
            std::fprintf(stderr, "usage: sample-service [--port N] [--data DIR] [--state DIR] [--request-log FILE]\n");
            return 2;
        }
    }
    if (!stateFolder.empty()) {
        std::error_code error;
        std::filesystem::create_directories(stateFolder, error);
        if (!std::filesystem::is_directory(stateFolder)) {
            std::fprintf(stderr, "sample-service: cannot make the state folder %s\n", stateFolder.c_str());
            return 2;
        }
    }
    sample::SampleService service(dataDir);
    service.setStateFolder(stateFolder);
    std::FILE* requestLog = nullptr;
    std::mutex requestLogLock;
    if (!requestLogPath.empty()) {
        requestLog = std::fopen(requestLogPath.c_str(), "a");
        if (!requestLog) {
            std::fprintf(stderr, "sample-service: cannot write %s\n", requestLogPath.c_str());
            return 2;
        }
        service.setRequestLog([&](const std::string& line) {
            std::lock_guard lock(requestLogLock);
            std::fprintf(requestLog, "%s\n", line.c_str());
            std::fflush(requestLog);
        });
    }
    g_service = &service;
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    bool listening = service.start(port);
    if (!listening && port > 0) {
        std::fprintf(stderr,
                     "sample-service: port %d of 127.0.0.1 is in use (another sample service?); listening on a free "
                     "port instead, so a client that stored addresses of port %d will not find them\n",
                     port, port);
        listening = service.start(0);
    }
    if (!listening) {
        std::fprintf(stderr, "sample-service: cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    std::printf("listening on %d\n", service.port());
    std::fflush(stdout);
    while (!g_stop)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    service.stop();
    if (requestLog)
        std::fclose(requestLog);
    return 0;
}

// The sample service as a program: listens on 127.0.0.1 and prints
// "listening on <port>" once it accepts connections. Stops on SIGINT/SIGTERM.
// With --request-log FILE it writes each answered request to FILE as a line
// "<method> <path>[?<query>] <status>" as it is answered.
#include "SampleService.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--port") && i + 1 < argc)
            port = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--data") && i + 1 < argc)
            dataDir = argv[++i];
        else if (!std::strcmp(argv[i], "--request-log") && i + 1 < argc)
            requestLogPath = argv[++i];
        else {
            std::fprintf(stderr, "usage: sample-service [--port N] [--data DIR] [--request-log FILE]\n");
            return 2;
        }
    }
    sample::SampleService service(dataDir);
    std::FILE* requestLog = nullptr;
    std::mutex requestLogLock;
    if (!requestLogPath.empty()) {
        requestLog = std::fopen(requestLogPath.c_str(), "w");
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
    if (!service.start(port)) {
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

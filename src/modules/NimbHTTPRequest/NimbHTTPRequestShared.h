#pragma once
// Internal to the request's own files: the class-wide state they share.
#include "modules/NimbHTTPRequest/NimbHTTPRequest.h"

// A kept connection of the pool, by host, scheme and port.
struct NimbHTTPRequest::Connection {
    unsigned id = 0;
    QString host;
    int port = 0;
    QString scheme;
    // The stream loop that keeps it: a connection serves only the requests
    // of that loop (another loop would open one of its own anyway).
    const platform::net::HttpStreamLoop* loop = nullptr;
    unsigned requestID = 0; // the request using it; 0 while idle
    double expires = 0;     // platform clock seconds; 0 unset
    // The transport dropped this connection: the next exchange opens a new one.
    bool closed = false;
};

NimbError nimbSharedError(int code);
// Whether an answer lets the client reuse its connection: HTTP/1.1 (or
// HTTP/1.0 with "Connection: keep-alive") without "Connection: close", and
// a "Keep-Alive" header, when there is one, that allows more than 5 further
// exchanges; `timeout` gets that header's time-out when it has one.
bool nimbAnswerAllowsConnectionReuse(const QString& version, const NimbHeaders& headers, double* timeout = nullptr);
// The request thread's loop, its thread started if it is not running.
platform::net::HttpStreamLoop& nimbRequestThreadLoop();
// Stops and joins the request thread (it starts again on the next use).
void nimbStopRequestThread();
bool nimbShouldUpdateNetworkActivityIndicator();
bool nimbIsNetworkInUse();
// Counts a request started; takes a finished one off the count once the
// main thread has run the work posted before (its end reports among them).
void nimbCountStartedRequest();
void nimbCountFinishedRequest();
void nimbClearSessionCredentials();
// Registers (once) the reset of the shared state between tests.
void nimbRegisterSharedStateReset();
// Bandwidth measuring and throttling back to "none".
void nimbResetBandwidth();

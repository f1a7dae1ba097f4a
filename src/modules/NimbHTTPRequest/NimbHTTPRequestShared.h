#pragma once
// Internal to the request's own files: the class-wide state they share.
#include "modules/NimbHTTPRequest/NimbHTTPRequest.h"

// A kept connection of the pool, by host, scheme and port.
struct NimbHTTPRequest::Connection {
    unsigned id = 0;
    QString host;
    int port = 0;
    QString scheme;
    unsigned requestID = 0; // the request using it; 0 while idle
    double expires = 0;     // platform clock seconds; 0 unset
    // The transport dropped this connection: the next exchange opens a new one.
    bool closed = false;
};

NimbError nimbSharedError(int code);
platform::net::HttpStreamLoop& nimbRequestThreadLoop();
bool nimbShouldUpdateNetworkActivityIndicator();
bool nimbIsNetworkInUse();
void nimbClearSessionCredentials();

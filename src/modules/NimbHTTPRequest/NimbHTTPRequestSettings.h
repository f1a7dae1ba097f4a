#pragma once
// What a caller configures on a request before starting it, as one value.
// The settings are grouped by how far they travel: a HEAD companion made for
// a request shares its exchange settings; a copy of a request also takes its
// handling settings; the local settings stay with the request they were set
// on (a copy starts with the initial values). Each group is copied whole, so
// a setting added to a group travels with it without further code.
#include "modules/NimbHTTPRequest/NimbCookie.h"
#include "modules/NimbHTTPRequest/NimbHTTPRequestDelegate.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

struct NimbHTTPRequestSettings {
    // How the request talks to its server: what it sends besides the body,
    // credentials, proxy, connection and time-out rules.
    struct Exchange {
        NimbHeaders requestHeaders;
        QList<NimbCookie> requestCookies;
        bool useCookiePersistence = true;
        bool allowCompressedResponse = true;
        bool useHTTPVersionOne = false;

        QString username;
        QString password;
        QString domain;
        QString proxyUsername;
        QString proxyPassword;
        QString proxyDomain;
        bool useKeychainPersistence = false;
        bool useSessionPersistence = true;
        bool shouldPresentAuthenticationDialog = false;
        bool shouldPresentProxyAuthenticationDialog = true;
        bool shouldPresentCredentialsBeforeChallenge = true;

        QString proxyHost;
        int proxyPort = 0;
        QString proxyType; // "HTTP", "HTTPS", "SOCKS" or empty
        QUrl PACurl;

        double timeOutSeconds = 10.0;
        int numberOfTimesToRetryOnTimeout = 0;
        bool shouldUseRFC2616RedirectBehaviour = false;
        bool shouldAttemptPersistentConnection = true;
        double persistentConnectionTimeoutSeconds = 60.0;

        bool validatesSecureCertificate = true;
        // A client identity: a PEM certificate file (with its key unless one
        // is given) and further certificates sent with it.
        QString clientCertificateIdentity;
        QString clientCertificateKey;
        QStringList clientCertificates;

        bool operator==(const Exchange&) const = default;
    };

    // What the request does with the answer and how it reports: where the
    // body goes, progress, redirects, the delegate's main operations and the
    // caller's own tags.
    struct Handling {
        QString downloadDestinationPath;
        QString temporaryFileDownloadPath;
        bool allowResumeForFileDownloads = false;
        QByteArray defaultResponseEncoding = QByteArray("ISO-8859-1");
        bool shouldRedirect = true;
        QString authenticationScheme;

        bool showAccurateProgress = true;
        bool shouldResetUploadProgress = true;
        bool shouldResetDownloadProgress = true;

        NimbRequestSelector didStartSelector = &NimbHTTPRequestDelegate::requestStarted;
        NimbRequestSelector didFinishSelector = &NimbHTTPRequestDelegate::requestFinished;
        NimbRequestSelector didFailSelector = &NimbHTTPRequestDelegate::requestFailed;

        int tag = 0;
        QVariantMap userInfo;

        bool operator==(const Handling&) const = default;
    };

    // Settings of this request only.
    struct Local {
        NimbCacheDelegate* downloadCache = nullptr; // not owned; the class default when made
        int cachePolicy = 0;
        int cacheStoragePolicy = 0;
        double secondsToCache = 0;

        QString userAgent; // empty: the class default
        bool shouldPlusRangeInRequestHeader = false;
        bool shouldCompressRequestBody = false;
        bool shouldWaitToInflateCompressedResponses = true;
        bool shouldContinueWhenAppEntersBackground = false;
        bool isPACFileRequest = false;
        // Order among the waiting operations of a network queue (higher first).
        int queuePriority = 0;
        // The most body bytes the request takes (a resumed download's part
        // on disk included); 0 for no limit. A body that grows past it
        // fails the request, and its temporary file is removed.
        qint64 maximumDownloadSize = 0;

        NimbHeadersSelector didReceiveResponseHeadersSelector =
            &NimbHTTPRequestDelegate::requestDidReceiveResponseHeaders;
        NimbURLSelector willRedirectSelector = &NimbHTTPRequestDelegate::requestWillRedirectToURL;
        NimbDataSelector didReceiveDataSelector = &NimbHTTPRequestDelegate::requestDidReceiveData;

        bool operator==(const Local&) const = default;
    };

    Exchange exchange;
    Handling handling;
    Local local;

    bool operator==(const NimbHTTPRequestSettings&) const = default;
};

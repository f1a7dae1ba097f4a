#pragma once
// The facade through which every part of the client asks the service for
// data. Each endpoint is a set of operations: request operations that build
// or take a request item and hand it to the engine with the endpoint's
// validate and parse operations, a validate operation (run on the engine's
// copy, on the submitting thread) and a parse operation (run on a worker).
// Endpoint sets of other modules add their operations as free functions.
//
// While the configuration is in debug mode, answers that time out or carry
// invalid data are kept in an error log, one property-list file per day.
#include "modules/DataCenter/DataCenter/SupportModels/ResponseItem.h"
#include "modules/Utility/Classes/M9/Singleton.h"

#include <QList>
#include <QString>

#include <atomic>
#include <mutex>

class NimbHTTPRequest;

inline constexpr const char* kNotificationGotErrorRequest = "GotErrorRequest";

class DataCenter : public m9::GuardedSingleton<DataCenter> {
    friend class m9::GuardedSingleton<DataCenter>;

public:
    static DataCenter& sharedCenter() { return sharedInstance(); }

    // The request id, 0 when refused.
    int sendRequestWithRequestItem(const RequestItemPtr& item, const ValidateMethod& validateMethod,
                                   const ParseMethod& parseMethod);
    void cancelDataRequest(const RequestOwner& owner);
    void cancelDataRequestWithRequestID(int requestID);
    void clearCache();
    void clearCacheWithUrl(const QString& url);
    void clearCacheWithRequestItem(const RequestItemPtr& item);
    void clearCacheWithResponseItem(const ResponseItemPtr& response);
    QString getReturnCodeDesc(int code) const { return requestReturnCodeDescription(code); }
    int getCurrentNetRequestCount() const;

    // A non-zero level becomes the level of the facade and of the engine.
    static void setLogLevel(int level);
    int logLevel() const { return m_logLevel.load(); }
    // Sets the user agent of a request: the bundle name, a space and the
    // default agent from the application version on.
    static void changeNimbUserAgent(NimbHTTPRequest& request);
    static QString userAgentFromDefault(const QString& defaultAgent);

    static bool isEmptyResponse(const QString& text);
    static bool isErrorResponse(const QString& text);

    // ------------------------------------------------------------ error log
    bool shouldRecordResponseItem(const ResponseItemPtr& response) const;
    void judgeToAddErrorResponseItem(const ResponseItemPtr& response);
    QString errRequestFilePath() const;
    void loadErrorRequestArray();
    void saveErrorRequestArray();
    void clearAllErrorLog();
    QList<ResponseItemPtr> errorRequestArray() const;
    void setErrorRequestArray(const QList<ResponseItemPtr>& entries);

private:
    DataCenter();
    ~DataCenter() = default;
    void saveErrorRequestArrayLocked();
    QList<ResponseItemPtr> readErrorLogFile() const;

    std::atomic<int> m_logLevel{1};
    mutable std::mutex m_errorLogLock;
    QList<ResponseItemPtr> m_errorRequestArray;
    bool m_errorLogLoaded = false;
};

// The Data center's debug log: levels 2 errors and refusals, 3 new request,
// 4 queue and result summaries, 5 steps, 6 validation details, 7 answer
// texts. Nothing above the engine's level is looked at; nothing is written.
void DataCenterDebugLog(int level, const QString& text);

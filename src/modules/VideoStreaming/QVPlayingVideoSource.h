#pragma once
// What the video service needs of a segment source: a local playlist whose
// segment entries read prefix + "segment" + index, and each segment's file
// on demand. Callbacks may come on any thread, before the call that asks
// for them returns, and (playlist) more than once.
#include <QString>

#include <functional>
#include <memory>

class QVPlayingVideoSource {
public:
    using Ptr = std::shared_ptr<QVPlayingVideoSource>;
    // (vid, quality, local playlist path or null, error code, HTTP status, live)
    using PrepareCallback = std::function<void(int, int, const QString&, int, int, bool)>;
    // (vid, quality, segment name, file path or null, timed out)
    using LoadTSFileCallback = std::function<void(int, int, const QString&, const QString&, bool)>;
    // (vid, quality, code, error, address before redirection, redirected
    // address or null, HTTP status)
    using TSErrorCallback = std::function<void(int, int, int, int, const QString&, const QString&, int)>;

    virtual ~QVPlayingVideoSource() = default;
    virtual void startForPlaying() = 0;
    virtual double requestTimeout() const = 0;
    virtual QString m3u8FilePathForPlaying() const = 0;
    virtual void prepareForPlayingWithTSPrefix(const QString& prefix, PrepareCallback callback) = 0;
    virtual QString tsFilePathForPlayingWithName(const QString& name) const = 0;
    virtual void loadTSFileForPlayingWithName(const QString& name, LoadTSFileCallback callback) = 0;
    virtual void updateCurrentTSName(const QString& name) = 0;
    virtual double cacheProgressFrom(double position) const = 0;
    virtual void stopForPlaying() = 0;
    virtual int vid() const = 0;
    virtual int videoQuality() const = 0;
    // Optional: sources without segment error reports answer false.
    virtual bool offersTSErrors() const { return false; }
    virtual void setLoadTSFileErrorCallback(TSErrorCallback) {}
    virtual void currentTSFileStatusWithCallback(const TSErrorCallback&) const {}
};

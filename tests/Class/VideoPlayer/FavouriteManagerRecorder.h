/*
 * Turns the callbacks of two manager delegates into lines of text in one shared list, so a test
 * can compare a whole sequence of calls, order included, with plain strings. Reasons and status
 * results are put into words by two overloads of a static helper, picked by the enum's type. The
 * list only grows here; whoever wants the calls of a single action has to clear it first.
 */
#pragma once
// A delegate of the favourite and subscribe managers that writes down every
// call as one line ("added 55", "subscription 1 read", ...).
#include "Class/VideoPlayer/FavouriteManager.h"

#include <QStringList>

class FavouriteManagerRecorder : public FavouriteManagerDelegate, public SubscribeManagerDelegate {
public:
    static QString name(FavouriteFailure why)
    {
        switch (why) {
        case FavouriteFailure::NoUser: return QStringLiteral("no user");
        case FavouriteFailure::RequestFailed: return QStringLiteral("request");
        case FavouriteFailure::AlreadyDone: return QStringLiteral("already");
        case FavouriteFailure::AuthorisationExpired: return QStringLiteral("expired");
        }
        // Reached only by a value outside the enum; the line then ends after "failed ", without a
        // reason.
        return QString();
    }
    void getFavouriteStatus(int code, bool status, const QString& id) override
    {
        // The flag prints as 1 or 0, giving for example "status 0 1 9". The id is filled in last,
        // so a percent marker inside it is not taken for a placeholder.
        calls << QStringLiteral("status %1 %2 %3").arg(code).arg(status).arg(id);
    }
    void addFavouriteVideoSuccess(const QString& id) override { calls << "added " + id; }
    void addFavouritVideoFailed(FavouriteFailure why) override { calls << "add failed " + name(why); }
    void disFavouriteVideoSuccess() override { calls << "removed"; }
    void disFavouriteVideoFailed(FavouriteFailure why) override { calls << "remove failed " + name(why); }
    void subscribingVideo() override { calls << "subscribing"; }
    void subscribeVideoSuccess() override { calls << "subscribed"; }
    void subscribeVideoFailed(FavouriteFailure why) override { calls << "subscribe failed " + name(why); }
    void dissubscribingVideo() override { calls << "unsubscribing"; }
    void dissubscribeVideoSuccess() override { calls << "unsubscribed"; }
    void dissubscribeVideoFailed(FavouriteFailure why) override { calls << "unsubscribe failed " + name(why); }
    void getVideoSubscribeStatus(bool subscribed, SubscribeStatusResult result) override
    {
        calls << QStringLiteral("subscription %1 %2").arg(subscribed).arg(name(result));
    }
    static QString name(SubscribeStatusResult result)
    {
        switch (result) {
        case SubscribeStatusResult::Read: return QStringLiteral("read");
        case SubscribeStatusResult::NetworkError: return QStringLiteral("network error");
        case SubscribeStatusResult::Failed: return QStringLiteral("failed");
        }
        return QStringLiteral("?");
    }
    QStringList calls;
};

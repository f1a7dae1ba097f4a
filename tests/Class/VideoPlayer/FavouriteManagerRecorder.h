#pragma once
// A delegate of the favourite and subscribe managers that writes down every
// call as one line ("added 55", "subscription 1 0", ...).
#include "Class/VideoPlayer/FavouriteManager.h"

#include <QStringList>

class FavouriteManagerRecorder : public FavouriteManagerDelegate, public SubscribeManagerDelegate {
public:
    void getFavouriteStatus(int code, bool status, const QString& id) override
    {
        calls << QStringLiteral("status %1 %2 %3").arg(code).arg(status).arg(id);
    }
    void addFavouriteVideoSuccess(const QString& id) override { calls << "added " + id; }
    void addFavouritVideoFailed(int code) override { calls << QStringLiteral("add failed %1").arg(code); }
    void disFavouriteVideoSuccess() override { calls << "removed"; }
    void disFavouriteVideoFailed(int code) override { calls << QStringLiteral("remove failed %1").arg(code); }
    void subscribingVideo() override { calls << "subscribing"; }
    void subscribeVideoSuccess() override { calls << "subscribed"; }
    void subscribeVideoFailed(int code) override { calls << QStringLiteral("subscribe failed %1").arg(code); }
    void dissubscribingVideo() override { calls << "unsubscribing"; }
    void dissubscribeVideoSuccess() override { calls << "unsubscribed"; }
    void dissubscribeVideoFailed(int code) override { calls << QStringLiteral("unsubscribe failed %1").arg(code); }
    void getVideoSubscribeStatus(bool subscribed, int code) override
    {
        calls << QStringLiteral("subscription %1 %2").arg(subscribed).arg(code);
    }
    QStringList calls;
};

#pragma once
// The personal centre for the journeys: the sample account logs in from its
// account page, as a member does who has not played anything yet (the
// header's 空间 opens the centre, its 账 号 row the account page, whose 登录
// brings the login panel; no video plays meanwhile, so no play record goes
// to the service); whether its history page shows a record; and what the
// account's history on the service holds.
#include "driver/DisplayJourney.h"
#include "driver/SignedServiceRequest.h"

#include <QJsonArray>
#include <QList>

#include <gtest/gtest.h>

namespace display {

// The header's 空间 (the personal centre) and the centre's first menu rows.
inline constexpr QPoint kCentreButton(973, 46);
inline constexpr QPoint kCentreAccountRow(100, 72 + 31);
inline constexpr QPoint kCentreHistoryRow(100, 72 + 62 + 31);
inline constexpr QPoint kCentreFavouritesRow(100, 72 + 2 * 62 + 31);

// On the personal centre's account page, logged out: its 登录, the login
// panel's two fields (the passport typed over what the field holds) and
// its 登录. True once the service answered the
// login and the page held still.
inline bool logInOnTheAccountPage(DisplayJourney& journey)
{
    const QString answered = QStringLiteral("^GET /passport/login\\.json\\S* 200$");
    const int before = int(journey.serviceRequests(answered).size());
    journey.tap(QPoint(615, 264)); // the account page's 登录
    if (!journey.waitForStill())
        return false;
    // The passport field may hold the passport of the last login: replaced.
    journey.controlKey("a");
    journey.type(QStringLiteral("viewer@example.com"));
    journey.tap(QPoint(508, 222));
    journey.type(QStringLiteral("p&ss#w0rd=+%"));
    journey.tap(QPoint(420, 308)); // 登录
    return journey.waitForRequest(answered, 20, before + 1)
        && journey.waitForStill(15);
}

// The same from a page with the header's 空间.
inline bool logInAtTheCentre(DisplayJourney& journey)
{
    journey.tap(kCentreButton);
    if (!journey.waitForAppeared(QStringLiteral("PersonalCenterViewController")) || !journey.waitForStill())
        return false;
    journey.tap(kCentreAccountRow);
    return journey.waitForStill() && logInOnTheAccountPage(journey);
}

// Where the centre's history page shows its first row's two records'
// pictures (the page is plain light grey where there is none, and under
// "暂无播放记录").
inline constexpr QRect kCentreHistoryPictures[] = {QRect(330, 160, 110, 80), QRect(665, 160, 110, 80)};

inline bool centreHistoryPictureShown(const QImage& screen, const QRect& picture)
{
    int drawn = 0;
    for (int y = picture.top(); y <= picture.bottom(); y += 2)
        for (int x = picture.left(); x <= picture.right(); x += 2)
            drawn += qGray(screen.pixel(x, y)) < 200;
    return drawn > 500;
}

// A record's picture where the first one of the centre's history page stands.
inline bool centreHistoryRecordShown(const QImage& screen)
{
    return centreHistoryPictureShown(screen, kCentreHistoryPictures[0]);
}

// The records the centre's history page shows in its first row.
inline int centreHistoryRecordsShown(const QImage& screen)
{
    int shown = 0;
    for (const QRect& picture : kCentreHistoryPictures)
        shown += centreHistoryPictureShown(screen, picture);
    return shown;
}

// The videos of the sample account's play history on the service, newest first.
inline QList<int> historyOnTheService(const QString& serviceUrl)
{
    QList<int> vids;
    const QJsonObject answer = signedServiceRequest(serviceUrl, "/passport/his/list.json", "pg=1&size=20");
    for (const QJsonValue& record : answer.value("attachment").toObject().value("videos").toArray())
        vids << record.toObject().value("vid").toInt();
    return vids;
}

// Two series' episodes put in the account's history on the service (Mossy
// Ford 3, then Harbour Watch 2, the newest); true once it holds them.
inline bool seedHistoryOfTwoSeries(const QString& serviceUrl)
{
    for (const char* query : {"vid=200103&time=2", "vid=300102&time=1"}) {
        const QJsonObject answer = signedServiceRequest(serviceUrl, "/passport/his/ping.json", query);
        if (answer.value("attachment").toObject().value("status").toInt(-1) != 0)
            return false;
    }
    return historyOnTheService(serviceUrl) == QList<int>({300102, 200103});
}

// After the newest of those two deleted: its removal reached the service
// once, and the service's history holds the other alone.
inline void expectNewestOfTwoSeriesRemoved(const DisplayJourney& journey)
{
    EXPECT_EQ(journey.serviceRequests(QStringLiteral("^GET /passport/his/del\\.json\\S*[?&]vs=300102\\S* 200$")).size(), 1)
        << "the removal did not reach the service";
    EXPECT_EQ(historyOnTheService(journey.serviceUrl()), QList<int>{200103}) << "the deleted record is back on the service";
}

} // namespace display

#pragma once
// The sample account logs in from the personal centre's account page, as a
// member does who has not played anything yet: the header's 空间 opens the
// personal centre, its 账 号 row the account page, whose 登录 brings the
// login panel; its two fields and its 登录. No video plays meanwhile, so no
// play record goes to the service.
#include "driver/DisplayJourney.h"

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

} // namespace display

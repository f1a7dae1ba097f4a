#pragma once
// What the web pages ask of the rest of the client: the logged-in user's
// passport and request token, the theme-list address of the application
// delegate, and which hosts are the service's own (only their pages get the
// user's identity, and only their action links are obeyed). A slot of the
// services root; the default has no user, no theme list, and takes the
// host of the bundle's service base plus the hosts listed in the user
// default "kServiceWebHosts" as the service's own. Main thread only.
#include "platform/foundation/Services.h"

#include <QString>
#include <QStringList>

class WebPageServices {
public:
    virtual ~WebPageServices() = default;
    // Empty without a valid logged-in user.
    virtual QString currentUserPassport() const { return {}; }
    virtual QString currentUserRequestToken() const { return {}; }
    virtual QString historyThemeListUrl() const { return {}; }
    virtual QStringList serviceHosts() const;
};

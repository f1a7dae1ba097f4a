#pragma once
// The application's side of the account pages in tests: the provider list
// as the user centre answers it from the sample service, and counts of what
// the pages asked of the shell.
#include "Class/PersonalCenter/PersonalCenterShell.h"
#include "Class/View/ProviderViews/ProviderView.h"
#include "modules/UserCenter/UserCenter/UserCenter.h"
#include "modules/UserCenter/UserCenterTestSupport.h"

#include <QStringList>

class AccountPagesTestShell : public PersonalCenterShell {
public:
    QList<ProviderItemPtr> providerList() const override { return providers; }
    void reloadProviderList() override
    {
        ++reloads;
        if (!fetch)
            return;
        UserCenterRequester requester;
        UserCenter::shareInstance().requestThirdPartyList(requester.item);
        if (requester.waitForAnswer() && requester.answers.last()->returnCode == 0)
            providers = ProviderView::providersOf(requester.answers.last()->responseArray());
    }
    void CannotConnectToQumaVideoAlert() override { ++cannotConnect; }
    void showBindViewWithProviderItem(const ProviderItemPtr& provider) override { bindPages << provider->provider; }
    void closeThirdPartBindView() override { ++bindPagesClosed; }
    void showLoginView() override { ++loginViews; }
    platform::ui::View* personalCenterView() override { return centreView; }

    QList<ProviderItemPtr> providers;
    bool fetch = true;
    int reloads = 0;
    int cannotConnect = 0;
    int bindPagesClosed = 0;
    int loginViews = 0;
    QStringList bindPages;
    platform::ui::View* centreView = nullptr;
};

#pragma once
// A page of the personal centre whose own screen is built elsewhere (the
// account, play-history, favourites, uploads and subscriptions pages): it
// answers the hosting protocol, counts what the centre told it and shows
// the row's name in the content area. Main thread only.
#include "Class/PersonalCenter/PersonalCenterShell.h"
#include "platform/ui/ViewController.h"

#include <QStringList>

class PersonalCenterStandInPage : public platform::ui::ViewController, public PersonalCenterHostedPage {
    Q_OBJECT
public:
    explicit PersonalCenterStandInPage(const QString& name);
    ~PersonalCenterStandInPage() override;

    QString name() const { return m_name; }
    void viewDidLoad() override;

    void myViewWillAppear() override { ++m_appearances; }
    void myViewWillDisappear() override { ++m_disappearances; }
    void cancelEdit() override { ++m_cancelEdits; }
    void refreshData() override { ++m_refreshes; }
    void refreshSubscribedAlbumVideos() override { ++m_subscriptionRefreshes; }
    void loadWebViewWithUrlString(const QString& url) override { m_urls << url; }

    int appearances() const { return m_appearances; }
    int disappearances() const { return m_disappearances; }
    int cancelEdits() const { return m_cancelEdits; }
    int refreshes() const { return m_refreshes; }
    int subscriptionRefreshes() const { return m_subscriptionRefreshes; }
    QStringList urls() const { return m_urls; }

private:
    QString m_name;
    int m_appearances = 0;
    int m_disappearances = 0;
    int m_cancelEdits = 0;
    int m_refreshes = 0;
    int m_subscriptionRefreshes = 0;
    QStringList m_urls;
};

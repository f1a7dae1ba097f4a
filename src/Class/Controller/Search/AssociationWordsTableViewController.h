#pragma once
// The list of association words under the search field: a grouped table of
// 300 x 270 points, one 50-point row per word. The table is its own data
// source; row taps go to the table delegate set by the owner (the input
// page). Main thread only.
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

#include <QStringList>

class AssociationWordsTableViewController : public platform::ui::ViewController,
                                            public platform::ui::TableViewDataSource {
    Q_OBJECT
public:
    static constexpr double kRowHeight = 50;

    AssociationWordsTableViewController();

    platform::ui::TableView* tableView();
    void setTableDelegate(platform::ui::TableViewDelegate* delegate, QObject* guard);
    const QStringList& associationWords() const { return m_associationWords; }
    void setAssociationWords(const QStringList& words) { m_associationWords = words; }

    void loadView() override;
    int numberOfRowsInSection(platform::ui::TableView* table, int section) override;
    platform::ui::TableViewCell* cellForRowAtIndexPath(platform::ui::TableView* table,
                                                       const platform::ui::IndexPath& indexPath) override;

private:
    QStringList m_associationWords;
};

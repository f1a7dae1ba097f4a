/*
 * Pairs a cell that knows its own definition and colour state with a list view that serves as both
 * data source and delegate of its table. The list creates cells already marked when they match the
 * selection, and a tap moves the mark between cells.
 */
#pragma once
// The tablet's definition menu: one 52-point row per playable definition of
// the item (original, super, high, fluent), the one in use marked red, on a
// stretched background 114 points wide, standing over the definition button.
//
// Owned by the main thread.
#include "modules/VideoPlayer/Controls/QMVideoDefinitionListView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

#include <optional>

class QMVideoDefinitionCell : public platform::ui::TableViewCell {
    Q_OBJECT
public:
    explicit QMVideoDefinitionCell(int definitionType);
    int definitionType() const { return m_definitionType; }
    void layoutTitleLabel();
    // Sets or clears the red mark; the list calls it, a touch does not.
    void selectedDefinition(bool marked);
    bool isMarked() const { return m_marked; }
    void setHighlighted(bool highlighted, bool animated = false) override;
    platform::ui::Label* titleLabel() const { return m_titleLabel; }

private:
    void refreshColour();

    int m_definitionType = 2;
    platform::ui::Label* m_titleLabel = nullptr;
    bool m_marked = false;
    // Follows setHighlighted and is kept apart from the mark, so releasing a touch cannot clear
    // it.
    bool m_touched = false;
};

class QMVideoDefinitionListView_iPad : public QMVideoDefinitionListView,
                                       public platform::ui::TableViewDataSource,
                                       public platform::ui::TableViewDelegate {
    Q_OBJECT
public:
    explicit QMVideoDefinitionListView_iPad(const QMPlayerVideoItemPtr& item);

    void attachToView(platform::ui::View* container, platform::ui::View* anchor) override;
    void layoutDefinitionListView() override;
    // Must run before layoutDefinitionsList, which centres the table in the bounds set here.
    void layoutBG();
    void layoutDefinitionsList();
    // Empty until a cell matching the selected type has been created or a row has been chosen.
    std::optional<platform::ui::IndexPath> selecedDefinitionIndex() const { return m_selectedIndex; }
    platform::ui::TableView* tableView() const { return m_table; }

    // The section is ignored: the count is that of the whole list.
    int numberOfRowsInSection(platform::ui::TableView* table, int section) override;
    platform::ui::TableViewCell* cellForRowAtIndexPath(platform::ui::TableView* table,
                                                       const platform::ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(platform::ui::TableView* table, const platform::ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(platform::ui::TableView* table, const platform::ui::IndexPath& indexPath) override;

private:
    QList<int> definitions() const;

    // Null until layoutDefinitionsList has run; it also serves as the flag that the table exists.
    platform::ui::TableView* m_table = nullptr;
    std::optional<platform::ui::IndexPath> m_selectedIndex;
};

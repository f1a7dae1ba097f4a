#pragma once
// The debug viewer of statistic reports: an entry is a titled list of key,
// value and description lines. The manager collects entries and shows them
// as a table in a form sheet, one section per entry, headers and rows drawn
// as coloured text; an entry can also be shown alone in an alert. The
// tracker's debug report feeds it; the channel debugger page and each close
// of the player open it.
//
// Main thread only.
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

#include <QFont>
#include <QList>
#include <QTextLayout>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class LFLogCell {
public:
    LFLogCell(const QString& key, const QString& value, const QString& description);
    QString key;
    QString value;
    // Reads as empty text when unset.
    QString description;
    QFont attrbuteKeyFont() const;
    QFont attrbuteDescFont() const;
    QFont attrbuteValueFont() const;
    QColor attributeKeyColor() const { return Qt::black; }
    QColor attributeValueColor() const { return Qt::red; }
    QColor attributeDescColor() const { return Qt::darkGray; }
    platform::ui::Size logStringSizeWithMaxWidth(double width) const;
};
using LFLogCellPtr = std::shared_ptr<LFLogCell>;

class LFLogItem {
public:
    QString key;
    QString description;
    std::optional<QList<LFLogCellPtr>> logCellList;
    QFont attrbuteKeyFont() const;
    QFont attrbuteDescFont() const;
    QColor attributeKeyColor() const { return Qt::black; }
    QColor attributeDescColor() const { return Qt::darkGray; }

    void addLogCell(const LFLogCellPtr& cell);
    platform::ui::Size logItemSizeWithMaxWidth(double width) const;
    // The alert text: one "key: value" line per cell, or "无记录".
    QString logMessage() const;
    void showLog() const;
};
using LFLogItemPtr = std::shared_ptr<LFLogItem>;

// A label of runs of text, each in its own font and colour, wrapped at any
// character and set against the bottom of its frame.
class LFAttributedLabel : public platform::ui::View {
    Q_OBJECT
public:
    struct Run {
        int start = 0;
        int length = 0;
        QFont font;
        QColor color;
    };
    explicit LFAttributedLabel(const QString& text);
    static LFAttributedLabel* createLogItemLabel(const LFLogItemPtr& item);
    static LFAttributedLabel* createLogCellLabel(const LFLogCellPtr& cell);
    // Sets the attribute over the range, replacing what was there.
    void setFont(const QFont& font, int start, int length);
    void setColor(const QColor& color, int start, int length);
    QString text() const { return m_text; }
    // The font and colour at a character.
    std::pair<QFont, QColor> attributesAt(int index) const;
    void drawRect(QPainter& painter, const platform::ui::Rect& rect) override;

private:
    QList<QTextLayout::FormatRange> formats() const;
    QString m_text;
    QList<Run> m_fonts;
    QList<Run> m_colors;
};

class LFTableBoardCell : public platform::ui::TableViewCell {
    Q_OBJECT
public:
    explicit LFTableBoardCell(const LFLogCellPtr& cell);
    void setLogCell(const LFLogCellPtr& cell);
    const LFLogCellPtr& logCell() const { return m_logCell; }
    LFAttributedLabel* label() const { return m_label; }
    void layoutLogAttributeLabel();

protected:
    void didMoveToSuperview() override;

private:
    LFLogCellPtr m_logCell;
    LFAttributedLabel* m_label = nullptr;
};

class LFTableBoardHeaderView : public platform::ui::View {
    Q_OBJECT
public:
    LFTableBoardHeaderView(const platform::ui::Rect& frame, const LFLogItemPtr& item);
};

class LFLogFormsViewController : public platform::ui::ViewController,
                                 public platform::ui::TableViewDataSource,
                                 public platform::ui::TableViewDelegate {
    Q_OBJECT
public:
    explicit LFLogFormsViewController(const QList<LFLogItemPtr>& logItems);
    void viewDidLoad() override;
    void onDone();
    platform::ui::TableView* tableBoard() const { return m_tableBoard; }
    const QList<LFLogItemPtr>& logItemList() const { return m_logItemList; }

    int numberOfSectionsInTableView(platform::ui::TableView*) override { return int(m_logItemList.size()); }
    int numberOfRowsInSection(platform::ui::TableView*, int section) override;
    platform::ui::TableViewCell* cellForRowAtIndexPath(platform::ui::TableView* table,
                                                       const platform::ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(platform::ui::TableView*, const platform::ui::IndexPath& indexPath) override;
    double heightForHeaderInSection(platform::ui::TableView*, int section) override;
    platform::ui::View* viewForHeaderInSection(platform::ui::TableView*, int section) override;

private:
    LFLogCellPtr cellAt(const platform::ui::IndexPath& indexPath) const;
    QList<LFLogItemPtr> m_logItemList;
    platform::ui::TableView* m_tableBoard = nullptr;
};

class LFLogFormsManager {
public:
    static LFLogFormsManager& defaultLogFormsManager();
    static void releaseSharedLogFormsManager();
    // Makes the shared manager the viewer of the tracker's debug report.
    static void installAsTrackReportViewer();

    void reportLogItem(const LFLogItemPtr& item);
    void reportLog(const std::function<LFLogItemPtr()>& callback);
    LFLogItemPtr createLogItemWithLogInfo(const std::optional<QVariantMap>& info) const;
    void reportLog(const std::optional<QVariantMap>& info, const QString& description);
    // Presents the collected entries over the container; the diagnostic
    // text (shown nowhere) when there is nothing to present.
    QString showReportFormsInContainer(platform::ui::ViewController* container);
    void showLogFormsViewController(const platform::Notification& note);
    const std::optional<QList<LFLogItemPtr>>& logItemsList() const { return m_logItemsList; }

private:
    LFLogFormsManager();
    std::optional<QList<LFLogItemPtr>> m_logItemsList;
    platform::ObserverToken m_closedObserver;
};

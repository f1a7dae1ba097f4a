/*
 * Shows one keyword panel as a non-scrolling table that is its own data source and delegate and
 * owns the model supplying its rows. A change in the model runs a single reload, which brings the
 * empty message, failure tip, clear button, height and rows in line with it. A tapped word travels
 * from the cell to the model, which logs it and passes it to its delegate.
 */
#include "Class/Controller/Search/SearchKeywordsView.h"

#include "Class/Controller/Search/SearchKeywordsCell.h"
#include "platform/ui/Control.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

using namespace platform::ui;

SearchKeywordsView::SearchKeywordsView(const Rect& frame, const QString& title, int state) : TableView(frame)
{
    setBackgroundColor(Qt::transparent);
    setScrollEnabled(false);
    setSeparatorStyle(TableViewCellSeparatorStyle::None);
    setAllowsSelection(false);
    setRowHeight(SearchKeywordsModel::kRowHeight);
    setDataSource(this, this);
    setDelegate(this, this);

    const double width = frame.width();
    auto* header = new View(Rect(0, 0, width, SearchKeywordsModel::kHeaderHeight));
    header->setBackgroundColor(Qt::transparent);
    m_titleLabel = new Label(Rect(0, 0, 130, 25));
    m_titleLabel->setFont(fonts::boldSystemFont(22));
    m_titleLabel->setTextColor(QColor::fromRgbF(0.21f, 0.21f, 0.21f));
    m_titleLabel->setBackgroundColor(Qt::transparent);
    m_titleLabel->setText(title);
    header->addSubview(m_titleLabel);
    auto* line = new ImageView(Rect(0, 38, width, 1));
    line->setImage(Image::named(QStringLiteral("Search-Line.png")));
    header->addSubview(line);
    setTableHeaderView(header);

    const auto kind = state == kHistoryState ? SearchKeywordsModel::Kind::History : SearchKeywordsModel::Kind::HotWords;
    if (kind == SearchKeywordsModel::Kind::History) {
        // The message spans 100 to 140, so its lower edge meets the bottom of a panel at
        // kEmptyPanelHeight.
        m_messageLabel = new Label(Rect(0, 100, width, 40));
        m_messageLabel->setText(QStringLiteral("暂无搜索历史记录"));
        m_messageLabel->setTextColor(QColor::fromRgbF(0.40f, 0.41f, 0.42f));
        m_messageLabel->setFont(fonts::boldSystemFont(20));
        m_messageLabel->setTextAlignment(TextAlignment::Center);
        m_messageLabel->setBackgroundColor(Qt::transparent);
        addSubview(m_messageLabel);
    }
    m_model = std::make_unique<SearchKeywordsModel>(kind);
    // The model loads its words in its own constructor, before any handler exists, so the explicit
    // reload after this is what first shows them.
    m_model->setChangedHandler([this] { reloadTableViewData(); });
    reloadTableViewData();
}

SearchKeywordsView::~SearchKeywordsView()
{
    // The model is a member and outlives this body, so the handler capturing this view is detached
    // before the model goes.
    m_model->setChangedHandler({});
}

void SearchKeywordsView::setClearButton(platform::ui::Control* button)
{
    m_clearButton = button;
    refreshClearButton();
}

void SearchKeywordsView::refreshClearButton()
{
    // On a hot-word panel showsEmptyMessage is false, so only an empty history disables the
    // button.
    if (m_clearButton)
        m_clearButton->setEnabled(!m_model->showsEmptyMessage());
}

void SearchKeywordsView::reloadTableViewData()
{
    if (m_messageLabel)
        m_messageLabel->setHidden(!m_model->showsEmptyMessage());
    // The m_failureTip test keeps repeated reloads from stacking a second tip. The point is the
    // middle of the room below the header: a 400 wide panel gives (200, 40 + 60).
    if (m_model->hotWordsFailed() && !m_failureTip) {
        // Under the title, as wide as the panel and as high as its room.
        const double width = frame().width();
        const double height = SearchKeywordsModel::kFailureTipHeight;
        m_failureTip = CustomNetWorkErrTipView::addRetryTip(
            this, Point(width / 2, SearchKeywordsModel::kHeaderHeight + height / 2), this, Size(width, height));
    } else if (!m_model->hotWordsFailed()) {
        CustomNetWorkErrTipView::removeRetryTip(m_failureTip);
    }
    refreshClearButton();
    // With scrolling off, rows outside the frame could not be reached, so the height follows the
    // model's row count.
    setSize(Size(frame().width(), m_model->panelHeight()));
    reloadData();
}

void SearchKeywordsView::reTryButtonClicked()
{
    // The model ignores this unless the words failed; otherwise its reload comes back through the
    // changed handler, where the tip is removed.
    m_model->retryHotWords();
}

int SearchKeywordsView::numberOfRowsInSection(TableView*, int)
{
    return m_model->numberOfRows();
}

TableViewCell* SearchKeywordsView::cellForRowAtIndexPath(TableView* table, const IndexPath& indexPath)
{
    auto* cell = qobject_cast<SearchKeywordsCell*>(table->dequeueReusableCellWithIdentifier(QStringLiteral("SearchKeywordsCell")));
    if (!cell)
        cell = new SearchKeywordsCell();
    // Both titles and the callback are replaced on each use, so a reused cell keeps nothing of its
    // former row. A null right word leaves a zero-width button.
    const auto [left, right] = m_model->wordsAtRow(indexPath.row);
    SearchKeywordsModel* model = m_model.get();
    cell->configDataWithLeftBtn(left, right, [model](const QString& title) { model->keyWordsClick(title); });
    return cell;
}

double SearchKeywordsView::heightForRowAtIndexPath(TableView*, const IndexPath&)
{
    return SearchKeywordsModel::kRowHeight;
}

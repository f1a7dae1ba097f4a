#pragma once
// A keyword panel of the search input page: a small non-scrolling table with
// a titled header that shows the words of its SearchKeywordsModel two to a
// row (the hot words, or the search history with its empty message). A tap
// on a word goes to the panel's delegate, the input page. The panel's height
// follows its rows. Hot words that could not be had show the lists' network
// tip under the header, whose retry asks for them again. Main thread only.
#include "Class/Controller/Search/SearchKeywordsModel.h"
#include "Class/View/CustomNetWorkErrTipView.h"
#include "platform/ui/TableView.h"

#include <QPointer>

#include <memory>

namespace platform::ui {
class Control;
class Label;
}

class SearchKeywordsView : public platform::ui::TableView,
                           public platform::ui::TableViewDataSource,
                           public platform::ui::TableViewDelegate,
                           public CustomNetWorkErrTipViewDelegate {
    Q_OBJECT
public:
    static constexpr int kHotWordsState = 0;
    static constexpr int kHistoryState = 1;

    // Builds the panel and loads its words; `state` 1 is the history, any
    // other value the hot words.
    SearchKeywordsView(const platform::ui::Rect& frame, const QString& title, int state);
    ~SearchKeywordsView() override;

    int state() const { return m_model->kind() == SearchKeywordsModel::Kind::History ? kHistoryState : kHotWordsState; }
    void setSearchKeywordsdelegate(SearchKeywordsViewDelegate* delegate) { m_model->setDelegate(delegate); }
    SearchKeywordsModel& model() { return *m_model; }
    platform::ui::Label* titleLabel() const { return m_titleLabel; }
    // The empty-history message; null on the hot-word panel.
    platform::ui::Label* messageLabel() const { return m_messageLabel; }
    // The failed hot words' tip while it shows.
    CustomNetWorkErrTipView* failureTip() const { return m_failureTip.data(); }
    // The tip's retry.
    void reTryButtonClicked() override;

    void addKeywordToHistory(const QString& keyword) { m_model->addKeywordToHistory(keyword); }
    void clearSearchHistory() { m_model->clearSearchHistory(); }
    // The history's clear button: it takes taps only while there is a
    // history to clear, and looks disabled otherwise. Not owned.
    void setClearButton(platform::ui::Control* button);
    // Shows or hides the message, fits the height to the rows and reloads.
    void reloadTableViewData();

    int numberOfRowsInSection(platform::ui::TableView* table, int section) override;
    platform::ui::TableViewCell* cellForRowAtIndexPath(platform::ui::TableView* table,
                                                       const platform::ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(platform::ui::TableView* table, const platform::ui::IndexPath& indexPath) override;

private:
    // Enabled while there is a history to clear.
    void refreshClearButton();

    std::unique_ptr<SearchKeywordsModel> m_model;
    platform::ui::Label* m_titleLabel = nullptr;
    platform::ui::Label* m_messageLabel = nullptr;
    QPointer<platform::ui::Control> m_clearButton;
    QPointer<CustomNetWorkErrTipView> m_failureTip;
};

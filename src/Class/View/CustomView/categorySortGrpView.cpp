/*
 * Builds a panel of filter rows from title lists and keeps one selected index per row in an array
 * parallel to the rows. The view type must be set before the titles, because it decides frames,
 * recommended rows, background and ascend button. A tap in a plain row is stored in the array and
 * reported to the delegate. A recommended title in a head panel is looked up in the body panel's
 * titles; the body's array is rewritten, its delegate told, and its rows then aligned.
 * setBodySortGrpView gives the body its folder link, while the body's link for clearing
 * recommended rows needs setHeadSortGrpView.
 */
#include "Class/View/CustomView/categorySortGrpView.h"

#include "platform/foundation/LocalizedStrings.h"
#include "platform/ui/Button.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

using namespace platform::ui;

namespace {
// Width measuring and title lookup both read titles through here, so a number and its text match:
// the integer 2014 equals "2014". A value that can't be converted to an integer reads as "0".
QString titleText(const QVariant& t)
{
    return t.typeId() == QMetaType::QString ? t.toString() : QString::asprintf("%d", t.toInt());
}

// The offset both fold reports carry.
constexpr Size kFoldOffset(0, 1);
} // namespace

categorySortGrpView::categorySortGrpView(const Rect& frame) : View(frame)
{
    addGestureRecognizer();
    m_move = true;
    m_viewType = 1;
    // Rows keep the frames computed for them when the panel is resized, and clipping hides
    // whatever then lies outside the bounds.
    setAutoresizesSubviews(false);
    setClipsToBounds(true);
}

categorySortGrpView::~categorySortGrpView()
{
    releaseGestureRecognizer();
}

void categorySortGrpView::addGestureRecognizer()
{
    m_swipeUp = new SwipeGestureRecognizer();
    m_swipeUp->addTarget(this, [this](GestureRecognizer*) { swipeUpGesture(); });
    m_swipeUp->setDirection(SwipeDirectionUp);
    m_swipeUp->setDelegate(this, this);
    // The qualification is needed because this class's own method without arguments hides the base
    // method of the same name.
    View::addGestureRecognizer(m_swipeUp);
}

// The target and delegate are taken off before the recognizer is removed and deleted, so nothing
// in it still refers to this view. The null check and the final reset make a second call do
// nothing.
void categorySortGrpView::releaseGestureRecognizer()
{
    if (!m_swipeUp)
        return;
    m_swipeUp->removeTarget(this);
    m_swipeUp->setDelegate(nullptr);
    removeGestureRecognizer(m_swipeUp);
    // Taken off the view it has no parent any more, and this view made it.
    delete m_swipeUp;
    m_swipeUp = nullptr;
}

double categorySortGrpView::calcuSortGrpViewTotalHeight(const QVariantList& rows)
{
    return kRowHeight * double(rows.size());
}

// True only when a delegate is set, adopts the protocol and answers this operation, so callers may
// use m_delegate directly after a true result.
bool categorySortGrpView::delegateAnswers(categorySortGrpViewDelegate::Operation op) const
{
    categorySortGrpViewDelegate* d = m_delegate.get();
    return d && d->adoptsProtocol() && d->answers(op);
}

void categorySortGrpView::initCategoryViews(int capacity)
{
    m_sortViewIndex.clear();
    // A negative capacity cast to size_t would become a huge number and make reserve throw, hence
    // the clamp to 0.
    m_sortViewIndex.reserve(size_t(std::max(0, capacity)));
    m_rows.clear();
    m_rows.reserve(size_t(std::max(0, capacity)));
    m_titles.clear();
}

void categorySortGrpView::initCategoryLabelViews(int capacity)
{
    m_labels.clear();
    m_labels.reserve(size_t(std::max(0, capacity)));
}

void categorySortGrpView::setCategorySortGrpTitles(const std::vector<QStringList>& titles)
{
    QVariantList rows;
    for (const QStringList& row : titles) {
        QVariantList list;
        for (const QString& t : row)
            list << t;
        // The explicit QVariant keeps the row as one nested element; streaming the bare list would
        // append its titles one by one and lose the row borders.
        rows << QVariant(list);
    }
    setCategorySortGrpTitles(rows);
}

void categorySortGrpView::setCategorySortGrpTitles(const QVariantList& titles)
{
    // An empty list leaves the present rows, titles and indexes as they are.
    if (titles.isEmpty())
        return;
    initCategoryViews(int(titles.size()));
    // Stored after initCategoryViews, which empties m_titles.
    m_titles = titles;
    const double w = bounds().width();
    for (int i = 0; i < int(titles.size()); ++i) {
        const QVariantList rowTitles = titles[i].toList();
        Rect frame;
        // The second row of a head panel is placed from the real frame of the first. In type 0
        // with two titles the first row ends at 10 + 176 = 186, so the next starts at 196 and ends
        // at 829, left of the ascend button at 928.
        const Rect first = m_rows.empty() ? Rect() : m_rows.front()->frame();
        switch (m_viewType) {
        case 0:
            frame = i == 0 ? Rect(10, 7, rowTitles.size() == 2 ? 176 : 264, 39)
                           : Rect(first.x() + first.width() + 10, 5, 633, 44);
            break;
        case 2:
            frame = Rect(10, 5, getSearchSortViewWidthWithTitles(titles[0].toList()), 44);
            break;
        case 3:
            frame = i == 0 ? Rect(10, 7, 436, 39) : Rect(first.x() + first.width() + 10, 5, 560, 44);
            break;
        default:
            // Body rows stack downwards, row 2 starting at 112, and leave 27 points free at the
            // right.
            frame = Rect(0, kRowHeight * i, w - 27, kRowHeight);
            break;
        }
        auto* row = new categorySortView(frame);
        row->setSortViewDelegate(this);
        row->setViewType(m_viewType);
        // Outside a body panel each row after the first is a recommended row. The value 1 is what
        // recommendedRows() later looks for when it dims, clears or marks them.
        const int filterType = i >= 1 && m_viewType != 1 ? 1 : 0;
        row->setFilterType(filterType);
        if (filterType == 1)
            row->setBRecomViewEnabled(true);
        row->setTag(kRowTagBase + i);
        row->setNRowIndex(i);
        row->setBNeedBotoomView(m_viewType == 1 && i != int(titles.size()) - 1);
        row->setSortTitles(rowTitles);
        m_rows.push_back(row);
        addSubview(row);
        // Pushed together with the row, so both vectors have equal length.
        // categoryHeadViewSelected relies on this: it checks a row number against m_rows only and
        // then writes to m_sortViewIndex.
        m_sortViewIndex.push_back(0);
    }
    // Removing first keeps backgrounds from piling up when titles are set again.
    removeBackgroundImage();
    addBackgroundImage();
    if (m_viewType == 0) {
        m_bBtnEnabled = true;
        createAscendButton(5);
    }
    // A rebuilt panel starts closed; if a head panel folds this one, its arrow and recommended
    // rows follow.
    setBAscend(false);
}

void categorySortGrpView::updateCategorySortGrpTitle(const QVariantList& titles)
{
    // The whole list is kept even when it has more lists than there are rows, so findBtnByTitle
    // can return a row number without a row; its caller checks for that.
    m_titles = titles;
    for (size_t i = 0; i < m_rows.size() && i < size_t(titles.size()); ++i)
        m_rows[i]->setSortTitles(titles[qsizetype(i)].toList());
}

void categorySortGrpView::setCategoryIndexes(const std::vector<int>& indexes)
{
    for (size_t i = 0; i < m_rows.size() && i < indexes.size(); ++i)
        m_rows[i]->reSetCurrBtnIndex(indexes[i]);
}

// Changes the array only. The rows go on showing their old choice until bringBodyRowsInLine, which
// lets a caller still read the previous index from them.
void categorySortGrpView::autoResetSortViewIndexs()
{
    std::fill(m_sortViewIndex.begin(), m_sortViewIndex.end(), 0);
}

// Counts from what the rows show, not from m_sortViewIndex; index 0 counts as no choice.
signed char categorySortGrpView::getSettedBtnCount() const
{
    signed char n = 0;
    for (categorySortView* row : m_rows)
        if (row->getCurrBtnIndex() != 0)
            ++n;
    return n;
}

// Searches row by row and stops at the first match, so a title present in two rows is found in the
// upper one. The outputs are left untouched when nothing matches.
bool categorySortGrpView::findBtnByTitle(const QString& title, int* row, int* column) const
{
    for (int r = 0; r < int(m_titles.size()); ++r) {
        const QVariantList titles = m_titles[r].toList();
        for (int c = 0; c < int(titles.size()); ++c) {
            if (titleText(titles[c]) == title) {
                *row = r;
                *column = c;
                return true;
            }
        }
    }
    return false;
}

QString categorySortGrpView::getSortGrpTitle(int row, int column) const
{
    if (row < 0 || row >= int(m_rows.size()))
        return QString();
    return m_rows[size_t(row)]->getSortViewTitle(column);
}

// Starts with 4 points and adds each text's width plus 40: texts 30 and 50 wide give 4 + 70 + 90 =
// 164.
double categorySortGrpView::getSearchSortViewWidthWithTitles(const QVariantList& titles) const
{
    double width = 4;
    for (const QVariant& t : titles)
        width += categorySortView::getProperStringSize(titleText(t), categorySortView::getFont()).width + 40;
    return width;
}

// Found by tag among the subviews, so the result is null until createAscendButton has run; callers
// have to check.
Button* categorySortGrpView::ascendButton() const
{
    for (View* v : subviews())
        if (v->tag() == kAscendButtonTag)
            return qobject_cast<Button*>(v);
    return nullptr;
}

void categorySortGrpView::createAscendButton(double y)
{
    auto* button = new Button(Rect(928, y, 86, 41), ButtonType::Custom);
    button->setExclusiveTouch(true);
    button->titleLabel()->setFont(fonts::systemFont(18));
    button->setTitle(platform::localizedString(QStringLiteral("more catogories"), QString()));
    button->setTitleColor(QColor(62, 62, 62));
    button->setTitleColor(Qt::gray, ControlStateHighlighted);
    const Image arrow = Image::named(QStringLiteral("ChannelClassify-Down.png"));
    button->setImage(arrow);
    // The title label needs its laid-out frame here, since its width goes into the image insets
    // below. A title 50 wide gives a right inset of -102.
    button->layoutIfNeeded();
    // The arrow stands right of the title.
    button->setTitleEdgeInsets(EdgeInsets(0, -2 * arrow.size().width, 0, 0));
    button->setImageEdgeInsets(EdgeInsets(0, 0, 0, -(2 * button->titleLabel()->frame().width() + 2)));
    button->setTag(kAscendButtonTag);
    button->addTarget(this, &categorySortGrpView::ascendButtonClicked, ControlEventTouchUpInside);
    // With no body panel yet the button starts hidden; setBodySortGrpView shows it later, so the
    // two calls may come in either order.
    button->setHidden(!m_body);
    addSubview(button);
}

void categorySortGrpView::setBodySortGrpView(categorySortGrpView* body)
{
    // The former body is released only if it still names this panel as its folder; another head
    // may have taken it over since, and that link must stay.
    if (categorySortGrpView* previous = m_body.get(); previous && previous != body && previous->m_folder.get() == this)
        previous->m_folder = nullptr;
    m_body = body;
    if (body) {
        body->m_folder = this;
        // The body may already be open, so the arrow and recommended rows take its state at once.
        showBodyOpen(body->bAscend());
    }
    if (Button* b = ascendButton())
        b->setHidden(!body);
}

// Sets the state and passes it to the folding head; no frame changes here. Going through this
// setter, not the field, is what keeps the head's arrow right.
void categorySortGrpView::setBAscend(bool on)
{
    m_bAscend = on;
    if (categorySortGrpView* folder = m_folder.get())
        folder->showBodyOpen(on);
}

// Runs on the head panel, whose own m_bAscend thereby mirrors the body's, with m_bBtnEnabled as
// its opposite.
void categorySortGrpView::showBodyOpen(bool open)
{
    m_bAscend = open;
    m_bBtnEnabled = !open;
    setArrow(open);
    for (categorySortView* row : recommendedRows()) {
        if (open)
            row->disableAllButtons();
        else
            row->enableAllButtons();
    }
}

void categorySortGrpView::setAscendBtnEnable(bool enabled)
{
    if (Button* b = ascendButton())
        b->setEnabled(enabled);
}

// Flips the state on each call. The argument is unused, and the returned offset is the same for
// opening and closing.
Size categorySortGrpView::translateAscendButtonWithAnimated(bool)
{
    setBAscend(!m_bAscend);
    return kFoldOffset;
}

std::vector<categorySortView*> categorySortGrpView::recommendedRows() const
{
    std::vector<categorySortView*> out;
    for (categorySortView* row : m_rows)
        if (row->filterType() == 1)
            out.push_back(row);
    return out;
}

void categorySortGrpView::setArrow(bool up)
{
    if (Button* b = ascendButton())
        b->setImage(Image::named(up ? QStringLiteral("ChannelClassify-Up.png")
                                    : QStringLiteral("ChannelClassify-Down.png")));
}

void categorySortGrpView::ascendButtonClicked(Button*)
{
    // The button shows only with a body panel; the body's new state comes
    // back to the arrow and the recommended rows.
    categorySortGrpView* body = m_body.get();
    if (!body)
        return;
    // The body flips first, and through its folder link this head is already updated when the
    // delegate hears of it.
    const Size offset = body->translateAscendButtonWithAnimated(true);
    if (delegateAnswers(categorySortGrpViewDelegate::Operation::Translate))
        m_delegate->categorySortGrpViewTranslate(this, offset);
}

// Brings the arrow and recommended rows back to the body's present state; with no body they are
// shown as for a closed one.
void categorySortGrpView::resetRecomCategoryView()
{
    if (categorySortGrpView* body = m_body.get())
        showBodyOpen(body->bAscend());
    else
        showBodyOpen(false);
}

// A swipe that doesn't fit the state is ignored without a report: swiping up acts on an open panel
// only, swiping down on a closed one.
void categorySortGrpView::foldBySwipe(bool whileAscend)
{
    if (m_bAscend != whileAscend)
        return;
    translateAscendButtonWithAnimated(true);
    if (delegateAnswers(categorySortGrpViewDelegate::Operation::Swipe))
        m_delegate->swipeCategorySortGrpView(this, kFoldOffset);
}

void categorySortGrpView::swipeUpGesture()
{
    foldBySwipe(true);
}

void categorySortGrpView::swipeDownGesture()
{
    foldBySwipe(false);
}

// Picks the direction that fits the present state, so this call toggles the panel either way.
void categorySortGrpView::swipeGesture()
{
    if (m_bAscend)
        swipeUpGesture();
    else
        swipeDownGesture();
}

void categorySortGrpView::setCategorySortViewLabelString(const QString& text)
{
    for (View* v : subviews())
        if (v->tag() == categorySortView::kLabelRowTag)
            if (auto* row = qobject_cast<categorySortView*>(v))
                row->setLabelString(text);
}

void categorySortGrpView::setBodySortGrpLabelTitles(const QStringList& titles)
{
    initCategoryLabelViews(int(titles.size()));
    for (int i = 0; i < int(titles.size()); ++i) {
        // Each label sits 3 points above the top of its row: the third one starts at 56 * 2 - 3 =
        // 109.
        auto* label = new Label(Rect(0, kRowHeight * i - 3, 55, kRowHeight));
        label->setTag(kRowLabelTagBase + i);
        label->setText(QStringLiteral("%1:").arg(titles[i]));
        label->setTextAlignment(TextAlignment::Right);
        label->setBackgroundColor(Qt::transparent);
        // The highlighted state is switched on for good so that the grey set as highlighted colour
        // is the one drawn.
        label->setHighlighted(true);
        label->setHighlightedTextColor(QColor(154, 154, 154));
        m_labels.push_back(label);
        addSubview(label);
    }
}

void categorySortGrpView::addBackgroundImage()
{
    const Rect b = bounds();
    const bool body = m_viewType == 1;
    // The head background starts 1 point lower and is 1 point shorter, so its bottom edge still
    // meets the panel's.
    auto* bg = new ImageView(body ? Rect(0, 0, b.width(), b.height()) : Rect(0, 1, b.width(), b.height() - 1));
    const Image image = Image::named(body ? QStringLiteral("ChannelClassifyPulldown-Bgmask.png")
                                          : QStringLiteral("ChannelClassify-Bg.png"));
    bg->setImage(image.isNull() ? Image() : image.stretchable(2, body ? 17 : 28));
    bg->setTag(body ? kBodyBackgroundTag : kHeadBackgroundTag);
    // Index 0 puts the picture behind rows that are already there.
    insertSubview(bg, 0);
}

void categorySortGrpView::removeBackgroundImage()
{
    // Both tags are tried because the view type may have changed since the background was added.
    for (int tag : {kHeadBackgroundTag, kBodyBackgroundTag}) {
        // Walks a copy, as deleting a view changes the list of subviews.
        for (View* v : std::vector<View*>(subviews())) {
            if (v->tag() == tag && qobject_cast<ImageView*>(v)) {
                v->removeAndDelete();
            }
        }
    }
}

void categorySortGrpView::categoryViewSelected(categorySortView* row, int index, int oldFocusIndex)
{
    // A choice made in the body replaces a recommended one, so the marks in the head are cleared
    // first; the call at the end may set the first title again.
    if (m_viewType == 1 && m_head)
        for (categorySortView* recommended : m_head->recommendedRows())
            recommended->resetRecomViewState();
    const int r = row->nRowIndex();
    categorySortGrpViewDelegate* d = m_delegate.get();
    if (d && d->adoptsProtocol()) {
        // Stored before the report, so a delegate that reads sortViewIndex() finds the new choice
        // there.
        if (r >= 0 && r < int(m_sortViewIndex.size()))
            m_sortViewIndex[size_t(r)] = index;
        if (d->answers(categorySortGrpViewDelegate::Operation::Selected))
            d->categorySortGrpViewSelected(this, r, index, oldFocusIndex, false);
    }
    markAllInHeadWhenNothingIsChosen(r, index);
}

// With rows at 0, 2, 0, choosing 0 in the middle row marks the head's first title; with rows at 0,
// 2, 3 the last row still holds a choice and nothing is marked.
void categorySortGrpView::markAllInHeadWhenNothingIsChosen(int changedRow, int index)
{
    // The row that reported takes its new index only after this report.
    if (m_viewType != 1 || !m_head || index != 0)
        return;
    for (const categorySortView* row : m_rows)
        if (row->nRowIndex() != changedRow && row->getCurrBtnIndex() != 0)
            return;
    // Every body row back at its first choice lists what the recommended
    // row's first title stands for, so that title shows chosen again.
    for (categorySortView* recommended : m_head->recommendedRows())
        recommended->showRecomSelection(0);
}

void categorySortGrpView::bringBodyRowsInLine()
{
    // Rows that already show the stored index are left alone.
    for (size_t i = 0; i < m_rows.size() && i < m_sortViewIndex.size(); ++i)
        if (m_rows[i]->getCurrBtnIndex() != m_sortViewIndex[i])
            m_rows[i]->reSetCurrBtnIndex(m_sortViewIndex[i]);
}

void categorySortGrpView::categoryHeadViewSelected(categorySortView*, const QString& title, bool allBtnTouched)
{
    categorySortGrpView* body = m_body.get();
    if (!body)
        return;
    categorySortGrpViewDelegate* bd = body->m_delegate.get();
    const bool conforms = bd && bd->adoptsProtocol();
    const bool answers = conforms && bd->answers(categorySortGrpViewDelegate::Operation::Selected);
    // With no body row set there is nothing to undo. Otherwise the array is zeroed and the body's
    // delegate told before the rows change.
    if (allBtnTouched) {
        if (body->getSettedBtnCount() < 1)
            return;
        body->autoResetSortViewIndexs();
        if (answers)
            bd->categorySortGrpViewSelected(this, 0, 0, 0, true);
        body->bringBodyRowsInLine();
        return;
    }
    int row = 0;
    int column = 0;
    if (!body->findBtnByTitle(title, &row, &column) || row >= int(body->m_rows.size()))
        return;
    // Read before the rows are aligned, since the delegate needs the index that was shown until
    // now.
    const int previous = body->m_rows[size_t(row)]->getCurrBtnIndex();
    // Column 3 chosen again while its row is the only one set changes nothing; if a second row is
    // also set, the code goes on in order to clear that one.
    if (column == previous && body->getSettedBtnCount() < 2)
        return;
    body->autoResetSortViewIndexs();
    if (conforms) {
        // From 0, 2, 0 a title at row 2, column 3 makes the array 0, 0, 3. The body's delegate
        // gets row 2, index 3 and previous 0, with this head panel as the sender, and after that
        // the rows follow.
        body->m_sortViewIndex[size_t(row)] = column;
        if (answers)
            bd->categorySortGrpViewSelected(this, row, column, previous, true);
    }
    body->bringBodyRowsInLine();
}

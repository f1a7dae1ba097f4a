/*
 * Shows the top navigation item of a stack as a title, side buttons and a back button. Pushing,
 * popping or setting items, or a changed() signal from the top item, leads to rebuild(), which
 * returns or drops the old side views, makes new ones and asks for layout; layoutSubviews() then
 * places them. Bar button items report their changes through the navigation item that adopted
 * them, so the bar listens to one object. Custom views are lent to the bar while shown, and an
 * item deletes its view only while it is the QObject parent.
 */
#include "platform/ui/NavigationBar.h"

#include "platform/ui/Button.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Label.h"

#include <QLinearGradient>
#include <QPainter>

namespace platform::ui {

// ---------------------------------------------------------------- BarButtonItem

BarButtonItem::BarButtonItem(const QString& title, BarButtonItemStyle style, QObject* target, Action action)
    : m_title(title), m_style(style), m_target(target), m_action(std::move(action))
{
}

BarButtonItem::BarButtonItem(const Image& image, BarButtonItemStyle style, QObject* target, Action action)
    : m_image(image), m_style(style), m_target(target), m_action(std::move(action))
{
}

BarButtonItem::BarButtonItem(BarButtonSystemItem item, QObject* target, Action action)
    : m_style(BarButtonItemStyle::Bordered), m_target(target), m_action(std::move(action))
{
    switch (item) {
    case BarButtonSystemItem::Done:
        m_title = QStringLiteral("完成");
        m_style = BarButtonItemStyle::Done;
        break;
    case BarButtonSystemItem::Cancel:
        m_title = QStringLiteral("取消");
        break;
    case BarButtonSystemItem::Edit:
        m_title = QStringLiteral("编辑");
        break;
    case BarButtonSystemItem::Save:
        m_title = QStringLiteral("保存");
        break;
    case BarButtonSystemItem::Add:
        m_title = QStringLiteral("+");
        break;
    case BarButtonSystemItem::Refresh:
        m_title = QStringLiteral("↻");
        break;
    case BarButtonSystemItem::Action:
        m_title = QStringLiteral("⇪");
        break;
    case BarButtonSystemItem::FlexibleSpace:
    case BarButtonSystemItem::FixedSpace:
        break;
    }
}

BarButtonItem::BarButtonItem(View* customView) : m_customView(customView)
{
    if (customView && !customView->superview())
        customView->setParent(this);
}

BarButtonItem::~BarButtonItem()
{
    // A view parented elsewhere by now belongs to someone else, and one already destroyed reads as
    // null through the QPointer.
    if (m_customView && m_customView->parent() == this)
        delete m_customView.data();
}

void BarButtonItem::setTitle(const QString& title)
{
    m_title = title;
    Q_EMIT changed();
}

void BarButtonItem::setEnabled(bool enabled)
{
    m_enabled = enabled;
    Q_EMIT changed();
}

void BarButtonItem::trigger()
{
    if (!m_enabled || !m_action)
        return;
    if (m_target.alive())
        m_action(this);
}

// ---------------------------------------------------------------- NavigationItem

NavigationItem::~NavigationItem() = default;

void NavigationItem::setTitle(const QString& title)
{
    m_title = title;
    Q_EMIT changed();
}

void NavigationItem::setTitleView(View* view)
{
    if (m_titleView && m_titleView->parent() == this)
        delete m_titleView.data();
    m_titleView = view;
    // Only a view with neither superview nor parent is adopted, so a view owned elsewhere is not
    // deleted with this item.
    if (view && !view->superview() && !view->parent())
        view->setParent(this);
    Q_EMIT changed();
}

void NavigationItem::adopt(BarButtonItem*& slot, BarButtonItem* item)
{
    // Without this check, setting the same item again would schedule it for deletion and then keep
    // it in the slot.
    if (slot == item)
        return;
    // An item can be replaced from inside its own action, whose function object it holds, so
    // deletion waits for the event loop.
    if (slot && slot->parent() == this)
        slot->deleteLater();
    slot = item;
    if (item && !item->parent())
        item->setParent(this);
    // Passes the button's changes on as this item's own signal; the unique flag keeps one
    // connection when the same button is set twice, for example as left and right item.
    if (item)
        connect(item, &BarButtonItem::changed, this, &NavigationItem::changed, Qt::UniqueConnection);
    Q_EMIT changed();
}

void NavigationItem::setLeftBarButtonItem(BarButtonItem* item, bool) { adopt(m_left, item); }
void NavigationItem::setRightBarButtonItem(BarButtonItem* item, bool) { adopt(m_right, item); }
void NavigationItem::setBackBarButtonItem(BarButtonItem* item) { adopt(m_back, item); }

void NavigationItem::setHidesBackButton(bool hides, bool)
{
    m_hidesBackButton = hides;
    Q_EMIT changed();
}

// ---------------------------------------------------------------- NavigationBar

NavigationBar::NavigationBar(const Rect& frame) : View(frame)
{
    m_titleLabel = new Label();
    m_titleLabel->setBackgroundColor(QColor());
    m_titleLabel->setTextColor(Qt::white);
    m_titleLabel->setFont(fonts::boldSystemFont(20));
    m_titleLabel->setTextAlignment(TextAlignment::Center);
    m_titleLabel->setShadowColor(QColor(0, 0, 0, 128));
    addSubview(m_titleLabel);
    m_backButton = new Button(Rect(0, 0, 80, 30));
    m_backButton->setHidden(true);
    m_backButton->setBackgroundColor(QColor(255, 255, 255, 40));
    m_backButton->setCornerRadius(5);
    m_backButton->titleLabel()->setFont(fonts::boldSystemFont(13));
    QPointer<NavigationBar> self(this);
    m_backButton->addTarget(this, [self](Control*, const Event*) {
        if (!self)
            return;
        // With a back action set, the bar leaves its own items alone; the owner of the action is
        // expected to change its stack and call setItems().
        if (self->m_backAction)
            self->m_backAction();
        else
            self->popNavigationItem(true);
    }, ControlEventTouchUpInside);
    addSubview(m_backButton);
}

NavigationBar::~NavigationBar()
{
    // Left to the QObject base, these connections would outlive the bar's own members, which
    // rebuild() uses.
    for (auto& c : m_connections)
        disconnect(c);
}

void NavigationBar::pushNavigationItem(NavigationItem* item, bool)
{
    if (!item)
        return;
    m_items.emplace_back(item);
    rebuild();
}

void NavigationBar::popNavigationItem(bool)
{
    if (m_items.empty())
        return;
    NavigationItem* top = m_items.back();
    m_items.pop_back();
    Q_UNUSED(top);
    rebuild();
}

void NavigationBar::setItems(const std::vector<NavigationItem*>& items, bool)
{
    m_items.clear();
    for (NavigationItem* i : items)
        if (i)
            m_items.emplace_back(i);
    rebuild();
}

std::vector<NavigationItem*> NavigationBar::items() const
{
    std::vector<NavigationItem*> out;
    for (auto& i : m_items)
        if (i)
            out.push_back(i.data());
    return out;
}

NavigationItem* NavigationBar::topItem() const
{
    const auto all = items();
    return all.empty() ? nullptr : all.back();
}

NavigationItem* NavigationBar::backItem() const
{
    const auto all = items();
    return all.size() < 2 ? nullptr : all[all.size() - 2];
}

View* NavigationBar::viewForItem(BarButtonItem* item)
{
    if (!item)
        return nullptr;
    // A custom view is returned as it is, whereas the button below is new on each call; rebuild()
    // relies on that difference when it drops views.
    if (item->customView())
        return item->customView();
    auto* b = new Button(Rect(0, 0, 60, 30));
    b->setBackgroundColor(item->style() == BarButtonItemStyle::Done ? QColor(40, 100, 210) : QColor(255, 255, 255, 40));
    b->setCornerRadius(5);
    if (!item->image().isNull())
        b->setImage(item->image());
    b->setTitle(item->title());
    b->titleLabel()->setFont(fonts::boldSystemFont(13));
    b->setEnabled(item->isEnabled());
    // An explicit width wins; otherwise the fitted width gains 20 and is at least 50, so a title
    // fitting in 24 gives 50 and one fitting in 70 gives 90.
    const double w = item->width() > 0 ? item->width() : std::max(50.0, b->sizeThatFits(Size()).width + 20);
    b->setFrame(Rect(0, 0, w, 30));
    QPointer<BarButtonItem> guard(item);
    b->addTarget(item, [guard](Control*, const Event*) {
        if (guard)
            guard->trigger();
    }, ControlEventTouchUpInside);
    return b;
}

void NavigationBar::rebuild()
{
    // Drops the link to the previous top item first, or changes to a covered item would still
    // rebuild the bar and each rebuild would add another connection.
    for (auto& c : m_connections)
        disconnect(c);
    m_connections.clear();
    // Give custom views back to their items, drop the buttons made here.
    auto dropView = [this](QPointer<View>& slot) {
        if (!slot)
            return;
        View* v = slot.data();
        slot = nullptr;
        v->removeFromSuperview();
        bool custom = false;
        for (auto& i : m_items) {
            if (!i)
                continue;
            for (BarButtonItem* b : {i->leftBarButtonItem(), i->rightBarButtonItem()})
                if (b && b->customView() == v) {
                    // Parenting the view to its button item again lets that item delete it later.
                    v->setParent(b);
                    custom = true;
                }
        }
        // A rebuild can start inside this button's own press handler, when the action changes the
        // item, so the button must not be deleted on the spot.
        if (!custom)
            v->deleteLater();
    };
    dropView(m_leftView);
    dropView(m_rightView);
    // The bar makes no title views itself, so an old one is handed back to the item that names it
    // and not deleted here.
    if (m_titleView) {
        View* v = m_titleView.data();
        m_titleView = nullptr;
        v->removeFromSuperview();
        for (auto& i : m_items)
            if (i && i->titleView() == v)
                v->setParent(i.data());
    }
    NavigationItem* top = topItem();
    NavigationItem* back = backItem();
    if (top) {
        m_connections.push_back(connect(top, &NavigationItem::changed, this, [this] { rebuild(); }));
        m_titleLabel->setText(top->title());
        if (top->titleView()) {
            m_titleView = top->titleView();
            addSubview(m_titleView);
        }
        m_leftView = viewForItem(top->leftBarButtonItem());
        if (m_leftView)
            addSubview(m_leftView);
        m_rightView = viewForItem(top->rightBarButtonItem());
        if (m_rightView)
            addSubview(m_rightView);
    } else {
        m_titleLabel->setText(QString());
    }
    // Needs m_leftView to be settled above: a left item takes the place of the back button.
    const bool showBack = back && top && !top->hidesBackButton() && !m_leftView;
    m_backButton->setHidden(!showBack);
    if (showBack) {
        // A back item's title is used even when empty, in which case the fixed text follows and
        // the title of the item below is not tried.
        QString t = back->backBarButtonItem() ? back->backBarButtonItem()->title() : back->title();
        if (t.isEmpty())
            t = QStringLiteral("返回");
        m_backButton->setTitle(t);
    }
    m_titleLabel->setHidden(bool(m_titleView));
    setNeedsLayout();
}

void NavigationBar::layoutSubviews()
{
    const Rect b = bounds();
    const double midY = b.height() / 2;
    double left = 5;
    double right = b.width() - 5;
    if (!m_backButton->isHidden()) {
        const double w = std::clamp(m_backButton->sizeThatFits(Size()).width + 20, 50.0, 150.0);
        m_backButton->setFrame(Rect(left, midY - 15, w, 30));
        left += w + 5;
    }
    if (m_leftView) {
        Rect f = m_leftView->frame();
        m_leftView->setFrame(Rect(left, midY - f.height() / 2, f.width(), f.height()));
        left += f.width() + 5;
    }
    if (m_rightView) {
        Rect f = m_rightView->frame();
        m_rightView->setFrame(Rect(right - f.width(), midY - f.height() / 2, f.width(), f.height()));
        right -= f.width() + 5;
    }
    // The wider side margin is used on both sides to keep the title centred. On a 1024 wide bar
    // with only an 80 wide back button, left is 90 and the right margin 5, so the title runs from
    // 90 for 844.
    const double side = std::max(left, b.width() - right);
    const Rect titleArea(side, 0, std::max(0.0, b.width() - 2 * side), b.height());
    if (m_titleView) {
        Rect f = m_titleView->frame();
        m_titleView->setCenter(Point(b.width() / 2, midY));
        Q_UNUSED(f);
    }
    m_titleLabel->setFrame(titleArea);
}

void NavigationBar::drawRect(QPainter& painter, const Rect& rect)
{
    View::drawRect(painter, rect);
    const Rect b = bounds();
    // A background image replaces both the gradient and the bottom line, so the tint is not drawn
    // while one is set.
    if (!m_background.isNull()) {
        m_background.draw(painter, b);
        return;
    }
    QLinearGradient g(0, 0, 0, b.height());
    g.setColorAt(0, m_tint.lighter(140));
    g.setColorAt(1, m_tint);
    painter.fillRect(b.toQt(), g);
    painter.fillRect(QRectF(0, b.height() - 1, b.width(), 1), m_tint.darker(160));
}

} // namespace platform::ui

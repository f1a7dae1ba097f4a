#pragma once
// The navigation bar and what it shows: a stack of navigation items, each
// with a title (or a title view), left and right bar button items and a back
// button that names the item below.
#include "platform/ui/Image.h"
#include "platform/ui/View.h"
#include "platform/ui/WeakRef.h"

#include <functional>
#include <vector>

namespace platform::ui {

class Button;
class Label;

enum class BarButtonItemStyle { Plain, Bordered, Done };
enum class BarButtonSystemItem { Done, Cancel, Edit, Save, Add, FlexibleSpace, FixedSpace, Refresh, Action };

class BarButtonItem : public QObject {
    Q_OBJECT
public:
    using Action = std::function<void(BarButtonItem*)>;
    BarButtonItem(const QString& title, BarButtonItemStyle style, QObject* target, Action action);
    BarButtonItem(const Image& image, BarButtonItemStyle style, QObject* target, Action action);
    BarButtonItem(BarButtonSystemItem item, QObject* target, Action action);
    // An item showing a view of its own (the item owns it while not shown).
    explicit BarButtonItem(View* customView);
    ~BarButtonItem() override;

    QString title() const { return m_title; }
    void setTitle(const QString& title);
    Image image() const { return m_image; }
    BarButtonItemStyle style() const { return m_style; }
    View* customView() const { return m_customView.data(); }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    double width() const { return m_width; }
    void setWidth(double width) { m_width = width; }
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    // Runs the action (unless its target is gone).
    void trigger();

Q_SIGNALS:
    void changed();

private:
    QString m_title;
    Image m_image;
    BarButtonItemStyle m_style = BarButtonItemStyle::Plain;
    QPointer<View> m_customView;
    bool m_enabled = true;
    double m_width = 0;
    int m_tag = 0;
    LifeGuard m_target;
    Action m_action;
};

class NavigationItem : public QObject {
    Q_OBJECT
public:
    NavigationItem() = default;
    explicit NavigationItem(const QString& title) : m_title(title) {}
    ~NavigationItem() override;

    QString title() const { return m_title; }
    void setTitle(const QString& title);
    View* titleView() const { return m_titleView.data(); }
    void setTitleView(View* view);
    // The items are owned by the navigation item.
    BarButtonItem* leftBarButtonItem() const { return m_left; }
    void setLeftBarButtonItem(BarButtonItem* item, bool animated = false);
    BarButtonItem* rightBarButtonItem() const { return m_right; }
    void setRightBarButtonItem(BarButtonItem* item, bool animated = false);
    BarButtonItem* backBarButtonItem() const { return m_back; }
    void setBackBarButtonItem(BarButtonItem* item);
    bool hidesBackButton() const { return m_hidesBackButton; }
    void setHidesBackButton(bool hides, bool animated = false);

Q_SIGNALS:
    void changed();

private:
    void adopt(BarButtonItem*& slot, BarButtonItem* item);
    QString m_title;
    QPointer<View> m_titleView;
    BarButtonItem* m_left = nullptr;
    BarButtonItem* m_right = nullptr;
    BarButtonItem* m_back = nullptr;
    bool m_hidesBackButton = false;
};

class NavigationBar;

class NavigationBarDelegate {
public:
    virtual ~NavigationBarDelegate() = default;
    virtual bool navigationBarShouldPopItem(NavigationBar* bar, NavigationItem* item)
    {
        Q_UNUSED(bar); Q_UNUSED(item); return true;
    }
};

class NavigationBar : public View {
    Q_OBJECT
public:
    static constexpr double kHeight = 44;
    explicit NavigationBar(const Rect& frame = Rect(0, 0, 1024, kHeight));
    ~NavigationBar() override;

    // Items are not owned (controllers own theirs).
    void pushNavigationItem(NavigationItem* item, bool animated = false);
    void popNavigationItem(bool animated = false);
    void setItems(const std::vector<NavigationItem*>& items, bool animated = false);
    std::vector<NavigationItem*> items() const;
    NavigationItem* topItem() const;
    NavigationItem* backItem() const;

    QColor tintColor() const { return m_tint; }
    void setTintColor(const QColor& color) { m_tint = color; setNeedsDisplay(); }
    Image backgroundImage() const { return m_background; }
    void setBackgroundImage(const Image& image) { m_background = image; setNeedsDisplay(); }
    // Called when the back button is pressed (the navigation controller pops).
    void setBackAction(std::function<void()> action) { m_backAction = std::move(action); }

    // The views now shown, for tests and controllers.
    Button* backButton() const { return m_backButton; }
    Label* titleLabel() const { return m_titleLabel; }

    void layoutSubviews() override;
    void drawRect(QPainter& painter, const Rect& rect) override;

private:
    void rebuild();
    View* viewForItem(BarButtonItem* item);

    std::vector<QPointer<NavigationItem>> m_items;
    std::vector<QMetaObject::Connection> m_connections;
    QColor m_tint{40, 40, 40};
    Image m_background;
    std::function<void()> m_backAction;
    Button* m_backButton = nullptr;
    Label* m_titleLabel = nullptr;
    QPointer<View> m_leftView;
    QPointer<View> m_rightView;
    QPointer<View> m_titleView;
};

} // namespace platform::ui

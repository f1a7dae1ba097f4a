#pragma once
// What alerts and action sheets share: a list of titled buttons found by
// index, a cancel index, and an overlay window of their own above every
// other window while shown. A shown panel belongs to its overlay and is
// deleted after it has been dismissed; callers keep a QPointer if they need
// to look at it later.
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <QStringList>

#include <vector>

namespace platform::ui {

class Button;
class Window;

class OverlayPanel : public View {
    Q_OBJECT
public:
    ~OverlayPanel() override;

    int addButtonWithTitle(const QString& title);
    QString buttonTitleAtIndex(int index) const;
    int numberOfButtons() const { return int(m_titles.size()); }
    int cancelButtonIndex() const { return m_cancelIndex; }
    void setCancelButtonIndex(int index) { m_cancelIndex = index; setNeedsLayout(); }
    virtual int firstOtherButtonIndex() const;
    bool isVisible() const { return m_visible; }
    // The button view of an index while shown (null when not shown or hidden).
    Button* buttonAtIndex(int index) const;
    QString title() const { return m_title; }
    void setTitle(const QString& title) { m_title = title; setNeedsLayout(); }

    // Hides the panel as if the button had been pressed, without the click callback.
    void dismissWithClickedButtonIndex(int index, bool animated);

    // Process-wide hooks for whoever keeps track of shown alerts and sheets:
    // `didShow` after a panel has been put on screen, `willDismiss` as a
    // shown panel starts its dismissal (a button, a cancel or a call). Empty
    // functions remove them.
    static void setPresentationHooks(std::function<void(OverlayPanel*)> didShow,
                                     std::function<void(OverlayPanel*)> willDismiss);

protected:
    explicit OverlayPanel(const QString& title);
    // Puts the panel in its overlay window; `dims` darkens what lies below.
    void presentOverlay(bool dims);
    // Makes one button per title; subclasses place them in layoutSubviews.
    void rebuildButtons();
    const std::vector<Button*>& buttonViews() const { return m_buttons; }
    bool isIndexShown(int index) const;
    // A button was pressed (or the overlay outside the panel tapped: index -1).
    virtual void buttonPressed(int index) = 0;
    virtual void willDismiss(int index) = 0;
    virtual void didDismiss(int index) = 0;
    virtual bool showsButton(int index) const { Q_UNUSED(index); return true; }
    Window* overlayWindow() const { return m_window.data(); }

private:
    QString m_title;
    QStringList m_titles;
    int m_cancelIndex = -1;
    bool m_visible = false;
    bool m_dismissing = false;
    std::vector<Button*> m_buttons;
    QPointer<Window> m_window;
};

} // namespace platform::ui

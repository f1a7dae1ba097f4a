#pragma once
// A row of dots, one a page, the current one brighter. A tap left or right of
// the current dot moves one page that way and sends ValueChanged.
#include "platform/ui/Control.h"

namespace platform::ui {

class PageControl : public Control {
    Q_OBJECT
public:
    static constexpr double kDotSize = 7;
    static constexpr double kDotSpacing = 10;

    explicit PageControl(const Rect& frame = Rect());

    int numberOfPages() const { return m_pages; }
    void setNumberOfPages(int pages);
    int currentPage() const { return m_current; }
    // Set in code: no event.
    void setCurrentPage(int page);
    bool hidesForSinglePage() const { return m_hidesForSinglePage; }
    void setHidesForSinglePage(bool on);
    // While deferring, a tap changes the page but the dots wait for updateCurrentPageDisplay.
    bool defersCurrentPageDisplay() const { return m_defers; }
    void setDefersCurrentPageDisplay(bool on) { m_defers = on; }
    void updateCurrentPageDisplay();
    Size sizeForNumberOfPages(int pages) const;
    // The dot drawn as current (differs from currentPage while deferring).
    int displayedPage() const { return m_displayed; }

    void endTrackingWithTouch(Touch* touch, const Event* event) override;
    void drawRect(QPainter& painter, const Rect& rect) override;

protected:
    // Where the dot of a page is drawn, in the control's coordinates.
    Rect rectForDot(int page) const;
    // Subclasses with pictures for the dots draw them here.
    virtual void drawDot(QPainter& painter, const Rect& rect, bool current);

private:
    void updateVisibility();

    int m_pages = 0;
    int m_current = 0;
    int m_displayed = 0;
    bool m_hidesForSinglePage = false;
    bool m_defers = false;
};

} // namespace platform::ui

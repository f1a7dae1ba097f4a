#pragma once
// Page indicators. CustomPageControl shows one dot picture per page and a
// highlight picture over the selected page's dot; its look comes from a
// page type, and a tap left or right of the selected dot moves one page and
// sends ValueChanged. ColorPageControl is the kit's page control drawing two
// given pictures for its dots and telling a delegate when a touch on it
// ends. Main thread only.
#include "platform/foundation/Guard.h"
#include "platform/ui/Image.h"
#include "platform/ui/PageControl.h"

#include <vector>

namespace platform::ui {
class ImageView;
}

class CustomPageControl : public platform::ui::Control {
    Q_OBJECT
public:
    explicit CustomPageControl(const platform::ui::Rect& frame);
    CustomPageControl(const platform::ui::Rect& frame, int pageType);
    static CustomPageControl* initWithNumberOfPages(int pages, int pageType);
    ~CustomPageControl() override;

    void setNumberOfPages(int pages);
    int numberOfPages() const { return m_numberOfPages; }
    void removeDotViews();
    void addDotViews(int pages);
    void setSelectedIndex(int index);
    int getSelectedIndex() const { return m_selectedIndex; }
    int selectedIndex() const { return m_selectedIndex; }
    void setDotImgName(const QString& name, int state);

    int pageType() const { return m_pageType; }
    void setPageType(int type) { m_pageType = type; }
    int dotGap() const { return m_dotGap; }
    void setDotGap(int gap) { m_dotGap = gap; }
    QString dotImgNameNormal() const { return m_dotNormal; }
    QString dotImgNameHighlighed() const { return m_dotHighlighted; }
    platform::ui::ImageView* highlightImageView() const { return m_highlight; }
    const std::vector<platform::ui::ImageView*>& dotArray() const { return m_dots; }
    platform::ui::ImageView* backgroundImageView() const { return m_background; }
    void setBackgroundImageView(platform::ui::ImageView* view) { m_background = view; }

    void touchesBegan(const platform::ui::TouchSet&, const platform::ui::Event*) override {}
    void touchesMoved(const platform::ui::TouchSet&, const platform::ui::Event*) override {}
    void touchesEnded(const platform::ui::TouchSet& touches, const platform::ui::Event* event) override;

private:
    void replaceHighlight(const QString& picture);

    platform::ui::ImageView* m_highlight = nullptr;
    std::vector<platform::ui::ImageView*> m_dots;
    int m_numberOfPages = -1;
    int m_selectedIndex = -1;
    int m_pageType = 0;
    QString m_dotNormal;
    QString m_dotHighlighted;
    int m_dotGap = 14;
    platform::ui::ImageView* m_background = nullptr;  // kept for the owner, never shown here
};

class ColorPageControl;

class ColorPageControlDelegate : public platform::Guarded {
public:
    enum class Operation { SelectCurrPage };
    virtual void selectCurrPage(ColorPageControl* control) { Q_UNUSED(control); }
    virtual bool answers(Operation) const { return true; }
};

class ColorPageControl : public platform::ui::PageControl {
    Q_OBJECT
public:
    explicit ColorPageControl(const platform::ui::Rect& frame);

    platform::ui::Image imagePageStateNormal() const { return m_normal; }
    void setImagePageStateNormal(const platform::ui::Image& image);
    platform::ui::Image imagePageStateHighlighted() const { return m_highlighted; }
    void setImagePageStateHighlighted(const platform::ui::Image& image);
    ColorPageControlDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(ColorPageControlDelegate* d) { m_delegate = d; }

    void setCurrentPage(int page);
    void updateDots();
    // The picture each dot shows now, in page order (null: no picture).
    std::vector<platform::ui::Image> dotImages() const { return m_dotImages; }

    void endTrackingWithTouch(platform::ui::Touch* touch, const platform::ui::Event* event) override;

    void drawRect(QPainter& painter, const platform::ui::Rect& rect) override;

private:
    platform::ui::Image m_normal;
    platform::ui::Image m_highlighted;
    std::vector<platform::ui::Image> m_dotImages;
    platform::GuardedPtr<ColorPageControlDelegate> m_delegate;
};

#pragma once
// A full-screen introduction: a horizontally paged row of 1024 x 768
// pictures with page dots, a close button on every picture, and closing by
// pulling the last picture 60 points past its end. It removes itself when
// closed. Main thread only.
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

#include <QList>

class CustomPageControl;

class IntroView : public platform::ui::View, public platform::ui::ScrollViewDelegate {
    Q_OBJECT
public:
    static constexpr double kPageWidth = 1024;
    static constexpr double kPageHeight = 768;
    static constexpr double kCloseDragDistance = 60;

    explicit IntroView(const platform::ui::Rect& frame);
    ~IntroView() override;

    platform::ui::ScrollView* introScrollView() const { return m_introScrollView; }
    CustomPageControl* pageControl() const { return m_pageControl; }
    const QList<platform::ui::Image>& images() const { return m_images; }
    void setImages(const QList<platform::ui::Image>& images);
    void setPageControlPageNumbers(int pages);
    void close();
    void pageControlValueChanged();

    void scrollViewDidScroll(platform::ui::ScrollView* scrollView) override;
    void scrollViewDidEndDragging(platform::ui::ScrollView* scrollView, bool willDecelerate) override;

private:
    void addCloseBtnOnView(platform::ui::View* view);

    platform::ui::ScrollView* m_introScrollView = nullptr;
    CustomPageControl* m_pageControl = nullptr;
    QList<platform::ui::Image> m_images;
    bool m_closing = false;
};

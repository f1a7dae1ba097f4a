#pragma once
// One row of a keyword panel: two word buttons side by side, the left at x 0
// and the right at x 230, each as wide as its title (at most 180 points) and
// 40 high. A missing word leaves its button without title and zero wide.
// Main thread only.
#include "platform/ui/TableViewCell.h"

#include <functional>

namespace platform::ui {
class Button;
}

class SearchKeywordsCell : public platform::ui::TableViewCell {
    Q_OBJECT
public:
    static constexpr double kMaxButtonWidth = 180;
    static constexpr double kRightButtonX = 230;
    static constexpr double kButtonHeight = 40;

    SearchKeywordsCell();

    // Sets both titles (a null text for none) and what a tap on either sends.
    void configDataWithLeftBtn(const QString& left, const QString& right,
                               std::function<void(const QString& title)> action);
    platform::ui::Button* leftBtn() const { return m_leftBtn; }
    platform::ui::Button* rightBtn() const { return m_rightBtn; }
    // Whole points the title takes in the buttons' font, at most 180.
    static double buttonWidthForTitle(const QString& title);

private:
    void configButton(platform::ui::Button* button, double x, const QString& title);

    platform::ui::Button* m_leftBtn = nullptr;
    platform::ui::Button* m_rightBtn = nullptr;
    std::function<void(const QString&)> m_action;
};

/*
 * Builds a table row of two text buttons and refills it in place. The constructor makes both
 * buttons once, with their look and tap handler; a configuration call then swaps only titles,
 * frames and the stored callback. Measuring and drawing share one font helper, so a button's width
 * stays in step with its title.
 */
#include "Class/Controller/Search/SearchKeywordsCell.h"

#include "platform/ui/Button.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Label.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

using namespace platform::ui;

namespace {
QFont searchKeywordsCellFont()
{
    return fonts::boldSystemFont(20);
}
} // namespace

SearchKeywordsCell::SearchKeywordsCell() : TableViewCell(TableViewCellStyle::Subtitle, QStringLiteral("SearchKeywordsCell"))
{
    setSelectionStyle(TableViewCellSelectionStyle::None);
    setBackgroundColor(Qt::transparent);
    contentView()->setBackgroundColor(Qt::transparent);
    for (Button** slot : {&m_leftBtn, &m_rightBtn}) {
        auto* button = new Button(Rect(), ButtonType::Custom);
        button->titleLabel()->setFont(searchKeywordsCellFont());
        button->setTitleColor(QColor::fromRgbF(0.40f, 0.41f, 0.42f));
        button->setContentHorizontalAlignment(ContentHorizontalAlignment::Left);
        // m_action and the title are read at tap time, so one wiring serves the life of the cell
        // and a tap reports the latest configured word.
        button->addTarget(
            this,
            [this](Control* sender, const Event*) {
                if (m_action)
                    m_action(static_cast<Button*>(sender)->currentTitle());
            },
            ControlEventTouchUpInside);
        contentView()->addSubview(button);
        *slot = button;
    }
}

double SearchKeywordsCell::buttonWidthForTitle(const QString& title)
{
    if (title.isEmpty())
        return 0;
    // Rounded up so that a fraction of a point does not cut the title: 61.2 gives 62, while 203.5
    // gives 204 and is then held to 180.
    const double width = std::ceil(QFontMetricsF(searchKeywordsCellFont()).horizontalAdvance(title));
    return std::min(width, kMaxButtonWidth);
}

void SearchKeywordsCell::configButton(Button* button, double x, const QString& title)
{
    button->setTitle(title);
    button->setFrame(Rect(x, 0, buttonWidthForTitle(title), kButtonHeight));
}

void SearchKeywordsCell::configDataWithLeftBtn(const QString& left, const QString& right,
                                               std::function<void(const QString&)> action)
{
    m_action = std::move(action);
    configButton(m_leftBtn, 0, left);
    configButton(m_rightBtn, kRightButtonX, right);
}

/*
 * Draws one centred grey line of bold text on a transparent view. The text is the name given to
 * the constructor and is copied into the label once, when the view loads, so nothing here changes
 * it afterwards.
 */
#include "Class/Controller/viewController/PersonalCenterStandInPage.h"

#include "platform/ui/Fonts.h"
#include "platform/ui/Label.h"

using namespace platform::ui;

PersonalCenterStandInPage::PersonalCenterStandInPage(const QString& name) : m_name(name) {}

PersonalCenterStandInPage::~PersonalCenterStandInPage() = default;

void PersonalCenterStandInPage::viewDidLoad()
{
    ViewController::viewDidLoad();
    view()->setBackgroundColor(Qt::transparent);
    auto* label = new Label(Rect(0, 280, 823, 30));
    label->setText(m_name);
    label->setTextAlignment(TextAlignment::Center);
    label->setFont(fonts::boldSystemFont(20));
    label->setTextColor(QColor(150, 151, 154));
    label->setBackgroundColor(Qt::transparent);
    view()->addSubview(label);
}

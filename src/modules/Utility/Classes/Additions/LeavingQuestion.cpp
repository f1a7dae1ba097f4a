/*
 * Asks the user before an address is handed to the system. ask() shows an alert and returns it;
 * the choice arrives later through LeavingAnswer, which opens the address on button 1 and, when
 * that fails, shows a second alert that has no delegate. leavesForAnotherProgram() is a separate
 * test that ask() does not make itself.
 */
#include "modules/Utility/Classes/Additions/LeavingQuestion.h"

#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"

#include <QObject>

#include <memory>

using namespace platform::ui;

namespace {

QString leavingAddressText(const QUrl& address)
{
    return address.toString(QUrl::FullyEncoded);
}

// Button 1 opens the address.
class LeavingAnswer : public AlertViewDelegate {
public:
    explicit LeavingAnswer(QUrl address) : m_address(std::move(address)) {}
    void alertViewDidDismissWithButtonIndex(AlertView*, int index) override
    {
        if (index != 1 || Application::shared().openURL(leavingAddressText(m_address)))
            return;
        auto* alert = new AlertView(QStringLiteral("提示"), LeavingQuestion::cannotOpenText(m_address), nullptr, nullptr,
                                    QStringLiteral("好的"));
        alert->show();
    }

private:
    QUrl m_address;
};

} // namespace

namespace LeavingQuestion {

bool leavesForAnotherProgram(const QUrl& address)
{
    const QString scheme = address.scheme().toLower();
    return scheme == QLatin1String("tel") || scheme == QLatin1String("sms") || scheme == QLatin1String("mailto");
}

QString questionText(const QUrl& address)
{
    // One arg() call only: a second one chained to it would take escapes in the address, such as
    // %20, for place markers.
    return QStringLiteral("即将离开本应用，打开 %1，是否继续？").arg(leavingAddressText(address));
}

QString cannotOpenText(const QUrl& address)
{
    return QStringLiteral("这台设备上没有能打开“%1”的程序。").arg(leavingAddressText(address));
}

AlertView* ask(const QUrl& address)
{
    // The alert gets a bare pointer, so the copy captured by the lambda below is what keeps this
    // object alive after the function returns.
    auto answer = std::make_shared<LeavingAnswer>(address);
    auto* question = new AlertView(QStringLiteral("提示"), questionText(address), answer.get(), nullptr,
                                   QStringLiteral("取消"), {QStringLiteral("打开")});
    // The answer lives as long as the question.
    QObject::connect(question, &QObject::destroyed, [answer] {});
    question->show();
    return question;
}

} // namespace LeavingQuestion

#pragma once
// The question asked before a page's link leaves the client for another
// program (a telephone number, a message, a mail): "即将离开本应用，打开 %1，
// 是否继续？" with "取消" and "打开". "打开" hands the address to the system;
// when nothing here can open it, an alert says so and shows the address, so
// that the user can take it elsewhere. Main thread only.
#include <QString>
#include <QUrl>

namespace platform::ui {
class AlertView;
}

namespace LeavingQuestion {

// The schemes "tel", "sms" and "mailto".
bool leavesForAnotherProgram(const QUrl& address);

// Shows the question; it lives in its own overlay window and goes once
// answered.
platform::ui::AlertView* ask(const QUrl& address);

// The texts, for tests.
QString questionText(const QUrl& address);
QString cannotOpenText(const QUrl& address);

} // namespace LeavingQuestion

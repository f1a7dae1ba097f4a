#pragma once
// Controllers made by class name: each class registers a factory under its
// name text, and code that only knows the name (a saved layout, a channel's
// page kind) asks the registry for a new instance. Main thread only. The
// table empties with the services stage of the shutdown order; the classes
// register again on their next use.
#include <QString>
#include <QStringList>

#include <functional>

namespace platform::ui {

class ViewController;

namespace registry {

using Factory = std::function<ViewController*()>;

// Registers (or replaces) the factory of `className`.
void registerClass(const QString& className, Factory factory);
// Registers the factory only when the name has none yet; answers whether it did.
bool registerClassIfAbsent(const QString& className, Factory factory);
void unregisterClass(const QString& className);
bool hasClass(const QString& className);
// A new controller without an owner, or null when the name is unknown.
ViewController* createController(const QString& className);
QStringList registeredClasses();

} // namespace registry
} // namespace platform::ui

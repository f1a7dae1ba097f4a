#include "platform/ui/ViewControllerRegistry.h"

#include "platform/foundation/Shutdown.h"

#include <QHash>

namespace platform::ui::registry {

namespace {
QHash<QString, Factory>& factories()
{
    static QHash<QString, Factory> table;
    // The registrations go with the other shared objects when the program
    // resets (after each test): a page class that one client registered at
    // its start would otherwise be made by every later one, with its timers.
    static const auto reset = shutdown::addStep(shutdown::Services, "page classes", [] { table.clear(); });
    (void)reset;
    return table;
}
} // namespace

void registerClass(const QString& className, Factory factory)
{
    if (factory)
        factories().insert(className, std::move(factory));
}

bool registerClassIfAbsent(const QString& className, Factory factory)
{
    if (!factory || factories().contains(className))
        return false;
    factories().insert(className, std::move(factory));
    return true;
}

void unregisterClass(const QString& className)
{
    factories().remove(className);
}

bool hasClass(const QString& className)
{
    return factories().contains(className);
}

ViewController* createController(const QString& className)
{
    auto it = factories().constFind(className);
    return it == factories().constEnd() ? nullptr : (*it)();
}

QStringList registeredClasses()
{
    QStringList names = factories().keys();
    names.sort();
    return names;
}

} // namespace platform::ui::registry

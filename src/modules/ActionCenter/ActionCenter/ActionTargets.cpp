/*
 * Keeps, for each class name, the exact page type and two tables of named callables, and runs them
 * on request. Registration creates the entry of a name on demand, while the lookups go through
 * find() and never add one. Making a page is left to the controller registry; the checks and calls
 * of operations use the entries here.
 */
#include "modules/ActionCenter/ActionCenter/ActionTargets.h"

#include "platform/ui/ViewController.h"
#include "platform/ui/ViewControllerRegistry.h"

#include <optional>

// The page type stays empty for a class registered with operations only, so no controller counts
// as its instance.
struct ActionTargets::ClassEntry {
    std::optional<std::type_index> pageType;
    QHash<QString, PageOperation> pageOperations;
    QHash<QString, ClassOperation> classOperations;
};

ActionTargets::ActionTargets() = default;
ActionTargets::~ActionTargets() = default;

ActionTargets::ClassEntry& ActionTargets::entry(const QString& className)
{
    // The hash's operator[] inserts a null pointer for a new name, which is filled in at once so
    // that find() never meets a null entry.
    auto& slot = m_classes[className];
    if (!slot)
        slot = std::make_shared<ClassEntry>();
    return *slot;
}

const ActionTargets::ClassEntry* ActionTargets::find(const QString& className) const
{
    auto it = m_classes.constFind(className);
    return it == m_classes.constEnd() ? nullptr : it->get();
}

void ActionTargets::registerPage(const QString& className, std::type_index type,
                                 std::function<platform::ui::ViewController*()> make)
{
    entry(className).pageType = type;
    platform::ui::registry::registerClassIfAbsent(className, std::move(make));
}

void ActionTargets::registerPageOperation(const QString& className, const QString& name, PageOperation op)
{
    // An empty callable would throw when called, so it is not stored; a name found in the table
    // can therefore be called. Registering the same name again replaces the earlier callable.
    if (op)
        entry(className).pageOperations.insert(name, std::move(op));
}

void ActionTargets::registerClassOperation(const QString& className, const QString& name, ClassOperation op)
{
    if (op)
        entry(className).classOperations.insert(name, std::move(op));
}

bool ActionTargets::hasClass(const QString& className) const
{
    // A class known only to the controller registry counts too, although it has no entry here.
    return find(className) || platform::ui::registry::hasClass(className);
}

bool ActionTargets::hasPageOperation(const QString& className, const QString& name) const
{
    const ClassEntry* e = find(className);
    return e && e->pageOperations.contains(name);
}

bool ActionTargets::hasClassOperation(const QString& className, const QString& name) const
{
    const ClassEntry* e = find(className);
    return e && e->classOperations.contains(name);
}

bool ActionTargets::isInstanceOfExactly(const platform::ui::ViewController* controller,
                                        const QString& className) const
{
    const ClassEntry* e = find(className);
    // typeid on the dereferenced pointer gives the dynamic type, and it throws for a null pointer,
    // so the controller is tested first.
    return controller && e && e->pageType && std::type_index(typeid(*controller)) == *e->pageType;
}

std::unique_ptr<platform::ui::ViewController> ActionTargets::makePage(const QString& className) const
{
    return std::unique_ptr<platform::ui::ViewController>(platform::ui::registry::createController(className));
}

bool ActionTargets::performPageOperation(platform::ui::ViewController* page, const QString& className,
                                         const QString& name, const QVariantList& args) const
{
    const ClassEntry* e = find(className);
    // The count comes from the name alone: "show:with:" needs two arguments, "reload" needs an
    // empty list.
    if (!page || !e || args.size() != argumentCount(name))
        return false;
    auto it = e->pageOperations.constFind(name);
    if (it == e->pageOperations.constEnd())
        return false;
    // A copy: the operation may register more targets while it runs.
    const PageOperation op = *it;
    return op(page, args);
}

bool ActionTargets::performClassOperation(const QString& className, const QString& name,
                                          const QVariantList& args) const
{
    const ClassEntry* e = find(className);
    if (!e || args.size() != argumentCount(name))
        return false;
    auto it = e->classOperations.constFind(name);
    if (it == e->classOperations.constEnd())
        return false;
    // Copied for the same reason as in performPageOperation: a registration made during the call
    // could replace the stored callable or move the table.
    const ClassOperation op = *it;
    op(args);
    return true;
}

int ActionTargets::argumentCount(const QString& operationName)
{
    return int(operationName.count(u':'));
}

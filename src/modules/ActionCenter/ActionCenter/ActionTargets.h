#pragma once
// The classes an action can reach, looked up by name at run time. A page
// class is made by the UI kit's controller registry under its name; its
// named operations (opening a new page, reloading or acting on an open one)
// and the named class operations of any class are callables registered
// here. An operation's name shows how many arguments it takes, one for each
// ":" ("initWithURL:webType:configs:title:moreArg:" takes five): it is
// called only with an argument list of exactly that length. Main thread only.
#include <QHash>
#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>
#include <typeindex>
#include <typeinfo>

namespace platform::ui {
class ViewController;
}

class ActionTargets {
public:
    using ClassOperation = std::function<void(const QVariantList& args)>;
    // Answers whether it acted; for an opening operation, whether the page it
    // set up is to be opened.
    using PageOperation = std::function<bool(platform::ui::ViewController* page, const QVariantList& args)>;

    ActionTargets();
    ~ActionTargets();
    ActionTargets(const ActionTargets&) = delete;
    ActionTargets& operator=(const ActionTargets&) = delete;

    // A page class: the controller registry makes its instances under the
    // name (unless it already has a factory of that name), and an instance
    // of exactly that type, not of a subclass, counts as one of the class.
    template <class Page>
    void registerPage(const QString& className)
    {
        registerPage(className, typeid(Page), [] { return new Page(); });
    }
    void registerPage(const QString& className, std::type_index type,
                      std::function<platform::ui::ViewController*()> make);
    template <class Page>
    void registerPageOperation(const QString& className, const QString& name,
                               std::function<bool(Page& page, const QVariantList& args)> op)
    {
        registerPageOperation(className, name, [op = std::move(op)](platform::ui::ViewController* vc,
                                                                    const QVariantList& args) {
            auto* page = dynamic_cast<Page*>(vc);
            return page && op(*page, args);
        });
    }
    void registerPageOperation(const QString& className, const QString& name, PageOperation op);
    void registerClassOperation(const QString& className, const QString& name, ClassOperation op);

    // Whether anything is known of the class: a page or an operation.
    bool hasClass(const QString& className) const;
    bool hasPageOperation(const QString& className, const QString& name) const;
    bool hasClassOperation(const QString& className, const QString& name) const;
    bool isInstanceOfExactly(const platform::ui::ViewController* controller, const QString& className) const;
    // A new page of the class without an owner, or null.
    std::unique_ptr<platform::ui::ViewController> makePage(const QString& className) const;

    // The calling helpers: nothing happens (false) unless the operation is
    // registered, the target is given and the list has exactly as many items
    // as the operation takes.
    bool performPageOperation(platform::ui::ViewController* page, const QString& className, const QString& name,
                              const QVariantList& args) const;
    bool performClassOperation(const QString& className, const QString& name, const QVariantList& args) const;

    static int argumentCount(const QString& operationName);

private:
    struct ClassEntry;
    const ClassEntry* find(const QString& className) const;
    ClassEntry& entry(const QString& className);

    QHash<QString, std::shared_ptr<ClassEntry>> m_classes;
};

#pragma once
// One command read from an action address: the name of its command class,
// which keys the dispatch table, and the argument list that the target
// operation takes, in order, with the "more" value (exParams) always last.
// Values are texts as they stand in the address, except the whole "urls"
// list of the singing-contest page (a QStringList) and the category target
// of action 2.4 (a decoded JSON value).
#include <QMetaType>
#include <QString>
#include <QVariantList>

#include <memory>

struct ActionCommand {
    QString className;
    // The address from the accepted prefix on.
    QString actionUrl;
    QVariantList args;
    // The "more" value: source data handed through to the target.
    QString exParams;
    // "open" read as a boolean: open a new page even when one of the target
    // class is on top.
    bool openNewPage = false;

    // Inserts the values in front of exParams.
    void appendArgs(const QVariantList& values);
};

using ActionCommandPtr = std::shared_ptr<const ActionCommand>;
Q_DECLARE_METATYPE(ActionCommandPtr)

/*
 * Extends a command's argument list: {more} with the values {a, b} becomes {a, b, more}.
 */
#include "modules/ActionParser/ActionParser/ActionCommand.h"

void ActionCommand::appendArgs(const QVariantList& values)
{
    if (values.isEmpty())
        return;
    if (!args.isEmpty())
        args.removeLast();
    args.append(values);
    args.append(exParams);
}

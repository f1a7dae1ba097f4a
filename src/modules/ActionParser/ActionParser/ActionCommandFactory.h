#pragma once
// Everything read from one action address, and the command it makes: the
// action number chooses the command class, and the class decides which
// values its argument list carries. Missing keys read as "", only the
// "urls" list can be absent.
#include "modules/ActionParser/ActionParser/ActionCommand.h"

#include <QStringList>

#include <optional>

struct ActionCommandFactory {
    // Reads an address that begins with the accepted prefix; without a valid
    // action number cmdType stays 2 and no value is read.
    static ActionCommandFactory read(const QString& actionUrl, const QString& prefix);

    // The command of the action number, or null: no valid number, action 1.1
    // without vid and sid, action 1.17 with an ex1 other than 1, 2 or 3, and
    // a stream or page address (1.17 live, 1.18, 1.20, 2.1) that is not a
    // plain web address (http or https): the player and the web view would
    // also open local files and protocols of their own.
    ActionCommandPtr getActionCommand() const;

    QString actionUrl;
    // A - 1 (0 or 1); 2 when no valid action number was read.
    int cmdType = 2;
    // B - 1.
    int cmdSubType = 0;
    std::optional<QStringList> urls;
    QString sid, vid, cid, cateCode, open, ex1, ex2, ex3, more;
};

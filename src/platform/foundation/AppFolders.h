#pragma once
// The application's folders under one home root:
// Documents, Library, Library/Caches, Library/Preferences and tmp.
#include <QString>

namespace platform::folders {

// Sets the home root and creates the standard folders below it. Without a
// call the root is $NIMB_HOME, else a folder in the user's data location.
void setHome(const QString& root);
QString home();
QString documents();
QString library();
QString caches();
QString preferences();
QString tmp();

// A path below `base`, created as a folder when missing.
QString ensureFolder(const QString& path);

} // namespace platform::folders

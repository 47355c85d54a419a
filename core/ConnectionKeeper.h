// The shared connection kept reaching its database across a server restart.
#pragma once

#include <QString>

// Called before an action (a list, a collection, a monitor pass, a timed task): a shared
// connection lost since (the server restarted, or ended it) is opened again. False when it does
// not open, with the server's reason in `reason`. `reopened` tells whether it was opened again, so
// that a failure met before can be said as the lost connection's.
bool EnsureConnection(QString *reason = nullptr, bool *reopened = nullptr);

// Whether the shared connection was lost while the server keeps the database shut, as another
// workstation's restore does when it ends every connection to it, and has not opened again since.
bool EndedForRestore();
// What the operator is told then: the database is being restored from another workstation and
// nothing was written; the next step connects again.
QString EndedForRestoreText();

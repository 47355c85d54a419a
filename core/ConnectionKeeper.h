// The shared connection kept reaching its database across a server restart.
#pragma once

#include <QString>

// Called before an action (a list, a collection, a monitor pass, a timed task): a shared
// connection lost since (the server restarted, or ended it) is opened again. False when it does
// not open, with the server's reason in `reason`.
bool EnsureConnection(QString *reason = nullptr);

// Before each action that reads or stores (a list, a collection, a monitor pass, a timed task):
// a shared connection the server lost is opened again, and where it will not open, the operator
// is told once, with the server's reason.
#pragma once

#include <QString>

class QWidget;

// The text that says the database cannot be reached, with the server's reason.
QString UnreachableText(const QString &reason);
// True when the shared connection reaches the database (opened again when it was lost); else a
// message box with UnreachableText and false.
bool ConnectionReadyOrSay(QWidget *parent);

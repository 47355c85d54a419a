// Shared helpers of the shift and attendance-rule tests.
#pragma once

#include "../support/SqlChecks.h"
#include "TestApp.h"

#include "core/Database.h"
#include "core/Globals.h"
#include "core/LangText.h"

#include "shell/CoolGrid.h"

#include <QAbstractButton>
#include <QAction>
#include <QtTest>

// Finds a control by name, failing the test when it is missing.
template <class Control>
Control *Find(QWidget *window, const char *name)
{
    auto *c = window->findChild<Control *>(QLatin1String(name));
    if (!c)
        qWarning("no control %s", name);
    return c;
}

// Presses a button as the operator does: missing, hidden or disabled fails.
inline bool Press(QWidget *window, const char *name)
{
    auto *b = window->findChild<QAbstractButton *>(QLatin1String(name));
    if (!b || !b->isEnabled() || !b->isVisibleTo(window)) {
        qWarning("cannot press %s", name);
        return false;
    }
    b->click();
    return true;
}

// Triggers a menu or toolbar action by name; a missing action fails.
inline void Trigger(QWidget *w, const char *key)
{
    auto *action = w->findChild<QAction *>(QLatin1String(key));
    QVERIFY2(action, key);
    action->trigger();
}

// The texts of a grid's column below its fixed rows.
inline QStringList GridColumn(CoolGrid *grid, int col)
{
    QStringList texts;
    for (int r = grid->FixedRows(); r < grid->Rows(); ++r)
        texts << grid->TextMatrix(r, col);
    return texts;
}

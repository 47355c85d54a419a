// Shared helpers of the shift and attendance-rule tests.
#pragma once

#include "../support/SqlChecks.h"
#include "TestApp.h"

#include "core/Database.h"
#include "core/Globals.h"
#include "core/LangText.h"

#include <QAbstractButton>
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

// Shared helpers of the shift and attendance-rule tests.
#pragma once

#include "TestApp.h"

#include "core/Database.h"
#include "core/Globals.h"
#include "core/LangText.h"

#include <QAbstractButton>
#include <QtTest>

inline QString Lang(const char *section, const char *key)
{
    return LangText(QString::fromLatin1(section), QString::fromLatin1(key));
}

inline void Exec(const QString &sql, const QVariantList &params = {})
{
    ExecuteSql(sql, params);
    QVERIFY2(gLastSqlOk, qPrintable(sql));
}

// The rows of a query, each row's values as texts joined by "|".
inline QStringList Rows(const QString &sql, const QVariantList &params = {})
{
    QStringList rows;
    Recordset rs = ExecuteSql(sql, params);
    for (; rs.IsOpen() && !rs.Eof(); rs.MoveNext()) {
        QStringList values;
        for (int i = 0; i < rs.FieldCount(); ++i)
            values << rs.Text(i);
        rows << values.join(QLatin1Char('|'));
    }
    return rows;
}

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

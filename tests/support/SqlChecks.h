// Small helpers the test fixtures share: a text of the language files, a statement that must
// succeed, and the rows of a query as texts.
#pragma once

#include "core/Database.h"
#include "core/Globals.h"
#include "core/LangText.h"

#include <QStringList>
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

// A temporary card holding a card, for the tests of the roads that give cards.
#pragma once

#include "core/CardNumber.h"
#include "core/Database.h"
#include "core/Globals.h"

#include <QtTest>

// Temporary card `id` with the card of display form `display`, in its three forms.
inline void AddTempCard(int id, const QString &display)
{
    const CardForms card = CardFormsFromDisplay(display);
    ExecuteSql(QStringLiteral("insert into CardTempManage(Id,vEmpId,vCardNo,vCardNoD,vCardNoH) values(?,?,?,?,?)"),
               {id, QStringLiteral("V%1").arg(id), card.display, card.decimal, card.hex});
    QVERIFY(gLastSqlOk);
}

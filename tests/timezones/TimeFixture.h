// Shared set-up of the time-zone tests: the controllers the uploads talk to and small helpers.
#pragma once

#include "../support/SqlChecks.h"
#include "../support/TestPorts.h"
#include "TestApp.h"

#include "core/Database.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "core/Settings.h"

#include <QtTest>

// Ports of this folder's programs (see TestPorts.h).
inline quint16 TimeTestPort(int program, int index) { return TestPort(TestPortBlock::Timezones, program, index); }

inline QString FirstText(const QString &sql, const QVariantList &params = {})
{
    Recordset rs = ExecuteSql(sql, params);
    return rs.IsOpen() && !rs.Eof() ? rs.Text(0) : QStringLiteral("<none>");
}

inline void AddZone(int id, const QString &name = QString(), int mask = 127, int type1 = 1, int type2 = 1, int limit = 0)
{
    Exec(QStringLiteral("insert into MJ_MacTime(cID,iWeekIndex,iWeekInType,cBeginTime1,cEndTime1,cBeginTime2,cEndTime2,"
                        "cBeginTime3,cEndTime3,iHolidayInType,cBeginTime4,cEndTime4,cBeginTime5,cEndTime5,cBeginTime6,"
                        "cEndTime6,vName,bLimit) values(?,?,?,'08:00','12:00','13:00','18:00','00:00','00:00',?,"
                        "'09:00','11:00','00:00','00:00','00:00','00:00',?,?)"),
         {id, mask, type1, type2, name, limit});
}

// The advanced time-zone list query, as the main window's menu sets it before the window opens.
inline void SetTimeListQuery()
{
    gListSql = QStringLiteral("select '',cid,vName,cBeginTime1,cEndTime1,cBeginTime2,cEndTime2,cBeginTime3,cEndTime3,"
                              "iWeekInType,cBeginTime4,cEndTime4,cBeginTime5,cEndTime5,cBeginTime6,cEndTime6,"
                              "iHolidayInType,bLimit from MJ_Mactime order by cid");
}

// Advanced ("1") or simple model.
inline void SetModel(const QString &value)
{
    QVERIFY(UpdateSysInfoValue(36, value));
    SetTimeListQuery();
}

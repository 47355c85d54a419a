// The program's shared state: one value each, set at start-up and login, read by every window.
#pragma once

#include "core/Rights.h"

#include <QDate>
#include <QString>
#include <QStringList>

extern QString gAppPath;          // program folder, ending with "/"
extern QString gLanguage;         // "ChineseSimple", "ChineseTraditional" or "English"
extern QString gDbKind;           // "Access" (embedded), "SQL" (server) or empty (embedded)
extern QString gConnectionString; // describes the shared connection; never holds a password
extern bool gConnected;
extern QString gServerName, gLoginId, gLoginPassword, gConnectMode;
extern QString gServerDbName;     // server database name; "mjdatabase" unless a test points elsewhere
extern bool gLastSqlOk;
extern QString gListSql, gSqlTemp;

extern QString gUserId, gUserRights;
extern QString gUserDeparts, gUserDoors;
extern SqlFilter gDepartFilter, gDoorFilter; // the operator's lists as bound conditions
extern bool gTcpPwdEnabled;
extern QString gTcpPassword;
extern QStringList gIdCardCaptions;

extern QString gCardProtocol;     // "1" 34-bit cards, "0" 26-bit cards
extern int gCardShowType;         // 1 display form, 2 decimal form
extern bool gShowAlarm;
extern QString gSendKey;
extern bool gAllowMoreKey;

extern QString gCompanyName, gVersionText, gCompanyIcon, gBackgroundPic, gLinkWeb, gLinkTel, gContact;
extern QString gDbKindLabel;

// The run state of the calculation module, shared by the attendance, meal and patrol calculations:
// each copies its arguments in when it starts, so only one of them may run at a time.
struct AssayRunParams {
    QString RunYearMonth; // the month text of the run, e.g. "2024-3"
    QString RunEmpId;     // the employee (vEmp_id)
    QDate CurDate;        // the day in work; starts at the begin date
    QDate LastDate;       // the last day of the period
    qint16 MonthDays = 0; // the month's number of days
};
extern AssayRunParams gAssayRunParams;

// Resets the operator's login state (used on restart and by tests).
void ClearLoginState();

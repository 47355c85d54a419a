// The program's shared state: one value each, set at start-up and login, read by every window.
#pragma once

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
extern QString gUserDeparts, gDepartFilter;
extern QString gUserDoors, gDoorFilter;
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

// Resets the operator's login state (used on restart and by tests).
void ClearLoginState();

/*
 * Defines the shared variables with their start values and clears the operator's part of them.
 */
#include "core/Globals.h"

// Empty until set. File names are appended to it directly, so it must be filled before pictures or
// language files are looked up.
QString gAppPath;
QString gLanguage = QStringLiteral("English");
QString gDbKind;
QString gConnectionString;
bool gConnected = false;
QString gServerName, gLoginId, gLoginPassword, gConnectMode;
QString gServerDbName = QStringLiteral("mjdatabase");
bool gLastSqlOk = false;
QString gListSql, gSqlTemp;

QString gUserId, gUserRights;
QString gUserDeparts, gUserDoors;
SqlFilter gDepartFilter, gDoorFilter;
bool gTcpPwdEnabled = false;
QString gTcpPassword;
QStringList gIdCardCaptions;

QString gCardProtocol = QStringLiteral("0");
int gCardShowType = 1;
bool gShowAlarm = true;
QString gSendKey = QStringLiteral("0");
bool gAllowMoreKey = false;

QString gCompanyName, gVersionText, gCompanyIcon, gBackgroundPic, gLinkWeb, gLinkTel, gContact;
QString gDbKindLabel;
AssayRunParams gAssayRunParams;

// Connection and language settings keep their values; the bound filters are reset together with
// the lists they stand for.
void ClearLoginState()
{
    gUserId.clear();
    gUserRights.clear();
    gUserDeparts.clear();
    gDepartFilter = SqlFilter();
    gUserDoors.clear();
    gDoorFilter = SqlFilter();
    gTcpPwdEnabled = false;
    gTcpPassword.clear();
    gIdCardCaptions.clear();
}

/*
 * Translates between check boxes and a two-character door grouping code, in both directions.
 * Form_Resize reads the stored code and sets the boxes, InterlockCode turns the boxes into a code,
 * and cmdOK_Click stores that code and then sends it. MacType decides which frame is shown and
 * which codes apply. chkBWork is the main switch: while it is clear the code is "20" or "40",
 * whatever the other boxes show.
 */
#include "doors/frmLocksInfo.h"

#include "core/Database.h"
#include "core/Globals.h"
#include "core/OperationLog.h"
#include "doors/DoorOptionCommands.h"
#include "platform/NamedControl.h"
#include "shell/DeviceResultLines.h"

#include <QCheckBox>
#include <QGroupBox>

frmLocksInfo::frmLocksInfo(QWidget *parent) : HandedControllerWindow(QStringLiteral("frmLocksInfo"), 4000, parent)
{
    chkBWork = NamedControl<QCheckBox>("chkBWork", this);
    chkBWork->setText(Text(QStringLiteral("BWork")));
    Frame2 = AddFrame("Frame2", QStringLiteral("DoubleMac"));
    chkReturn21 = AddBox(Frame2, "chkReturn21", QStringLiteral("LockType1"));
    Frame4 = AddFrame("Frame4", QStringLiteral("FourMac"));
    chkReturn41 = AddBox(Frame4, "chkReturn41", QStringLiteral("LockType1"));
    chkReturn42 = AddBox(Frame4, "chkReturn42", QStringLiteral("LockType3"));
    chkReturn43 = AddBox(Frame4, "chkReturn43", QStringLiteral("LockType4"));
    chkReturn44 = AddBox(Frame4, "chkReturn44", QStringLiteral("LockType5"));
    // Both stay hidden until Form_Resize has the controller type and shows the matching one.
    Frame2->hide();
    Frame4->hide();
    FinishLayout(chkBWork);

    // The rules run whenever a box changes, whether the operator or the display changes it.
    connect(chkBWork, &QCheckBox::toggled, this, [this] { chkBWork_Click(); });
    // chkReturn41 and chkReturn42 do not exclude each other, because together they stand for code
    // "43". The other two boxes each stand alone.
    Excludes(chkReturn41, {chkReturn43, chkReturn44});
    Excludes(chkReturn42, {chkReturn43, chkReturn44});
    Excludes(chkReturn43, {chkReturn41, chkReturn42, chkReturn44});
    Excludes(chkReturn44, {chkReturn41, chkReturn42, chkReturn43});
}

void frmLocksInfo::EnableFrames(bool enabled)
{
    Frame2->setEnabled(enabled);
    Frame4->setEnabled(enabled);
}

void frmLocksInfo::chkBWork_Click() { EnableFrames(chkBWork->isChecked()); }

// The reverse of InterlockCode for four doors. Box names and codes differ: "43" ticks chkReturn41
// and chkReturn42, "44" ticks chkReturn43 and "45" ticks chkReturn44. "40" leaves all four clear.
void frmLocksInfo::SetFourDoorBoxes(const QString &code)
{
    chkReturn41->setChecked(false);
    chkReturn42->setChecked(false);
    chkReturn43->setChecked(false);
    chkReturn44->setChecked(false);
    if (code == QLatin1String("41") || code == QLatin1String("43"))
        chkReturn41->setChecked(true);
    if (code == QLatin1String("42") || code == QLatin1String("43"))
        chkReturn42->setChecked(true);
    if (code == QLatin1String("44"))
        chkReturn43->setChecked(true);
    if (code == QLatin1String("45"))
        chkReturn44->setChecked(true);
}

void frmLocksInfo::Form_Resize()
{
    const int type = MacType();
    Frame2->setVisible(type == 2);
    Frame4->setVisible(type == 4);
    // The row must match the type as well as the controller; one stored under another type is
    // ignored and the boxes stay as they are.
    Recordset rs = ExecuteSql(QStringLiteral("select * from MJ_MoreTool where cMacId=? and iMacType=?"), {MacId, type}, true);
    if (!rs.IsOpen() || rs.Eof())
        return;
    const QString code = rs.Text(QStringLiteral("cLocks")).trimmed();
    if (type == 2) {
        // A code other than these two clears chkBWork but leaves chkReturn21 alone.
        const bool known = code == QLatin1String("21") || code == QLatin1String("20");
        chkBWork->setChecked(code == QLatin1String("21"));
        // Needed besides setChecked, which signals only a change: chkBWork starts clear, so a
        // stored "20" would otherwise leave the frame enabled.
        EnableFrames(code == QLatin1String("21"));
        if (known)
            chkReturn21->setChecked(code == QLatin1String("21"));
    } else if (type == 4) {
        // The comparison is by characters, so the length test is needed: "410" also sorts between
        // "41" and "45".
        const bool active = code.size() == 2 && code >= QLatin1String("41") && code <= QLatin1String("45");
        chkBWork->setChecked(active);
        EnableFrames(active);
        // "40" is not active but is a known code, so it clears the four boxes; an unknown code
        // leaves them as they were.
        if (active || code == QLatin1String("40"))
            SetFourDoorBoxes(code);
    }
}

// Reads only the boxes and the type, not the table, so it gives the choice on screen even before
// it is saved.
QString frmLocksInfo::InterlockCode() const
{
    const int type = MacType();
    const bool work = chkBWork->isChecked();
    if (type == 2)
        return work && chkReturn21->isChecked() ? QStringLiteral("21") : QStringLiteral("20");
    if (type != 4)
        return QString();
    QString code = QStringLiteral("40");
    if (!work)
        return code;
    if (chkReturn43->isChecked())
        code = QStringLiteral("44");
    if (chkReturn44->isChecked())
        code = QStringLiteral("45");
    // Tested after the single boxes, so this pair would win over "44" or "45". Both ticked give
    // "43", one alone gives "41" or "42".
    if (chkReturn41->isChecked() && chkReturn42->isChecked()) {
        code = QStringLiteral("43");
    } else {
        if (chkReturn41->isChecked())
            code = QStringLiteral("41");
        if (chkReturn42->isChecked())
            code = QStringLiteral("42");
    }
    return code;
}

void frmLocksInfo::cmdOK_Click()
{
    try {
        // Taken once, so the code stored and the code sent are the same.
        const QString code = InterlockCode();
        const int type = MacType();
        // Stored before it is sent: the code stays whatever the controller answers. A failing
        // statement has shown its own report; the save then ends with its failure line.
        Recordset rs = ExecuteSql(QStringLiteral("select cMacId from MJ_MoreTool where cMacId=?"), {MacId});
        // The result is looked at only if the query succeeded; otherwise a failed lookup could be
        // taken for a missing row and lead to an insert.
        if (gLastSqlOk) {
            // The lookup goes by cMacId alone, so a row of another type is updated, not doubled.
            // The update also sets iMacType, without which Form_Resize would not find the row.
            if (rs.Eof())
                ExecuteSql(QStringLiteral("insert into MJ_MoreTool(cMacId,iMacType,cLocks) values(?,?,?)"),
                           {MacId, type, code});
            else
                ExecuteSql(QStringLiteral("update MJ_MoreTool set iMacType=?,cLocks=? where cMacId=?"), {type, code, MacId});
        }
        // Covers the lookup and the write alike; in either case nothing is sent.
        if (!gLastSqlOk) {
            WriteLog(DeviceOutcomeLine(Text(QStringLiteral("SeetingErr")), MacId, MacSn, LogBracket::Before));
            return;
        }
        const bool ok = SendHanded(InterlockCommand(code));
        const QString text = Text(ok ? QStringLiteral("SeetingOK") : QStringLiteral("SeetingErr"));
        WriteLog(DeviceOutcomeLine(text, MacId, MacSn, LogBracket::Before));
        // The result line is added only after a send, under the controller's id in brackets, such
        // as [5] for MacId 5.
        AddResult(QLatin1Char('[') + MacId + QLatin1Char(']'), ok);
    } catch (const RuntimeError &e) {
        ReportSaveError(e, true);
    }
}

/*
 * Edits one controller's setting as a two-digit code, whose first digit is the controller type (1,
 * 2 or 4) and whose second stands for the ticked boxes. Form_Resize shows the frame for the type
 * and turns the stored code into ticks through SetBoxes; ReturnCode does the reverse for
 * cmdOK_Click. The two mappings must stay in step, or a saved setting would come back with other
 * boxes ticked. On OK the code is sent to the controller first and written to MJ_MoreTool only
 * after that succeeds.
 */
#include "doors/frmReturnInfo.h"

#include "core/Database.h"
#include "core/Globals.h"
#include "core/OperationLog.h"
#include "doors/DoorOptionCommands.h"
#include "platform/NamedControl.h"
#include "shell/DeviceResultLines.h"

#include <QCheckBox>
#include <QGroupBox>

frmReturnInfo::frmReturnInfo(QWidget *parent) : HandedControllerWindow(QStringLiteral("frmReturnInfo"), 3000, parent)
{
    chkOk = NamedControl<QCheckBox>("chkOk", this);
    chkOk->setText(Text(QStringLiteral("Work")));
    Frame1 = AddFrame("Frame1", QStringLiteral("Single"));
    chkReturn11 = AddBox(Frame1, "chkReturn11", QStringLiteral("Item6"));
    Frame2 = AddFrame("Frame2", QStringLiteral("Double"));
    chkReturn21 = AddBox(Frame2, "chkReturn21", QStringLiteral("Item6"));
    chkReturn22 = AddBox(Frame2, "chkReturn22", QStringLiteral("Item7"));
    chkReturn23 = AddBox(Frame2, "chkReturn23", QStringLiteral("Item1"));
    // Screen order 41, 42, 44, 43, 45: the texts follow the screen, not the names.
    Frame4 = AddFrame("Frame4", QStringLiteral("FourMac"));
    chkReturn41 = AddBox(Frame4, "chkReturn41", QStringLiteral("Item1"));
    chkReturn42 = AddBox(Frame4, "chkReturn42", QStringLiteral("Item2"));
    chkReturn44 = AddBox(Frame4, "chkReturn44", QStringLiteral("Item3"));
    chkReturn43 = AddBox(Frame4, "chkReturn43", QStringLiteral("Item4"));
    chkReturn45 = AddBox(Frame4, "chkReturn45", QStringLiteral("Item5"));
    // All frames start hidden and disabled: Form_Resize later shows the one for the controller
    // type, and chkOk_Click enables it.
    for (QGroupBox *frame : {Frame1, Frame2, Frame4}) {
        frame->setEnabled(false);
        frame->hide();
    }
    FinishLayout(chkOk);

    connect(chkOk, &QCheckBox::toggled, this, [this] { chkOk_Click(); });
    // The exclusions are listed from both sides. Boxes 21 and 22 are not set against each other,
    // nor are 41 and 42, because each pair ticked together has its own code, "23" and "43".
    Excludes(chkReturn21, {chkReturn23});
    Excludes(chkReturn22, {chkReturn23});
    Excludes(chkReturn23, {chkReturn21, chkReturn22});
    Excludes(chkReturn41, {chkReturn43, chkReturn44, chkReturn45});
    Excludes(chkReturn42, {chkReturn43, chkReturn44, chkReturn45});
    Excludes(chkReturn43, {chkReturn41, chkReturn42, chkReturn44, chkReturn45});
    Excludes(chkReturn44, {chkReturn41, chkReturn42, chkReturn43, chkReturn45});
    Excludes(chkReturn45, {chkReturn41, chkReturn42, chkReturn43, chkReturn44});
}

// Gives null for a type other than 1, 2 or 4, which chkOk_Click and SetBoxes both test for.
QGroupBox *frmReturnInfo::FrameOfType() const
{
    switch (MacType()) {
    case 1: return Frame1;
    case 2: return Frame2;
    case 4: return Frame4;
    default: return nullptr;
    }
}

void frmReturnInfo::chkOk_Click()
{
    QGroupBox *frame = FrameOfType();
    if (!frame)
        return;
    // Switching off also clears the frame's boxes, so switching on again starts with none ticked.
    if (!chkOk->isChecked())
        for (QCheckBox *box : frame->findChildren<QCheckBox *>())
            box->setChecked(false);
    frame->setEnabled(chkOk->isChecked());
}

// Ticks the boxes that belong to a stored code. An unknown code, or one for another type, changes
// nothing.
void frmReturnInfo::SetBoxes(const QString &code)
{
    struct Mark {
        const char *code;
        std::initializer_list<QCheckBox *> boxes;
    };
    // For type 4 the single boxes 43, 44 and 45 have codes one higher, "44", "45" and "46",
    // because "43" is taken by boxes 41 and 42 together.
    const Mark marks[] = {{"20", {}},
                          {"21", {chkReturn21}},
                          {"22", {chkReturn22}},
                          {"23", {chkReturn21, chkReturn22}},
                          {"24", {chkReturn23}},
                          {"40", {}},
                          {"41", {chkReturn41}},
                          {"42", {chkReturn42}},
                          {"43", {chkReturn41, chkReturn42}},
                          {"44", {chkReturn43}},
                          {"45", {chkReturn44}},
                          {"46", {chkReturn45}}};
    QGroupBox *frame = FrameOfType();
    for (const Mark &m : marks) {
        // The last character of the frame's name must equal the first digit of the code: "23" is
        // applied to Frame2, but with Frame4 showing it is skipped.
        if (code != QLatin1String(m.code) || !frame || frame->objectName().right(1) != code.left(1))
            continue;
        // Clearing first leaves exactly the boxes of this code ticked, whatever was set before.
        for (QCheckBox *box : frame->findChildren<QCheckBox *>())
            box->setChecked(false);
        for (QCheckBox *box : m.boxes)
            box->setChecked(true);
    }
}

void frmReturnInfo::Form_Resize()
{
    const int type = MacType();
    Frame1->setVisible(type == 1);
    Frame2->setVisible(type == 2);
    Frame4->setVisible(type == 4);
    // The row must match both the controller and its present type; one saved under a different
    // type is treated as nothing stored, and the ticks stay as they are.
    Recordset rs = ExecuteSql(QStringLiteral("select * from MJ_MoreTool where cMacId=? and iMacType=?"), {MacId, type}, true);
    if (!rs.IsOpen() || rs.Eof())
        return;
    // Ticking chkOk fires its toggled signal, so chkOk_Click enables the frame here as it does for
    // a user's click.
    if (rs.Value(QStringLiteral("isReturn")).toInt() == 1)
        chkOk->setChecked(true);
    const QString code = rs.Text(QStringLiteral("cReturn")).trimmed();
    // Type 1 has a single box and no entry in SetBoxes, so it is handled directly.
    if (type == 1)
        chkReturn11->setChecked(code == QLatin1String("11"));
    else
        SetBoxes(code);
}

// Builds the code from the ticks. It starts from the type followed by 0, meaning nothing chosen,
// for example "40", and stays there while chkOk is off. The optional active reports whether
// anything was chosen.
QString frmReturnInfo::ReturnCode(bool *active) const
{
    const int type = MacType();
    const QString start = QString::number(type) + QLatin1Char('0');
    QString code = start;
    if (chkOk->isChecked()) {
        if (type == 1 && chkReturn11->isChecked())
            code = QStringLiteral("11");
        if (type == 2) {
            if (chkReturn23->isChecked())
                code = QStringLiteral("24");
            // The pair is tested before the single boxes: 21 and 22 together give "23", where the
            // single tests would end with "22".
            if (chkReturn21->isChecked() && chkReturn22->isChecked()) {
                code = QStringLiteral("23");
            } else {
                if (chkReturn21->isChecked())
                    code = QStringLiteral("21");
                if (chkReturn22->isChecked())
                    code = QStringLiteral("22");
            }
        }
        if (type == 4) {
            if (chkReturn43->isChecked())
                code = QStringLiteral("44");
            if (chkReturn44->isChecked())
                code = QStringLiteral("45");
            if (chkReturn45->isChecked())
                code = QStringLiteral("46");
            // Same order as for type 2: 41 with 42 gives "43", and only otherwise does either box
            // count alone.
            if (chkReturn41->isChecked() && chkReturn42->isChecked()) {
                code = QStringLiteral("43");
            } else {
                if (chkReturn41->isChecked())
                    code = QStringLiteral("41");
                if (chkReturn42->isChecked())
                    code = QStringLiteral("42");
            }
        }
    }
    // Judged by the code, not by chkOk: with chkOk ticked but no box chosen, type 2 gives "20",
    // active is false and isReturn is saved as 0.
    if (active)
        *active = code != start;
    return code;
}

void frmReturnInfo::cmdOK_Click()
{
    try {
        bool active = false;
        const QString code = ReturnCode(&active);
        // A failed send is logged and passed to AddResult as not ok, and the table keeps its
        // earlier code.
        const bool ok = SendHanded(ReturnCommand(code));
        const QString text = Text(ok ? QStringLiteral("SeetingOK") : QStringLiteral("SeetingErr"));
        WriteLog(DeviceOutcomeLine(text, MacId, MacSn, LogBracket::After));
        if (ok) {
            // Kept only once the controller has it; the interlock column is never touched here.
            Recordset rs = ExecuteSql(QStringLiteral("select cMacId from MJ_MoreTool where cMacId=?"), {MacId});
            // The lookup goes by cMacId alone, so a row saved under another type is updated, with
            // its iMacType, rather than joined by a second one.
            if (gLastSqlOk) {
                if (rs.Eof())
                    ExecuteSql(QStringLiteral("insert into MJ_MoreTool(cMacId,iMacType,isReturn,cReturn) values(?,?,?,?)"),
                               {MacId, MacType(), active ? 1 : 0, code});
                else
                    ExecuteSql(QStringLiteral("update MJ_MoreTool set iMacType=?,isReturn=?,cReturn=? where cMacId=?"),
                               {MacType(), active ? 1 : 0, code, MacId});
            }
            // Catches a failure of the lookup as well as of the insert or update. The return comes
            // before AddResult, so no success is reported for a setting that wasn't stored.
            if (!gLastSqlOk) {
                WriteLog(DeviceOutcomeLine(Text(QStringLiteral("SeetingErr")), MacId, MacSn, LogBracket::After));
                return;
            }
        }
        AddResult(MacId, ok);
        // A connection that can't be reopened is raised as a RuntimeError, so it goes through the
        // same ReportSaveError as the other errors here.
        if (!ReopenConnection())
            throw RuntimeError(ErrNo::ObjectClosed, LastConnectionError());
    } catch (const RuntimeError &e) {
        ReportSaveError(e, false);
    }
}

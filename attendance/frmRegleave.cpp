/*
 * Searches, adds, changes and deletes leave entries in a list window. The constructor sets up the
 * filter fields and the base query, and FindRegleave turns the fields into extra conditions for
 * it. Adding and changing go through frmRegleaveInfo, which learns its mode from the global
 * gRegleaveMode, so that has to be set before the window is built. Changing and deleting find
 * their entry through the leave number in grid column 2.
 */
#include "attendance/frmRegleave.h"

#include "attendance/frmRegleaveInfo.h"
#include "core/Codes.h"
#include "core/Database.h"
#include "core/ErrorReport.h"
#include "core/Globals.h"
#include "core/Rights.h"
#include "core/TextRules.h"
#include "core/WorkstationClock.h"
#include "platform/Ui.h"
#include "shell/ColumnLimit.h"
#include "shell/TimeTextBox.h"
#include "shell/WindowRegistry.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {
constexpr int kRegleaveFunction = 32;
// frmRegleaveInfo.cpp draws its numbers under the same key, so both constants have to change
// together.
const QString kLeaveKind = QStringLiteral("prcRegleaveInfoId");
} // namespace

frmRegleave::frmRegleave(QWidget *parent) : RegisterList(QStringLiteral("frmRegleave"), kRegleaveFunction, parent)
{
    AddCommand(QStringLiteral("cmdFind"), QStringLiteral("Find"), RightKind::Open, [this] { FindRegleave(); });
    AddCommand(QStringLiteral("cmdNew"), QStringLiteral("Add"), RightKind::Add, [this] { cmdNew_Click(); });
    AddCommand(QStringLiteral("cmdUpdate"), QStringLiteral("Update"), RightKind::Change, [this] { EditRegleave(); });
    AddCommand(QStringLiteral("cmdDelete"), QStringLiteral("Dele"), RightKind::Delete, [this] { DeleteRegleave(); });
    AddCommand(QStringLiteral("cmdRegType"), QStringLiteral("RegleaveCategory"), 0, [this] { ShowRegleaveTypes(); });
    AddCommand(QStringLiteral("cmdExport"), QStringLiteral("Export"), RightKind::Export,
               [this] { RunExportWindow(this, QStringLiteral("frmRegleave")); });
    AddCommand(QStringLiteral("cmdPrint"), QStringLiteral("Print"), RightKind::Print, [this] { PrintRows(QStringLiteral("Regleave")); });
    AddCommand(QStringLiteral("cmdAll"), QStringLiteral("SeleAll"), 0, [this] { SelectAll(); });
    AddCommand(QStringLiteral("cmdDeleAll"), QStringLiteral("DeleAll"), 0, [this] { ClearAll(); });
    AddCommand(QStringLiteral("cmdClose"), QStringLiteral("Close"), 0, [this] { CloseWindow(); });

    RBeginDate = AddDateBox(QStringLiteral("RBeginDate"), WorkstationToday());
    RegLeaveNO = AddBox(QStringLiteral("RegLeaveNO"));
    LimitToColumn(RegLeaveNO, QStringLiteral("Regleave"), QStringLiteral("cId"));
    cmdBrowse1 = AddBrowseButton(QStringLiteral("cmdBrowse1"));
    CmdBrowse = AddBrowseButton(QStringLiteral("CmdBrowse"));
    // Two rows: the department box grows to the longest department, and one row of everything
    // needed more than the work area's width, squeezing that box under the employee box.
    PlaceFrame({{AddCaption(QStringLiteral("Label1"), QStringLiteral("RegleaveDate")), RBeginDate,
                 AddCaption(QStringLiteral("Label4_2"), QStringLiteral("RegleaveNO")), RegLeaveNO, cmdBrowse1},
                {AddCaption(QStringLiteral("Label3"), QStringLiteral("Depart")), cmbDepart,
                 AddCaption(QStringLiteral("Label4_0"), QStringLiteral("Employee")), txtEmpId, CmdBrowse}});
    connect(CmdBrowse, &QPushButton::clicked, this, [this] { BrowseInto(txtEmpId, QStringLiteral("frmRegleaveInfo")); });
    connect(cmdBrowse1, &QPushButton::clicked, this, [this] { BrowseInto(RegLeaveNO, QStringLiteral("frmAllRegleaveInfo")); });

    // These are inner joins: an entry whose type, employee or department has no matching record is
    // not listed. The search conditions are appended to this where clause and therefore begin with
    // "and".
    const QString from = QStringLiteral(" from Regleave R,Employee E,Depart D,RegleaveType RT"
                                        " where R.type_id=RT.ID and R.emp_id=E.vemp_id and E.vDepart=D.vDepart");
    const QString begin = Dialect::DateTimeText(QStringLiteral("R.begin_time"));
    const QString end = Dialect::DateTimeText(QStringLiteral("R.end_time"));
    // The grid shows the type's name only; the print gets the type id as well.
    SetBaseQuery(QStringLiteral("select '',R.cId,R.emp_id,E.vemp_name,%1,%2,RT.cRegleaveType,R.leave_cause,D.vDepart").arg(begin, end),
                 QStringLiteral("select '' as cTick,R.cId,R.emp_id,E.vemp_name,%1 as begin_time,%2 as end_time,R.type_id,"
                                "RT.cRegleaveType,R.leave_cause,D.vDepart")
                     .arg(begin, end),
                 from);
    // Called here because a virtual call made in the base constructor would not reach this class's
    // override.
    FormatGrid();
    setWindowTitle(Text(QStringLiteral("Caption")));
}

// Column 0 gets no width. The other nine widths follow the grid query's nine fields, which puts
// the leave number in column 2 and the employee number in column 3, where the edit and delete code
// reads them.
void frmRegleave::FormatGrid() { FormatRegisterGrid({0, 500, 1500, 1500, 1500, 2000, 2000, 1500, 3000, 3000}); }

void frmRegleave::GridDoubleClicked(int) { RunCommand(QStringLiteral("cmdUpdate")); }

void frmRegleave::FindRegleave()
{
    QVariantList params;
    QString conditions;
    const QString number = RegLeaveNO->text().trimmed();
    if (!number.isEmpty()) {
        // A number alone decides, whatever the date and the other fields say.
        conditions = QStringLiteral(" and R.cId=?");
        params << number;
    } else {
        // SelectionCondition adds its own values to params first, so the date has to come after it
        // to match the last placeholder. An entry that begins at 00:00 on the chosen day is
        // included; the date sets no upper limit.
        conditions = SelectionCondition(&params) + QStringLiteral(" and R.begin_time>=?");
        params << QDateTime(RBeginDate->date(), QTime(0, 0));
    }
    Search(conditions, params);
}

void frmRegleave::cmdNew_Click()
{
    // The mode is set inside the factory, for each window, because a successful save in the editor
    // clears it.
    RunNewEntries(kLeaveKind, [this] {
        gRegleaveMode = QStringLiteral("new");
        return new frmRegleaveInfo(this);
    }, [this] { LoadData(); });
}

void frmRegleave::EditRegleave()
{
    const QString id = Current(2);
    if (id.isEmpty())
        return;
    // Falls back to the first data row when the current row lies in the header: with one fixed
    // row, row 0 becomes 1.
    const int row = qMax(Grid()->Row(), Grid()->FixedRows());
    gRegleaveMode = QStringLiteral("edit");
    // The flag outlives the inner block, so the editor is destroyed before the next entry window
    // opens.
    bool next = false;
    {
        frmRegleaveInfo editor(this);
        editor.txtId->setText(Grid()->TextMatrix(row, 2));
        editor.txtEmpId->setText(Grid()->TextMatrix(row, 3));
        editor.LookUpEmployee();
        // The editor needs the type id, which the grid does not hold, so the entry is read again.
        // When it is gone, the window still opens, and SaveChange refuses the save.
        Recordset rs = ExecuteSql(QStringLiteral("select R.begin_time,R.end_time,R.type_id,R.leave_cause,RT.cRegleaveType"
                                                 " from Regleave R,RegleaveType RT where R.cId=? and R.emp_id=? and R.type_id=RT.ID"),
                                  {Grid()->TextMatrix(row, 2), Grid()->TextMatrix(row, 3)});
        if (rs.IsOpen() && !rs.Eof()) {
            const QDateTime begin = TextToDateTime(rs.Text(0));
            const QDateTime end = TextToDateTime(rs.Text(1));
            editor.txtBeginDate->setDate(begin.date());
            // Seconds are dropped: 08:30:45 shows as 08:30 and is stored as 08:30:00 if saved
            // again.
            editor.txtBeginTime->SetText(begin.time().toString(QStringLiteral("HH:mm")));
            editor.txtEndDate->setDate(end.date());
            editor.txtEndTime->SetText(end.time().toString(QStringLiteral("HH:mm")));
            // The text has to match the drop-down's form, with the same separator, because saving
            // reads the id in front of it: from "3  --  Sick" it takes 3.
            editor.SetTypeText(rs.Text(2) + QStringLiteral("  --  ") + rs.Text(4));
            editor.txtCause->setPlainText(rs.Text(3));
        }
        if (Ui::RunModal(&editor) == QDialog::Accepted) {
            LoadData();
            next = editor.GoOn;
        }
    }
    if (next)
        cmdNew_Click();
}

void frmRegleave::DeleteRegleave()
{
    if (Current(2).isEmpty())
        return;
    // A leave number is one entry's: deleting by it touches no other employee's leave.
    DeleteTicked(QStringLiteral("RegleaveSeleFirst"), [this](int row) {
        ExecuteSql(QStringLiteral("delete from Regleave where cId=?"), {Grid()->TextMatrix(row, 2).trimmed()});
    });
}

void frmRegleave::ShowRegleaveTypes()
{
    // Nothing opens when no window is created under this name.
    if (QWidget *types = CreateRegisteredWindow(QStringLiteral("frmRegleaveType")))
        RunWindowModally(types, this);
}

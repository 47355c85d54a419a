/*
 * Builds the sign-card register on top of RegisterList: the constructor sets up the commands, two
 * rows of filter boxes and the base query, and the methods add what is particular to sign cards. A
 * search turns the boxes into a condition and its parameters and passes both to Search. The order
 * of the selected columns, the widths in FormatGrid and the column numbers DeleteSignCards reads
 * belong together: a column moved in one place must move in the others.
 */
#include "attendance/frmSignCard.h"

#include "attendance/frmSignCardInfo.h"
#include "core/Codes.h"
#include "core/Database.h"
#include "core/ErrorReport.h"
#include "core/Globals.h"
#include "core/Rights.h"
#include "core/TextRules.h"
#include "core/WorkstationClock.h"
#include "platform/Ui.h"
#include "shell/ColumnLimit.h"
#include "shell/WindowRegistry.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
constexpr int kSignCardFunction = 33;
// The entry window passes the same text to DocumentNumbers for the further employees' numbers, so
// the two must stay equal.
const QString kSignCardKind = QStringLiteral("prcSigncardInfoId");
} // namespace

frmSignCard::frmSignCard(QWidget *parent) : RegisterList(QStringLiteral("frmSignCard"), kSignCardFunction, parent)
{
    AddCommand(QStringLiteral("cmdFind"), QStringLiteral("Find"), RightKind::Open, [this] { cmdFind_Click(); });
    AddCommand(QStringLiteral("cmdNew"), QStringLiteral("Add"), RightKind::Add, [this] { cmdNew_Click(); });
    AddCommand(QStringLiteral("cmdDelete"), QStringLiteral("Dele"), RightKind::Delete, [this] { DeleteSignCards(); });
    AddCommand(QStringLiteral("cmdExport"), QStringLiteral("Export"), RightKind::Export,
               [this] { RunExportWindow(this, QStringLiteral("frmSignCard")); });
    AddCommand(QStringLiteral("cmdPrint"), QStringLiteral("Print"), RightKind::Print, [this] { PrintRows(QStringLiteral("SignCard")); });
    // This command and the next two pass 0 where the others name a right.
    AddCommand(QStringLiteral("cmdAll"), QStringLiteral("SeleAll"), 0, [this] { SelectAll(); });
    AddCommand(QStringLiteral("cmdDeleAll"), QStringLiteral("DeleAll"), 0, [this] { ClearAll(); });
    AddCommand(QStringLiteral("cmdClose"), QStringLiteral("Close"), 0, [this] { CloseWindow(); });

    // The range starts as the current month so far: on 15 March it runs from 1 to 15 March.
    const QDate today = WorkstationToday();
    SBeginDate = AddDateBox(QStringLiteral("SBeginDate"), QDate(today.year(), today.month(), 1));
    SEndDate = AddDateBox(QStringLiteral("SEndDate"), today);
    SignCardNO = AddBox(QStringLiteral("SignCardNO"));
    LimitToColumn(SignCardNO, QStringLiteral("SignCard"), QStringLiteral("cId"));
    CmdBrowse = AddBrowseButton(QStringLiteral("CmdBrowse"));
    cmdBrowse1 = AddBrowseButton(QStringLiteral("cmdBrowse1"));
    // The number beside the dates: the department box grows to the longest department, and the
    // number, department and employee in one row left the work area almost no room for it.
    PlaceFrame({{AddCaption(QStringLiteral("Label1"), QStringLiteral("SignDate")), SBeginDate,
                 AddCaption(QStringLiteral("lblTo"), QStringLiteral("To")), SEndDate,
                 AddCaption(QStringLiteral("Label4_2"), QStringLiteral("SignNO")), SignCardNO, CmdBrowse},
                {AddCaption(QStringLiteral("Label3"), QStringLiteral("Depart")), cmbDepart,
                 AddCaption(QStringLiteral("Label4_0"), QStringLiteral("Employee")), txtEmpId, cmdBrowse1}});
    connect(CmdBrowse, &QPushButton::clicked, this, [this] { BrowseInto(SignCardNO, QStringLiteral("frmAllSignCardInfo")); });
    connect(cmdBrowse1, &QPushButton::clicked, this, [this] { BrowseInto(txtEmpId, QStringLiteral("frmRegleaveInfo")); });

    const QString time = Dialect::DateTimeText(QStringLiteral("S.sign_time"));
    // Both column lists hold the same seven columns in the same order; the second also names the
    // tick and the formatted time, which have no column name of their own. The joins leave out a
    // sign card whose employee, or whose employee's department, has no row.
    SetBaseQuery(QStringLiteral("select '',S.cId,S.emp_id,E.vemp_name,%1,S.signcard_cause,D.vDepart").arg(time),
                 QStringLiteral("select '' as cTick,S.cId,S.emp_id,E.vemp_name,%1 as sign_time,S.signcard_cause,D.vDepart").arg(time),
                 QStringLiteral(" from SignCard S,Employee E,Depart D where S.emp_id=E.vemp_id and E.vDepart=D.vDepart"));
    FormatGrid();
    setWindowTitle(Text(QStringLiteral("Caption")));
}

// Column 0 has no width. The seven selected columns follow from column 1: tick, number, employee,
// name, moment, cause and department.
void frmSignCard::FormatGrid() { FormatRegisterGrid({0, 500, 1500, 1500, 1500, 2000, 3000, 3000}); }

// A number typed in stands alone: the dates, the employee and the department then play no part.
// Each condition starts with "and" because the base query already ends inside its where clause.
void frmSignCard::cmdFind_Click()
{
    QVariantList params;
    QString conditions;
    const QString number = SignCardNO->text().trimmed();
    if (!number.isEmpty()) {
        conditions = QStringLiteral(" and S.cId=?");
        params << number;
    } else {
        // Both days whole: up to the midnight that ends the last day.
        conditions = SelectionCondition(&params) + QStringLiteral(" and S.sign_time>=? and S.sign_time<?");
        // The dates follow the values SelectionCondition has added, in the order of the question
        // marks. For 1 to 15 March the bounds are 1 March 00:00 and 16 March 00:00, so 23:59 on
        // the 15th is found and midnight of the 16th is not.
        params << QDateTime(SBeginDate->date(), QTime(0, 0)) << QDateTime(SEndDate->date().addDays(1), QTime(0, 0));
    }
    Search(conditions, params);
}

void frmSignCard::cmdNew_Click()
{
    // The second function runs Find as a command, so the list is read again with the filter that
    // is set at that time.
    RunNewEntries(kSignCardKind, [this] { return new frmSignCardInfo(this); }, [this] { RunCommand(QStringLiteral("cmdFind")); });
}

void frmSignCard::DeleteSignCards()
{
    if (Empty())
        return;
    // By the row's stored number, employee and moment: the other days of an entry, and another
    // employee's row of the same number and moment, stay.
    DeleteTicked(QStringLiteral("SignNoSeleFirst"), [this](int row) {
        // Columns 2, 3 and 5 are the number, employee and moment. The moment is parsed back from
        // the text the grid shows, so that text has to keep the stored moment in full for the row
        // to match.
        ExecuteSql(QStringLiteral("delete from SignCard where cId=? and emp_id=? and sign_time=?"),
                   {Grid()->TextMatrix(row, 2).trimmed(), Grid()->TextMatrix(row, 3), TextToDateTime(Grid()->TextMatrix(row, 5))});
    });
}

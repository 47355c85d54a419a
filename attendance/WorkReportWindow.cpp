/*
 * Provides the common base of the attendance report windows: the condition controls, the SQL
 * fragments made from them, and the link from a shown list to its printout. A derived window
 * writes the query itself and passes Show a list statement, a print statement and one parameter
 * list, which PrintShown uses later. The leave-type helpers share one ordering, so slot n means
 * the same type in the columns, the header and the report variables. The constructor only creates
 * the condition controls; PlaceFrame has to run afterwards to lay them out.
 */
#include "attendance/WorkReportWindow.h"

#include "attendance/ShiftCodes.h"
#include "core/Database.h"
#include "core/Globals.h"
#include "core/Rights.h"
#include "reports/ACRptEngine.h"
#include "records/ReportControls.h"
#include "shell/WindowRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

QStringList LeaveSlotNames()
{
    QStringList names;
    // Position, not ID, makes the slot: IDs 2, 5 and 9 fill slots 1, 2 and 3. A recordset that did
    // not open gives an empty list.
    for (Recordset rs = ExecuteSql(QStringLiteral("select ID,cRegleaveType from RegleaveType order by ID"));
         rs.IsOpen() && !rs.Eof() && names.size() < kMaxLeaveTypes; rs.MoveNext())
        names << rs.Text(1);
    return names;
}

QString LeaveColumns(int count)
{
    QString columns;
    // Each piece starts with a comma, so the result can follow a query's fixed columns directly,
    // and a count of 0 adds nothing.
    for (int n = 1; n <= qMin(count, kMaxLeaveTypes); ++n)
        columns += QStringLiteral(",W.fRegType%1").arg(n);
    return columns;
}

QString LeaveHeader(const QStringList &names)
{
    QString header;
    for (const QString &name : names)
        header += QStringLiteral("|^") + name;
    return header;
}

QList<ReportVariable> LeaveNameVariables(const QStringList &names)
{
    QList<ReportVariable> variables;
    // value() gives an empty string past the end of the list, so a short list still yields the
    // full set of variables.
    for (int n = 1; n <= kMaxLeaveTypes; ++n)
        variables.append({QStringLiteral("RegLeaveName%1").arg(n), names.value(n - 1)});
    return variables;
}

WorkReportWindow::WorkReportWindow(const QString &section, int functionId, QWidget *parent)
    : ListWindow(section, functionId, parent)
{
    SetCountKey(QStringLiteral("Tip2"));
    // A year of day rows for every employee: the first screen does not wait for the count.
    SetCountAfterFirstScreen(true);
    ACRptEngine1 = new ACRptEngine(this);
    ACRptEngine1->setObjectName(QStringLiteral("ACRptEngine1"));
    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    cmbDepart = AddDepartBox(Frame1, Text(QStringLiteral("All")));
    txtEmpId = AddEmployeeBox(Frame1, QStringLiteral("vEmp_id"));
    CmdBrowse = AddBrowseButton(Frame1, QStringLiteral("CmdBrowse"));
    chkWork = new QCheckBox(Text(QStringLiteral("Work")), Frame1);
    chkWork->setObjectName(QStringLiteral("chkWork"));
    frameMoreCon = new QGroupBox(Text(QStringLiteral("Tip1")), Frame1);
    frameMoreCon->setObjectName(QStringLiteral("frameMoreCon"));
    frameMoreCon->setEnabled(false);
    auto *boxes = new QHBoxLayout(frameMoreCon);
    // A key's position is also the index by which MoreCondition picks a column, so this order and
    // the column lists passed there must change together.
    const char *keys[] = {"Late", "Leave", "OverTime", "Absent"};
    for (int i = 0; i < 4; ++i) {
        chkMoreCon[i] = new QCheckBox(Text(QLatin1String(keys[i])), frameMoreCon);
        chkMoreCon[i]->setObjectName(QStringLiteral("chkMoreCon_%1").arg(i));
        boxes->addWidget(chkMoreCon[i]);
        // Every tick shows the new selection at once.
        connect(chkMoreCon[i], &QCheckBox::clicked, this, [this] { RunCommand(QStringLiteral("cmdFind")); });
    }
    // clicked comes from the user's action, not from setChecked, so code that sets the box must
    // enable the group and run the query itself.
    connect(chkWork, &QCheckBox::clicked, this, [this] {
        frameMoreCon->setEnabled(chkWork->isChecked());
        RunCommand(QStringLiteral("cmdFind"));
    });
    connect(CmdBrowse, &QPushButton::clicked, this, [this] { BrowseInto(txtEmpId, QStringLiteral("frmRegleaveInfo"), this); });
    Grid()->SetEditableCols({});
}

QLabel *WorkReportWindow::AddCaption(const QString &name, const QString &key)
{
    auto *label = new QLabel(Text(key), Frame1);
    label->setObjectName(name);
    return label;
}

void WorkReportWindow::PlaceFrame(const QList<QWidget *> &first)
{
    auto *top = new QHBoxLayout;
    for (QWidget *w : first)
        top->addWidget(w);
    top->addWidget(AddCaption(QStringLiteral("Label3"), QStringLiteral("Depart")));
    top->addWidget(cmbDepart);
    top->addStretch(1);
    auto *people = new QHBoxLayout;
    people->addWidget(AddCaption(QStringLiteral("Label4"), Section() == QLatin1String("frmWorkReport") ? QStringLiteral("Employee")
                                                                                                       : QStringLiteral("Emplyee")));
    people->addWidget(txtEmpId);
    people->addWidget(CmdBrowse);
    people->addStretch(1);
    auto *more = new QHBoxLayout;
    more->addWidget(chkWork);
    more->addWidget(frameMoreCon);
    more->addStretch(1);
    // Taken after the four boxes are in, so the hint covers them all and the group cannot be
    // squeezed narrower.
    frameMoreCon->setMinimumWidth(frameMoreCon->sizeHint().width());
    auto *rows = new QVBoxLayout(Frame1);
    rows->addLayout(top);
    rows->addLayout(people);
    rows->addLayout(more);
    if (auto *box = qobject_cast<QVBoxLayout *>(layout()))
        box->insertWidget(1, Frame1);
}

QString WorkReportWindow::MoreCondition(const QStringList &columns) const
{
    // Boxes 0 and 2 ticked over columns A, B, C, D give " and cast(W.A as float)>0 and cast(W.C as
    // float)>0". The list needs four entries, because a missing one would leave a bare "W.".
    QString sql;
    if (!chkWork->isChecked())
        return sql;
    // The counters are stored as text: they count as numbers.
    for (int i = 0; i < 4; ++i)
        if (chkMoreCon[i]->isChecked())
            sql += QStringLiteral(" and cast(W.%1 as float)>0").arg(columns.value(i));
    return sql;
}

QString WorkReportWindow::PersonCondition(QVariantList *params) const
{
    // The leading :: reaches the free function; without it the lookup would stop at this member.
    // The query must use E as the alias of the employee table.
    return ::PersonCondition(cmbDepart, txtEmpId, QStringLiteral("E.vEmp_id"), QStringLiteral("E.vDepart"), params);
}

void WorkReportWindow::Show(const QString &sql, const QString &printSql, const QVariantList &params)
{
    // One parameter list serves both statements, so they must take the same values in the same
    // order.
    m_sql = sql;
    m_printSql = printSql;
    m_params = params;
    gListSql = sql;
    LoadDataWith(params);
}

void WorkReportWindow::ShowNothing()
{
    // The empty m_printSql makes PrintShown return early, even while IsQueried is true.
    m_sql.clear();
    m_printSql.clear();
    m_params.clear();
    Grid()->ClearRows();
    FormatGrid();
    ShowCount(0);
}

void WorkReportWindow::OpenWorkData()
{
    // The right checked is that of function 34, whatever function id this window was built with.
    if (!HasRight(gUserRights, 34, RightKind::Open)) {
        ShowNoRight(RightKind::Open, QStringLiteral("34"));
        return;
    }
    if (QWidget *run = CreateRegisteredWindow(QStringLiteral("frmWorkData")))
        RunWindowModally(run, this);
}

void WorkReportWindow::PrintShown(const QString &dataSet)
{
    if (!IsQueried || m_printSql.isEmpty())
        return;
    // The leave names are read again here, so the printout carries the names as they stand at
    // printing time.
    PrintRecordList(this, ACRptEngine1, dataSet, m_printSql, m_params, QString(), LeaveNameVariables(LeaveSlotNames()));
}

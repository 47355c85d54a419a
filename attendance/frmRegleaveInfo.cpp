/*
 * Edits one leave entry and stores it either as new or as a change. The constructor copies
 * gRegleaveMode into m_mode, and that copy decides whether the employee is locked and which save
 * path runs. SaveDB checks the input, builds the two times and the type id, and passes them to
 * SaveNew or SaveChange. SaveNew writes one entry for the main employee and one for each further
 * ticked employee, each under its own number.
 */
#include "attendance/frmRegleaveInfo.h"

#include "attendance/DocumentNumbers.h"
#include "core/Database.h"
#include "core/ErrorReport.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "core/TextRules.h"
#include "core/WorkstationClock.h"
#include "platform/Ui.h"
#include "shell/ColumnLimit.h"
#include "shell/CoolGrid.h"
#include "shell/CoolGridLists.h"
#include "shell/TimeTextBox.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

// Set by the caller before the window is built and cleared after a successful save; changing it
// does not affect an open window.
QString gRegleaveMode;

namespace {
// Stands between id and name in the type cell. frmRegleave.cpp writes the same text when it opens
// an entry, so both places have to agree.
const QString kSeparator = QStringLiteral("  --  ");
const QString kLeave = QStringLiteral("prcRegleaveInfoId");

// A text that is not HH:mm gives an invalid time, which QDateTime replaces with midnight when the
// date is valid, so the caller has to check IsValid first. Seconds are zero.
QDateTime Moment(const QDateEdit *date, const TimeTextBox *time)
{
    return QDateTime(date->date(), QTime::fromString(time->Text(), QStringLiteral("HH:mm")));
}
} // namespace

frmRegleaveInfo::frmRegleaveInfo(QWidget *parent)
    : EntryEditor(QStringLiteral("frmRegleaveInfo"), QStringLiteral("EmpSeleFirst"), parent), m_mode(gRegleaveMode)
{
    txtBeginTime = new TimeTextBox(this);
    txtBeginTime->setObjectName(QStringLiteral("txtBeginTime"));
    txtEndTime = new TimeTextBox(this);
    txtEndTime->setObjectName(QStringLiteral("txtEndTime"));
    // With equal dates these equal times are refused on saving, so the user has to enter a real
    // period.
    txtBeginTime->SetText(QStringLiteral("00:01"));
    txtEndTime->SetText(QStringLiteral("00:01"));

    // The leave type: one cell whose drop-down offers every type in ID order.
    txtTypeId = new CoolGrid(this);
    txtTypeId->setObjectName(QStringLiteral("txtTypeId"));
    txtTypeId->SetCols(2);
    txtTypeId->SetRows(2);
    txtTypeId->SetColBoolean(1, false);
    txtTypeId->SetEditableCols({1});
    txtTypeId->SetColWidth(1, 3000);
    txtTypeId->setColumnHidden(0, true);
    txtTypeId->horizontalHeader()->hide();
    txtTypeId->setFixedHeight(CoolGrid::TwipsToPixels(300) + 4);
    txtTypeId->setFixedWidth(CoolGrid::TwipsToPixels(3000) + 4);
    txtTypeId->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txtTypeId->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QString types;
    // Builds entries such as "3  --  Sick|". With no types on record the list stays empty, and
    // SaveDB refuses an entry without a type.
    for (Recordset rs = ExecuteSql(QStringLiteral("select ID,cRegleaveType from RegleaveType order by ID")); rs.IsOpen() && !rs.Eof();
         rs.MoveNext())
        types += rs.Text(0) + kSeparator + rs.Text(1) + QLatin1Char('|');
    SetColComboList(txtTypeId, 1, types);
    LimitToColumn(txtCause, QStringLiteral("Regleave"), QStringLiteral("leave_cause"));

    auto *dates = new QWidget(this);
    auto *row = new QHBoxLayout(dates);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(txtBeginDate);
    row->addWidget(txtBeginTime);
    row->addWidget(AddLabel(QStringLiteral("lblTo"), QStringLiteral("To")));
    row->addWidget(txtEndDate);
    row->addWidget(txtEndTime);
    row->addStretch(1);
    auto *typeRow = new QWidget(this);
    auto *typeLayout = new QHBoxLayout(typeRow);
    typeLayout->setContentsMargins(0, 0, 0, 0);
    typeLayout->addWidget(txtTypeId);
    typeLayout->addStretch(1);
    QLabel *Label7 = AddLabel(QStringLiteral("Label7"), QStringLiteral("RegLeaveType"));
    LayOut(dates, {{Label7, typeRow}});

    // A change keeps the entry's employee: neither he nor further employees can be chosen.
    if (m_mode == QLatin1String("edit")) {
        // SaveChange looks the entry up by number and employee, so a changed employee would miss
        // it.
        Frame->setEnabled(false);
        txtEmpId->setEnabled(false);
        CmdBrowse->setEnabled(false);
    }
    LoadCaption(QStringLiteral("RegLeaveNO"), QStringLiteral("RegLeaveDate"), QStringLiteral("RegLeaveCause"),
                QStringLiteral("SameEmp"), QStringLiteral("AdvanceSele"));
}

QString frmRegleaveInfo::TypeText() const
{
    // A choice still open in the cell's editor may not be in the grid yet, so it is committed
    // before reading.
    CommitGridEdit(txtTypeId);
    return txtTypeId->TextMatrix(1, 1);
}

void frmRegleaveInfo::SetTypeText(const QString &entry) { txtTypeId->SetTextMatrix(1, 1, entry); }

bool frmRegleaveInfo::SaveDB()
{
    if (txtEmpId->text().trimmed().isEmpty())
        return Refuse(QStringLiteral("EmpSeleFirst"));
    if (!MainEmployeeKnown())
        return Refuse(QStringLiteral("TipErr1"));
    if (!txtBeginTime->IsValid() || !txtEndTime->IsValid())
        return Refuse(QStringLiteral("ValidTimeNeed"));
    const QString type = TypeText().trimmed();
    if (type.isEmpty())
        return Refuse(QStringLiteral("RegleaveTypeNeed"));
    const QDateTime begin = Moment(txtBeginDate, txtBeginTime);
    const QDateTime end = Moment(txtEndDate, txtEndTime);
    // The end must be later: 08:00 to 08:00 on one day is refused, 08:00 to 08:01 passes.
    if (begin >= end)
        return Refuse(QStringLiteral("ValidTimeNeed"));
    if (!FitsItsColumn(txtCause))
        return false;
    // The id is what stands before the separator, whatever its number of digits.
    const int typeId = type.section(kSeparator, 0, 0).trimmed().toInt();
    const QString cause = txtCause->toPlainText().trimmed();
    const bool saved = m_mode == QLatin1String("new") ? SaveNew(begin, end, typeId, cause) : SaveChange(begin, end, typeId, cause);
    if (saved)
        gRegleaveMode.clear();
    return saved;
}

bool frmRegleaveInfo::SaveChange(const QDateTime &begin, const QDateTime &end, int typeId, const QString &cause)
{
    // Separates three cases: a failed query returns false, a missing entry is refused, and a found
    // one is updated. Number and employee form the key and are not changed.
    Recordset rs = ExecuteSql(QStringLiteral("select cId from Regleave where cId=? and emp_id=?"), {txtId->text(), txtEmpId->text()});
    if (!rs.IsOpen())
        return false;
    // Deleted meanwhile: saying so beats closing as if it had been saved.
    if (rs.Eof())
        return Refuse(QStringLiteral("EntryGone"));
    QString failure;
    if (!ExecuteBatch({{QStringLiteral("update Regleave set begin_time=?,end_time=?,type_id=?,leave_cause=? where cId=? and emp_id=?"),
                        {begin, end, typeId, cause, txtId->text(), txtEmpId->text()}}},
                      &failure)) {
        ShowErrorMessage(windowTitle(), QStringLiteral("SaveDB"), failure);
        return false;
    }
    return true;
}

bool frmRegleaveInfo::SaveNew(const QDateTime &begin, const QDateTime &end, int typeId, const QString &cause)
{
    const QString empId = txtEmpId->text().trimmed();
    // An entry of the main employee with the same begin time counts as a duplicate; another begin
    // time passes.
    Recordset same = ExecuteSql(QStringLiteral("select cId from Regleave where emp_id=? and begin_time=?"), {empId, begin});
    if (!same.IsOpen())
        return false;
    if (!same.Eof())
        return Refuse(QStringLiteral("TipErr2"));

    // The window's number was not reserved: when another workstation stored it meanwhile, the
    // entry takes the next free one rather than overwrite it.
    DocumentNumbers numbers(kLeave, WorkstationToday());
    QString mainId = txtId->text().trimmed();
    Recordset taken = ExecuteSql(QStringLiteral("select cId from Regleave where cId=?"), {mainId});
    if (!taken.IsOpen())
        return false;
    const bool mainTaken = mainId.isEmpty() || !taken.Eof();
    // Reports the window's number as used so that Next does not hand it to a further employee.
    if (!mainTaken)
        numbers.Taken(mainId);
    const QStringList further = TickedEmployees();
    // Three further employees need 3 numbers, or 4 when the main entry needs a new one too.
    // Checking first means that nothing is stored when the numbers run out.
    if (!numbers.Enough(int(further.size()) + (mainTaken ? 1 : 0))) {
        Ui::MsgBox(NumbersFullText(), LangText(QStringLiteral("Public"), QStringLiteral("Error")), Ui::Icon::Exclamation,
                   Ui::Buttons::Ok, this);
        return false;
    }
    if (mainTaken)
        mainId = numbers.Next();

    const QString insert = QStringLiteral("insert into Regleave(cId,emp_id,begin_time,end_time,type_id,leave_cause) values(?,?,?,?,?,?)");
    QList<SqlStatement> rows{{insert, {mainId, empId, begin, end, typeId, cause}}};
    for (const QString &id : further) {
        // m_lastNumber ends on the number of the last further employee and keeps its value when
        // none is ticked.
        m_lastNumber = numbers.Next();
        rows.append({insert, {m_lastNumber, id, begin, end, typeId, cause}});
    }
    QString failure;
    if (!ExecuteBatch(rows, &failure)) {
        ShowErrorMessage(windowTitle(), QStringLiteral("SaveDB"), failure);
        return false;
    }
    // Set after the batch has succeeded, as the stored number may differ from the one first
    // displayed.
    txtId->setText(mainId);
    return true;
}

/*
 * Lists the attendees of the statistics window's meeting and writes a hand mark, or its removal,
 * for the ticked ones. The constructor builds the controls, picks the title from SignMode and
 * loads the list; the two toolbar actions for marking and clearing both end in Mark. That method
 * checks the input, gathers one update per ticked row and closes the dialog as accepted once the
 * batch is stored. The meeting number is asked from the statistics window whenever it is needed,
 * so that window must outlive the dialog.
 */
#include "meeting/frmEmpSelext.h"

#include "core/Database.h"
#include "core/ErrorReport.h"
#include "core/LangText.h"
#include "core/Rights.h"
#include "meeting/MeetingText.h"
#include "meeting/frmMeetingStatistics.h"
#include "shell/CoolGrid.h"
#include "shell/NamedAction.h"
#include "shell/TimeTextBox.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
const QString kEmpSelextSection = QStringLiteral("frmEmpSelext");
QString EmpSelextText(const char *key) { return LangText(kEmpSelextSection, QLatin1String(key)); }
} // namespace

frmEmpSelext::frmEmpSelext(frmMeetingStatistics *statistics, const QString &signMode, QWidget *parent)
    : QDialog(parent ? parent : statistics), SignMode(signMode), m_statistics(statistics)
{
    setObjectName(kEmpSelextSection);
    ToolBarFrm = new QToolBar(this);
    ToolBarFrm->setObjectName(QStringLiteral("ToolBarFrm"));
    ToolBarFrm->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    Text1 = new QLineEdit(EmpSelextText("Time"), this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setReadOnly(true);
    Text1->setFrame(false);
    dtpDate = new QDateEdit(QDate::currentDate(), this);
    dtpDate->setObjectName(QStringLiteral("dtpDate"));
    dtpDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    dtpDate->setCalendarPopup(true);
    dtpTime = new TimeTextBox(this);
    dtpTime->setObjectName(QStringLiteral("dtpTime"));
    dtpTime->SetText(QStringLiteral("08:00"));
    Grid = new CoolGrid(this);
    Grid->setObjectName(QStringLiteral("CoolGrid"));
    auto *when = new QHBoxLayout;
    when->addWidget(Text1);
    when->addWidget(dtpDate);
    when->addWidget(dtpTime);
    when->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBarFrm);
    layout->addLayout(when);
    layout->addWidget(Grid, 1);
    const std::pair<const char *, const char *> buttons[] = {
        {"cmdAdd", "Add"}, {"cmdDel", "Dele"}, {"cmdSeleAll", "SeleAll"}, {"cmdDeleAll", "DeleAll"}, {"cmdClose", "Close"}};
    for (const auto &[key, caption] : buttons) {
        QAction *action = AddNamedAction(ToolBarFrm, QLatin1String(key), EmpSelextText(caption));
        const QString k = QLatin1String(key);
        // The key is copied into a QString for the lambda, since C++17 does not allow a structured
        // binding to be captured.
        connect(action, &QAction::triggered, this, [this, k] {
            if (k == QLatin1String("cmdAdd"))
                cmdAdd_Click();
            else if (k == QLatin1String("cmdDel"))
                cmdDel_Click();
            else if (k == QLatin1String("cmdSeleAll"))
                Grid->TickAll(true);
            else if (k == QLatin1String("cmdDeleAll"))
                Grid->TickAll(false);
            else
                reject();
        });
    }
    // A mode other than the two known ones gets the general title; Mark writes nothing in that
    // case.
    setWindowTitle(SignMode == QLatin1String("Sign")       ? EmpSelextText("Caption1")
                   : SignMode == QLatin1String("Regleave") ? EmpSelextText("Captiong2")
                                                           : EmpSelextText("Caption"));
    LoadData();
    resize(760, 460);
}

QString frmEmpSelext::MeetingNo() const { return m_statistics ? m_statistics->MeetingNo : QString(); }

void frmEmpSelext::FormatGrid()
{
    // Column 1 is the tick box, 2 the employee id that Mark reads back, then name, department and
    // seat. The widths are indexed by column, so their entry 0 is a filler.
    Grid->SetCols(6);
    Grid->SetFormatString(EmpSelextText("FormatString"));
    Grid->SetRowHeightMin(300);
    Grid->SetColBoolean(1, true);
    Grid->SetEditableCols({1});
    const int widths[] = {0, 500, 1500, 1500, 1500, 3000};
    for (int c = 1; c < 6; ++c)
        Grid->SetColWidth(c, widths[c]);
}

void frmEmpSelext::LoadData()
{
    // The filter brings both its condition and its values. The meeting number goes first in the
    // parameters because its placeholder stands before the filter's. The empty first field of the
    // select fills the tick column.
    const SqlFilter departs = DepartCondition(QStringLiteral("E.vDepart"));
    Recordset rs = ExecuteSql(QStringLiteral("select '',E.vEmp_id,E.vEmp_name,E.vDepart,M.vSeatNO from MeetingSign M,Employee E "
                                             "where E.vEmp_id=M.vEmpId and M.vMeetingNO=?")
                                  + departs.sql + QStringLiteral(" order by ") + Dialect::ByCharacters(QStringLiteral("E.vEmp_id")),
                              QVariantList{MeetingNo()} + departs.params);
    // Cleared before the result is checked, so that a failed query shows an empty list and not the
    // rows of an earlier load.
    Grid->ClearRows();
    if (rs.IsOpen())
        Grid->LoadRecordset(rs);
    FormatGrid();
}

void frmEmpSelext::Mark(bool clear)
{
    // The time box holds hours and minutes here, so 08:00 on 5 March 2024 becomes "2024-03-05
    // 08:00:00", the form in which the recount compares times.
    const QString when = dtpDate->date().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') + dtpTime->Text() + QStringLiteral(":00");
    // Clearing a mark stores no time, so the day and time fields are not checked for it.
    if (!clear && (!dtpDate->date().isValid() || !dtpTime->IsValid())) {
        MeetingWarn(this, kEmpSelextSection, "ValidTimeNeed");
        return;
    }
    if (Grid->Rows() <= Grid->FixedRows())
        return;
    // 1 and 2 are the sign ways that the classification reads as signed in and on leave.
    const int way = SignMode == QLatin1String("Sign") ? 1 : SignMode == QLatin1String("Regleave") ? 2 : 0;
    const QVector<int> ticked = Grid->TickedRows();
    if (ticked.isEmpty()) {
        MeetingWarn(this, kEmpSelextSection, "ErrTip1");
        return;
    }
    // Without a known mode there is no mark to write: the dialog closes as accepted and the
    // database is untouched.
    if (way == 0) {
        accept();
        return;
    }
    // Listed rows are the operator's departments only, and each mark names this meeting.
    QList<SqlStatement> batch;
    for (int row : ticked) {
        const QString empId = Grid->TextMatrix(row, 2).trimmed();
        // Clearing returns the attendee to way 0 without a time, which the next recount classes as
        // absent.
        if (clear)
            batch.append({QStringLiteral("update MeetingSign set vSignWay=0,vSignTime=null where vEmpId=? and vMeetingNO=?"), {empId, MeetingNo()}});
        else
            batch.append({QStringLiteral("update MeetingSign set vSignWay=?,vSignTime=? where vEmpId=? and vMeetingNO=?"),
                          {way, when, empId, MeetingNo()}});
    }
    QString failure;
    // When the batch fails the dialog stays open with its ticks, so the operator can try again.
    if (!ExecuteBatch(batch, &failure)) {
        ShowErrorMessage(windowTitle(), clear ? QStringLiteral("cmdDel_Click") : QStringLiteral("cmdAdd_Click"), failure);
        return;
    }
    // Only MeetingSign has changed at this point; the counters in MeetingAnalysis follow with the
    // next RecountMeetings.
    accept();
}

void frmEmpSelext::cmdAdd_Click() { Mark(false); }
void frmEmpSelext::cmdDel_Click() { Mark(true); }

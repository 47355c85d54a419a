/*
 * Shows, prints and exports lift records for a chosen time range, with one class serving both the
 * card report and the alarm report. The Kind passed to the constructor decides on the filter
 * fields, the grid columns and the query. cmdFind_Click turns the fields into m_sql and m_params,
 * and LoadData and cmdPrint_Click then work from that stored pair, so both do nothing until a
 * search has succeeded. Values are bound by position, which means query text and parameters must
 * grow in the same order.
 */
#include "lift/LiftReports.h"

#include "core/Database.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "core/Rights.h"
#include "shell/frmQFind.h"
#include "reports/ACRptEngine.h"
#include "platform/NamedControl.h"
#include "shell/ColumnLimit.h"
#include "platform/Ui.h"
#include "shell/RecordListPrint.h"
#include "shell/TimeTextBox.h"
#include "shell/VisibleLists.h"
#include "shell/WindowRegistry.h"
#include "shell/frmMessage.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const LiftRecordReport::Kind kCards{"frmLiftReportDetail", 70, "LiftRecords", "LiftRecords", true};
// The alarm report's data set and template have names of their own.
const LiftRecordReport::Kind kAlarms{"frmLiftBJReportDetail", 71, "LiftBJReords", "LiftBJReport", false};
} // namespace

// Builds the command buttons and the filter row. The department and employee fields are made only
// for a kind with holders, so code that touches them has to check the kind or the pointer first.
LiftRecordReport::LiftRecordReport(const Kind &kind, QWidget *parent)
    : ListWindow(QString::fromLatin1(kind.section), kind.functionId, parent), m_kind(kind)
{
    Grid()->setObjectName(QStringLiteral("CoolGrid1"));
    ACRptEngine1 = new ACRptEngine(this);
    ACRptEngine1->setObjectName(QStringLiteral("ACRptEngine1"));
    // Record tables reach millions of rows: the first screen does not wait for their count.
    SetCountAfterFirstScreen(true);
    if (!kind.holders) {
        SetCountKey(QStringLiteral("Tip2"));
        SetCountOpener(QStringLiteral(":["));
    }
    AddCommand(QStringLiteral("cmdFind"), QStringLiteral("Find"), 0, [this] { cmdFind_Click(); });
    AddCommand(QStringLiteral("cmdPrint"), QStringLiteral("Print"), RightKind::Print, [this] { cmdPrint_Click(); });
    AddCommand(QStringLiteral("cmdExport"), QStringLiteral("Export"), RightKind::Export, [this] { cmdExport_Click(); });
    AddCommand(QStringLiteral("cmdClose"), QStringLiteral("Close"), 0, [this] { CloseWindow(); });

    Frame1 = NamedControl<QFrame>("Frame1", this);
    // Read once, so both dates come from the same day even around midnight. Opened on the 17th,
    // the window offers the 1st at 00:00 to the 17th at 23:59.
    const QDate today = QDate::currentDate();
    txtBeginDate = NamedControl<QDateEdit>("txtBeginDate", Frame1);
    txtBeginDate->setDate(QDate(today.year(), today.month(), 1));
    txtEndDate = NamedControl<QDateEdit>("txtEndDate", Frame1);
    txtEndDate->setDate(today);
    for (QDateEdit *d : {txtBeginDate, txtEndDate}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
    }
    beginTime = NamedControl<TimeTextBox>("beginTime", Frame1);
    beginTime->SetText(QStringLiteral("00:00"));
    endTime = NamedControl<TimeTextBox>("endTime", Frame1);
    endTime->SetText(QStringLiteral("23:59"));
    auto *row = new QHBoxLayout(Frame1);
    row->addWidget(new QLabel(Text(QStringLiteral("Begin")), Frame1));
    row->addWidget(txtBeginDate);
    row->addWidget(beginTime);
    row->addWidget(new QLabel(Text(QStringLiteral("End")), Frame1));
    row->addWidget(txtEndDate);
    row->addWidget(endTime);
    if (kind.holders) {
        Label3 = NamedControl<QLabel>("Label3", Frame1);
        Label3->setText(Text(QStringLiteral("Depart")));
        cmbDepart = NamedControl<QComboBox>("cmbDepart", Frame1);
        cmbDepart->setMinimumWidth(CoolGrid::TwipsToPixels(1800));
        FillDepartBox(cmbDepart, Text(QStringLiteral("All")));
        Label4 = NamedControl<QLabel>("Label4", Frame1);
        Label4->setText(Text(QStringLiteral("Employee")));
        txtEmpId = NamedControl<QLineEdit>("txtEmpId", Frame1);
        // Wide enough for ten digits in the current font, plus 12 pixels for the frame and
        // margins.
        txtEmpId->setMinimumWidth(txtEmpId->fontMetrics().horizontalAdvance(QStringLiteral("0000000000")) + 12);
        LimitToColumn(txtEmpId, QStringLiteral("Employee"), QStringLiteral("vEmp_id"));
        CmdBrowse = NamedControl<QPushButton>("CmdBrowse", Frame1);
        CmdBrowse->setText(QStringLiteral("..."));
        // The list type is spelled out because the pointers are of different classes, and a bare
        // brace list could not settle on one type.
        for (QWidget *w : std::initializer_list<QWidget *>{Label3, cmbDepart, Label4, txtEmpId, CmdBrowse})
            row->addWidget(w);
        connect(CmdBrowse, &QPushButton::clicked, this, &LiftRecordReport::CmdBrowse_Click);
    }
    row->addStretch(1);
    // Index 1 puts the filter row below the first item of the window's layout; with a layout of
    // another class the row would not be inserted.
    if (auto *box = qobject_cast<QVBoxLayout *>(layout()))
        box->insertWidget(1, Frame1);
    FormatGrid();
    setWindowTitle(Text(QStringLiteral("Caption")));
}

// Column 0 leads and the rest follow the select lists of cmdFind_Click: eight fields for cards
// make 9 columns, six for alarms make 7. A field added there needs a new count, width and heading
// here.
void LiftRecordReport::FormatGrid()
{
    CoolGrid *grid = Grid();
    static const int cardWidths[] = {300, 1500, 1500, 1500, 1500, 2000, 2000, 1500, 3000};
    static const int alarmWidths[] = {300, 2000, 2000, 1500, 2000, 1000, 4000};
    const int cols = m_kind.holders ? 9 : 7;
    grid->SetCols(cols);
    grid->SetFormatString(Text(QStringLiteral("FormatString")));
    for (int c = 0; c < cols; ++c)
        grid->SetColWidth(c, m_kind.holders ? cardWidths[c] : alarmWidths[c]);
    grid->SetEditableCols({});
    grid->SetColBoolean(1, false);
}

void LiftRecordReport::cmdFind_Click()
{
    // Emptied before the checks, so after a refused time LoadData and printing find no query
    // instead of running the previous one.
    m_sql.clear();
    if (!beginTime->IsValid() || !endTime->IsValid()) {
        Ui::MsgBox(Text(QStringLiteral("ValidTimeNeed")), LangText(QStringLiteral("Public"), QStringLiteral("Error")),
                   Ui::Icon::Exclamation, Ui::Buttons::Ok, this);
        return;
    }
    // Both bounds inclusive; the end minute is taken whole (23:59 reaches 23:59:59).
    const QDateTime begin(txtBeginDate->date(), QTime::fromString(beginTime->Text(), QStringLiteral("HH:mm")));
    const QDateTime end(txtEndDate->date(), QTime::fromString(endTime->Text(), QStringLiteral("HH:mm")).addSecs(59));
    // The first two placeholders are the time bounds; what is added below must come in the order
    // of its question marks.
    QVariantList params{begin, end};
    QString sql;
    if (m_kind.holders) {
        // gCardShowType only picks the number shown. The join to the holder goes through vCardNoH
        // in either case.
        const QString card = gCardShowType == 2 ? QStringLiteral("E.vCardNoD") : QStringLiteral("E.vCardNo");
        // These are inner joins: a record whose card has no employee, or whose serial number has
        // no controller row, does not appear.
        sql = QStringLiteral("select E.vEmp_id,") + card + QStringLiteral(" as vCardNo,E.vEmp_name as vemp_name,E.vDepart,")
              + Dialect::DateTimeText(QStringLiteral("M.dTime"))
              + QStringLiteral(" as dTime,M.vMacSn,MI.cMacId,M.mDescription from MJ_LiftRecords as M,Employee as E,MJ_MacInfo as MI "
                               "where M.vCardNo=E.vCardNoH and M.vMacSn=MI.cMacSn and M.dTime>=? and M.dTime<=?");
        // An operator limited to departments sees only those, "All" chosen or not.
        const SqlFilter limit = DepartCondition(QStringLiteral("E.vDepart"));
        // Appended as it stands, so the condition has to bring its own leading "and" or be empty;
        // its values follow at the same point.
        sql += limit.sql;
        params += limit.params;
        // A typed employee number wins over the chosen department, which is then ignored, while
        // the operator's own department limit above still applies. Index 0 of the box is "All" and
        // adds no condition.
        if (!txtEmpId->text().trimmed().isEmpty()) {
            sql += QStringLiteral(" and E.vEmp_id=?");
            params << txtEmpId->text().trimmed();
        } else if (cmbDepart->currentIndex() > 0) {
            sql += QStringLiteral(" and E.vDepart=?");
            params << cmbDepart->currentText().trimmed();
        }
        sql += QStringLiteral(" order by ") + Dialect::ByCharacters(QStringLiteral("E.vEmp_id")) + QStringLiteral(",M.dTime");
    } else {
        // Alarms take the card number from the record itself and don't join Employee, so an alarm
        // from a card without a holder is listed too.
        const QString card = gCardShowType == 2 ? QStringLiteral("M.vCardNoD") : QStringLiteral("M.vCardNo");
        sql = QStringLiteral("select MI.cMacId,M.vMacSn,") + card + QStringLiteral(" as vCardNo,")
              + Dialect::DateTimeText(QStringLiteral("M.dTime"))
              + QStringLiteral(" as dTime,M.iFlag,M.mDescription from MJ_LiftBJRecords as M,MJ_MacInfo as MI "
                               "where M.vMacSn=MI.cMacSn and M.dTime>=? and M.dTime<=? order by MI.cMacId,M.dTime");
    }
    // Text and values are stored together and only once complete, since loading and printing use
    // them as a pair.
    m_sql = sql;
    m_params = params;
    LoadData();
}

void LiftRecordReport::LoadData()
{
    if (m_sql.isEmpty())
        return;
    frmMessage::ShowWait(Text(QLatin1String(m_kind.holders ? "Reading" : "Tip1")));
    // LoadDataWith is handed only the values, so the query text has to be in gListSql before the
    // call.
    gListSql = m_sql;
    LoadDataWith(m_params);
    frmMessage::CloseWait();
}

// Prints the result of the last search: fields changed since then have no effect until Find is
// pressed again.
void LiftRecordReport::cmdPrint_Click()
{
    if (!m_sql.isEmpty())
        PrintRecordList(this, ACRptEngine1, QString::fromLatin1(m_kind.dataSet), m_sql, m_params, QString::fromLatin1(m_kind.templ));
}

void LiftRecordReport::cmdExport_Click() { RunExportWindow(this, QString::fromLatin1(m_kind.section)); }

// An empty answer from the search window leaves the field as it was. A chosen number is only
// filled in, and the list changes with the next Find.
void LiftRecordReport::CmdBrowse_Click()
{
    const QString chosen = QuickFind(QStringLiteral("frmRegleaveInfo"), this);
    if (!chosen.isEmpty() && txtEmpId)
        txtEmpId->setText(chosen);
}

// The two windows differ only in the Kind they hand over; a change in LiftRecordReport reaches
// both.
frmLiftReportDetail::frmLiftReportDetail(QWidget *parent) : LiftRecordReport(kCards, parent) {}
frmLiftBJReportDetail::frmLiftBJReportDetail(QWidget *parent) : LiftRecordReport(kAlarms, parent) {}

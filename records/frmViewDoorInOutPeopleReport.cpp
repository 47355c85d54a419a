/*
 * Lists door passages within a span of dates and times and shows how many different cards went in
 * and out. A change in either tick list runs the same command as the Find button:
 * cmdWorkData_Click calls BuildPersonDistribute for the span, counts the cards in
 * DoorInOutPersonDistribute and has QueryPeopleList select the rows to show. The finished query
 * stays in m_sql and m_params, from which LoadData fills the grid and cmdPrint_Click prints.
 * m_building and m_queryAsked keep a second query from starting inside a running build.
 */
#include "records/frmViewDoorInOutPeopleReport.h"

#include "core/Database.h"
#include "core/ErrorReport.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "core/Rights.h"
#include "core/RuntimeError.h"
#include "reports/ACRptEngine.h"
#include "platform/SplitPanel.h"
#include "platform/Ui.h"
#include "shell/RecordListPrint.h"
#include "records/PersonDistribute.h"
#include "records/ReportControls.h"
#include "records/TickList.h"
#include "shell/OpeningSize.h"
#include "shell/StatusPanels.h"
#include "shell/VisibleLists.h"
#include "shell/WindowRegistry.h"

#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <climits>

namespace {
constexpr int kViewDoorInOutPeopleReportFunction = 72;

// The mask lets digits be left out, so a box may hold an incomplete time; whoever reads it has to
// test the parsed QTime before using it.
QLineEdit *TimeBox(const QString &name, const QString &text, QWidget *parent)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setInputMask(QStringLiteral("00:00;_"));
    box->setText(text);
    return box;
}
} // namespace

frmViewDoorInOutPeopleReport::frmViewDoorInOutPeopleReport(QWidget *parent)
    : ListWindow(QStringLiteral("frmViewDoorInOutPeopleReport"), kViewDoorInOutPeopleReportFunction, parent)
{
    ACRptEngine1 = new ACRptEngine(this);
    ACRptEngine1->setObjectName(QStringLiteral("ACRptEngine1"));
    AddCommand(QStringLiteral("cmdWorkData"), QStringLiteral("Find"), RightKind::Open, [this] { cmdWorkData_Click(); });
    AddCommand(QStringLiteral("cmdTO"), QStringLiteral("Export"), RightKind::Export, [this] { cmdTO_Click(); });
    AddCommand(QStringLiteral("cmdPrint"), QStringLiteral("Print"), RightKind::Print, [this] { cmdPrint_Click(); });
    AddCommand(QStringLiteral("cmdClose"), QStringLiteral("Close"), 0, [this] { CloseWindow(); });

    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    txtBeginDate = new QDateEdit(QDate::currentDate(), Frame1);
    txtBeginDate->setObjectName(QStringLiteral("txtBeginDate"));
    txtEndDate = new QDateEdit(QDate::currentDate(), Frame1);
    txtEndDate->setObjectName(QStringLiteral("txtEndDate"));
    for (QDateEdit *d : {txtBeginDate, txtEndDate})
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    beginTime = TimeBox(QStringLiteral("beginTime"), QStringLiteral("00:00"), Frame1);
    endTime = TimeBox(QStringLiteral("endTime"), QStringLiteral("23:59"), Frame1);
    cmbDepart = new QComboBox(Frame1);
    cmbDepart->setObjectName(QStringLiteral("cmbDepart"));
    txtEmpId = new QLineEdit(Frame1);
    txtEmpId->setObjectName(QStringLiteral("txtEmpId"));
    txtEmpId->setMaxLength(20);
    CmdBrowse = new QPushButton(Text(QStringLiteral("Browse")), Frame1);
    CmdBrowse->setObjectName(QStringLiteral("CmdBrowse"));
    txtDoorInside = new QLineEdit(Frame1);
    txtDoorInside->setObjectName(QStringLiteral("txtDoorInside"));
    txtPersonDoorOutside = new QLineEdit(Frame1);
    txtPersonDoorOutside->setObjectName(QStringLiteral("txtPersonDoorOutside"));
    // These two only show results: cmdWorkData_Click writes the card counts into them.
    for (QLineEdit *e : {txtDoorInside, txtPersonDoorOutside})
        e->setReadOnly(true);
    listInOut = new QListWidget(Frame1);
    listInOut->setObjectName(QStringLiteral("listInOut"));
    listAllReader = new QListWidget(this);
    listAllReader->setObjectName(QStringLiteral("listAllReader"));

    auto *form = new QGridLayout(Frame1);
    // Takes the object name first and the language key second; the two are unrelated, as with
    // Label3 and Depart.
    const auto label = [this](const char *name, const char *key) {
        auto *l = new QLabel(Text(QLatin1String(key)), Frame1);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    form->addWidget(txtBeginDate, 0, 0);
    form->addWidget(beginTime, 0, 1);
    form->addWidget(txtEndDate, 0, 2);
    form->addWidget(endTime, 0, 3);
    form->addWidget(label("Label3", "Depart"), 1, 0);
    form->addWidget(cmbDepart, 1, 1);
    form->addWidget(label("Label4", "Employee"), 1, 2);
    form->addWidget(txtEmpId, 1, 3);
    form->addWidget(CmdBrowse, 1, 4);
    form->addWidget(label("Label7", "PeopleInDoorCount"), 2, 0);
    form->addWidget(txtDoorInside, 2, 1);
    form->addWidget(label("Label6", "PeopleOutDoorCount"), 2, 2);
    form->addWidget(txtPersonDoorOutside, 2, 3);
    form->addWidget(listInOut, 0, 5, 3, 1);
    // The boxes keep room for what they hold when the window is narrow.
    for (QLineEdit *box : {beginTime, endTime, txtEmpId, txtDoorInside, txtPersonDoorOutside})
        box->setMinimumWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("00000000")) + 12);

    SplitPanel1 = new SplitPanel(this);
    SplitPanel1->setObjectName(QStringLiteral("SplitPanel1"));
    SplitPanel1->setHorizontalSplit(true);
    SplitPanel1->setControl1(Grid());
    SplitPanel1->setControl2(listAllReader);
    SplitPanel1->setSplitPercent(80);
    // If the window's layout were not a QVBoxLayout, the cast would give null and neither the form
    // nor the split panel would be placed in it.
    if (auto *box = qobject_cast<QVBoxLayout *>(layout())) {
        box->insertWidget(1, Frame1);
        box->addWidget(SplitPanel1, 1);
    }
    setWindowTitle(Text(QStringLiteral("Caption")));
    FormatGrid();

    const QString all = QLatin1Char('<') + Text(QStringLiteral("All")) + QLatin1Char('>');
    FillDepartBox(cmbDepart, Text(QStringLiteral("All")));

    AddTickItem(listInOut, all);
    AddTickItem(listInOut, Text(QStringLiteral("DoorIn")), 1);
    AddTickItem(listInOut, Text(QStringLiteral("DoorOut")), 2);
    AddTickItem(listAllReader, all);
    QString doors = QStringLiteral("select D.cDoorId,D.vDoorName from MJ_DoorInfo D join MJ_MacInfo M on D.cMacId=M.cMacId");
    QVariantList params;
    // QueryPeopleList applies the same door filter, so an operator limited to certain doors finds
    // the same limit in this list and in the rows.
    if (!gUserDoors.isEmpty()) {
        doors += QStringLiteral(" where D.cDoorId") + gDoorFilter.sql;
        params = gDoorFilter.params;
    }
    for (Recordset rs = ExecuteSql(doors + QStringLiteral(" order by D.cDoorId"), params, true); rs.IsOpen() && !rs.Eof(); rs.MoveNext())
        AddDoorTickItem(listAllReader, rs.Text(0), rs.Text(1));
    FitListsToEntries({listAllReader});

    // Connected only after both lists are filled: each itemChanged runs the whole query, and
    // setting up the entries must not do so.
    connect(listInOut, &QListWidget::itemChanged, this, [this](QListWidgetItem *i) { Ticked(listInOut, i); });
    connect(listAllReader, &QListWidget::itemChanged, this, [this](QListWidgetItem *i) { Ticked(listAllReader, i); });
    connect(CmdBrowse, &QPushButton::clicked, this, &frmViewDoorInOutPeopleReport::CmdBrowse_Click);
    // Ticking "All" of both lists runs the opening query: today, 00:00 to 23:59.
    listInOut->item(0)->setCheckState(Qt::Checked);
    // The tick in listInOut has already run the query through Ticked. Blocking this list's
    // signals, which lasts until the constructor ends, keeps the second tick from running it
    // again.
    const QSignalBlocker quiet(listAllReader);
    listAllReader->item(0)->setCheckState(Qt::Checked);
}

// Column 0 is followed by seven data columns, as many as the fields selected in QueryPeopleList. A
// field added there needs a new column count, a width and a heading here.
void frmViewDoorInOutPeopleReport::FormatGrid()
{
    CoolGrid *grid = Grid();
    grid->SetCols(8);
    grid->SetFormatString(Text(QStringLiteral("FormatString")));
    grid->SetRowHeightMin(300);
    const int widths[] = {300, 1500, 1500, 1500, 2000, 2000, 2000, 1500};
    for (int c = 0; c < 8; ++c)
        grid->SetColWidth(c, widths[c]);
    grid->SetEditableCols({});
    grid->SetColBoolean(1, false);  // the first data column is text, not a tick
}

// Settles the ticks first and queries after, so the conditions are read from the list as
// KeepAllApart leaves it.
void frmViewDoorInOutPeopleReport::Ticked(QListWidget *list, QListWidgetItem *item)
{
    KeepAllApart(list, item);
    RunCommand(QStringLiteral("cmdWorkData"));
}

QString frmViewDoorInOutPeopleReport::GetInOutCondition(QVariantList *params) const
{
    // Each direction entry carries its InOutType (1 in, 2 out); its text is for the operator only.
    return TickedCondition(listInOut, QStringLiteral("DIPD.InOutType"), params);
}

QString frmViewDoorInOutPeopleReport::GetDoorCondition(QVariantList *params) const
{
    return TickedCondition(listAllReader, QStringLiteral("DIPD.vDoorId"), params);
}

void frmViewDoorInOutPeopleReport::cmdWorkData_Click()
{
    if (m_building) {
        // A build never starts inside another: the query asked meanwhile runs after it.
        m_queryAsked = true;
        return;
    }
    // Today's whole day is the fallback for the build when either time box holds no valid time.
    // QueryPeopleList tests the boxes again, reports the time and leaves the earlier list in
    // place.
    QDateTime begin(QDate::currentDate(), QTime(0, 0, 0));
    QDateTime end(QDate::currentDate(), QTime(23, 59, 59));
    const QTime b = QTime::fromString(beginTime->text(), QStringLiteral("HH:mm"));
    const QTime e = QTime::fromString(endTime->text(), QStringLiteral("HH:mm"));
    if (b.isValid() && e.isValid()) {
        begin = QDateTime(txtBeginDate->date(), b);
        end = QDateTime(txtEndDate->date(), e);
    }
    m_building = true;
    QString error;
    // m_building is true during this call alone, so a tick or click handled while it runs is noted
    // in m_queryAsked instead of starting another build.
    const bool built = BuildPersonDistribute(begin, end, &error);
    m_building = false;
    if (!built) {
        // A failed build changes neither the two counts nor the list; they still show the previous
        // query.
        ShowErrorMessage(windowTitle(), QStringLiteral("cmdWorkData_Click"), error);
    } else {
        // Counts cards, not passages: a card with three rows in one direction adds one. Only the
        // direction is tested here; the department, employee and door choices narrow the list
        // alone. A recordset that is closed or empty gives 0.
        const auto count = [](int direction) {
            Recordset rs = ExecuteSql(QStringLiteral("select count(distinct vCardNo) from DoorInOutPersonDistribute where InOutType=?"),
                                      {direction}, true);
            return rs.IsOpen() && !rs.Eof() ? rs.Value(0).toInt() : 0;
        };
        txtDoorInside->setText(QString::number(count(1)));
        txtPersonDoorOutside->setText(QString::number(count(2)));
        QueryPeopleList();
    }
    // A flag and not a counter: five ticks during one build lead to one further query, which reads
    // the boxes and ticks as they stand by then. The flag is cleared before the command runs, or
    // that run would ask for yet another.
    if (m_queryAsked) {
        m_queryAsked = false;
        RunCommand(QStringLiteral("cmdWorkData"));
    }
}

// Builds the select from the boxes, the ticks and the operator's limits, then keeps and loads it.
// It reads DoorInOutPersonDistribute, so the build for the same span has to come first.
void frmViewDoorInOutPeopleReport::QueryPeopleList()
{
    const QTime b = QTime::fromString(beginTime->text(), QStringLiteral("HH:mm"));
    const QTime e = QTime::fromString(endTime->text(), QStringLiteral("HH:mm"));
    if (!b.isValid() || !e.isValid()) {
        Ui::MsgBox(Text(QStringLiteral("ValidTimeNeed")), LangText(QStringLiteral("Public"), QStringLiteral("Error")),
                   Ui::Icon::Exclamation, Ui::Buttons::Ok, this);
        return;
    }
    IsSearchView = true;
    // The alias keeps the field name vCardNo whichever column is chosen. With gCardShowType 2 the
    // select reads DIPD.vCardNoD as vCardNo.
    const QString card = gCardShowType == 2 ? QStringLiteral("vCardNoD as vCardNo") : QStringLiteral("vCardNo");
    // Values are bound to the question marks by position. Each condition added below must
    // therefore append its values at the same step as its text; moving one without the other would
    // bind values to the wrong fields.
    QVariantList params{QDateTime(txtBeginDate->date(), b), QDateTime(txtEndDate->date(), e)};
    // These are inner joins: a passage whose reader or door has no row in MJ_ReadInfo or
    // MJ_DoorInfo does not appear in the list.
    QString sql = QStringLiteral("select DIPD.vEmpId,DIPD.") + card + QStringLiteral(",DIPD.vEmpName,DIPD.vDepart,")
                  + Dialect::DateTimeText(QStringLiteral("DIPD.dTime"))
                  + QStringLiteral(" as dTime,D.vDoorName,R.vImpact from MJ_DoorInfo D,MJ_ReadInfo R,DoorInOutPersonDistribute DIPD"
                                   " where DIPD.ReaderId=R.cReadId and DIPD.vDoorId=R.cDoorId and D.cDoorId=DIPD.vDoorId"
                                   " and DIPD.dTime>=? and DIPD.dTime<=?");
    const QString empId = txtEmpId->text();
    // An employee number takes precedence: once one is typed, the department box is ignored.
    // Without one, the first entry of that box, index 0, means no department condition.
    if (empId.trimmed().isEmpty()) {
        if (cmbDepart->currentIndex() > 0) {
            sql += QStringLiteral(" and DIPD.vDepart=?");
            params << cmbDepart->currentText();
        }
    } else {
        sql += QStringLiteral(" and DIPD.vEmpId=?");
        params << empId;
    }
    // The operator's own door and department limits come on top of whatever was typed or ticked.
    // An empty gUserDoors or gUserDeparts adds no condition.
    if (!gUserDoors.isEmpty()) {
        sql += QStringLiteral(" and DIPD.vDoorId") + gDoorFilter.sql;
        params += gDoorFilter.params;
    }
    if (!gUserDeparts.isEmpty()) {
        sql += QStringLiteral(" and DIPD.vDepart") + gDepartFilter.sql;
        params += gDepartFilter.params;
    }
    sql += GetInOutCondition(&params);
    sql += GetDoorCondition(&params);
    // Keeps each employee's passages together, in order of time.
    sql += QStringLiteral(" order by ") + Dialect::ByCharacters(QStringLiteral("DIPD.vEmpId")) + QStringLiteral(",DIPD.dTime");
    m_sql = sql;
    m_params = params;
    LoadData();
}

// Repeats the last query without a new build, and does nothing before the first one. gListSql is
// shared with other list windows, so it is set again before each load.
void frmViewDoorInOutPeopleReport::LoadData()
{
    if (m_sql.isEmpty())
        return;
    gListSql = m_sql;
    LoadDataWith(m_params);
}

// Prints the last query that was run, not boxes or dates changed since; before the first query it
// does nothing.
void frmViewDoorInOutPeopleReport::cmdPrint_Click()
{
    if (IsSearchView)
        PrintRecordList(this, ACRptEngine1, QStringLiteral("frmViewDoorInOutPeopleReport"), m_sql, m_params);
}

void frmViewDoorInOutPeopleReport::cmdTO_Click() { RunExportWindow(this, QStringLiteral("frmViewDoorInOutPeopleReport")); }

// The constructor connects no signal of txtEmpId, so a changed number counts from the next query
// on.
void frmViewDoorInOutPeopleReport::CmdBrowse_Click() { BrowseInto(txtEmpId, QStringLiteral("frmRegleaveInfo"), this); }

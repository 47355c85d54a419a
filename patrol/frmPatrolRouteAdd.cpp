/*
 * Edits one patrol route: its number, name, description and a grid with one stop in each row below
 * the header. The caller sets Mode and txtRouteId and then calls Load(), since the constructor
 * builds the controls but reads no data. Each checkpoint text put into the drop-down or the grid
 * is also registered in m_checkpoints, and saving goes through that map to get from the text in a
 * cell back to its controller and reader. SaveDB() checks the input, replaces the stored route
 * together with its stops in one batch and closes the dialog on success.
 */
#include "patrol/frmPatrolRouteAdd.h"

#include "core/Database.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "core/Rights.h"
#include "core/TextRules.h"
#include "platform/NamedControl.h"
#include "platform/Ui.h"
#include "shell/ColumnLimit.h"
#include "shell/CoolGrid.h"
#include "shell/CoolGridLists.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace {
const QString kPatrolRouteAddSection = QStringLiteral("frmPatrolRouteAdd");
QString PatrolRouteAddText(const char *key) { return LangText(kPatrolRouteAddSection, QLatin1String(key)); }
// Grid columns. Row 0 holds the headings, so the loops over the stops start at row 1.
constexpr int kCheckpoint = 1, kInterval = 2;
// Longest description in characters. QPlainTextEdit has no length limit of its own, so SaveDB()
// checks it: 50 characters pass, 51 are refused.
constexpr int kDescriptionLength = 50;
} // namespace

frmPatrolRouteAdd::frmPatrolRouteAdd(QWidget *parent) : QDialog(parent)
{
    setObjectName(kPatrolRouteAddSection);
    Build();
    connect(cmdNew, &QPushButton::clicked, this, &frmPatrolRouteAdd::cmdNew_Click);
    connect(cmdDel, &QPushButton::clicked, this, &frmPatrolRouteAdd::cmdDel_Click);
    connect(cmdConfirm, &QPushButton::clicked, this, [this] { SaveDB(); });
    // SaveDB() calls accept() itself, but that just ends the modal loop: control comes back here
    // first, so GoOn is set before exec() returns to a caller that reads it.
    connect(cmdAddGoOn, &QPushButton::clicked, this, [this] {
        if (SaveDB())
            GoOn = true;
    });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    FormatGrid();
    LoadCaption();
}

void frmPatrolRouteAdd::Build()
{
    Label1 = NamedControl<QLabel>("Label1", this);
    Label2 = NamedControl<QLabel>("Label2", this);
    Label3 = NamedControl<QLabel>("Label3", this);
    Label4 = NamedControl<QLabel>("Label4", this);
    txtRouteId = NamedControl<QLineEdit>("txtRouteId", this);
    // The number is the key under which SaveDB() deletes and inserts, so the operator can't change
    // it here; the caller fills it in.
    txtRouteId->setReadOnly(true);
    txtRouteName = NamedControl<QLineEdit>("txtRouteName", this);
    LimitToColumn(txtRouteName, QStringLiteral("PatrolRoute"), QStringLiteral("RouteName"));
    txtRouteNote = NamedControl<QPlainTextEdit>("txtRouteNote", this);
    txtRouteNote->setMaximumHeight(fontMetrics().height() * 4);
    Grid = NamedControl<CoolGrid>("CoolGrid", this);
    cmdNew = NamedControl<QPushButton>("cmdNew", this);
    cmdDel = NamedControl<QPushButton>("cmdDel", this);
    cmdConfirm = NamedControl<QPushButton>("cmdConfirm", this);
    cmdAddGoOn = NamedControl<QPushButton>("cmdAddGoOn", this);
    cmdCancel = NamedControl<QPushButton>("cmdCancel", this);
    cmdConfirm->setDefault(true);

    auto *top = new QGridLayout;
    top->addWidget(Label1, 0, 0);
    top->addWidget(txtRouteId, 0, 1);
    top->addWidget(Label4, 0, 2);
    top->addWidget(txtRouteName, 0, 3);
    top->addWidget(Label2, 1, 0, Qt::AlignTop);
    top->addWidget(txtRouteNote, 1, 1, 1, 3);
    top->setColumnStretch(3, 1);
    auto *rows = new QHBoxLayout;
    rows->addWidget(Label3);
    rows->addStretch();
    rows->addWidget(cmdNew);
    rows->addWidget(cmdDel);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdConfirm);
    buttons->addWidget(cmdAddGoOn);
    buttons->addWidget(cmdCancel);
    auto *main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addLayout(rows);
    main->addWidget(Grid, 1);
    main->addLayout(buttons);
    // Sizes are taken from the font, so the dialog grows with a larger one.
    resize(fontMetrics().horizontalAdvance(QLatin1Char('x')) * 90, fontMetrics().height() * 28);
}

void frmPatrolRouteAdd::LoadCaption()
{
    setWindowTitle(PatrolRouteAddText("Caption"));
    Label1->setText(PatrolRouteAddText("RouteNO"));
    Label4->setText(PatrolRouteAddText("RouteName"));
    Label3->setText(PatrolRouteAddText("RouteDetail"));
    Label2->setText(PatrolRouteAddText("RouteMemo"));
    cmdNew->setText(PatrolRouteAddText("Add"));
    cmdDel->setText(PatrolRouteAddText("Dele"));
    cmdAddGoOn->setText(PatrolRouteAddText("AddGoOn"));
    cmdConfirm->setText(PatrolRouteAddText("OK"));
    cmdCancel->setText(PatrolRouteAddText("Close"));
}

void frmPatrolRouteAdd::FormatGrid()
{
    Grid->SetCols(3);
    Grid->SetColBoolean(1, false); // no tick column: column 1 is the checkpoint
    // One row means the headings alone: the grid starts without stops, and LoadRoute() and
    // cmdNew_Click() append below.
    Grid->SetRows(1);
    Grid->SetFormatString(PatrolRouteAddText("FormatString"));
    Grid->SetRowHeightMin(300);
    Grid->SetColWidth(kCheckpoint, 2800);
    Grid->SetColWidth(kInterval, 3000);
    Grid->SetEditableCols({kCheckpoint, kInterval});
    Grid->SetSortable(true);
}

// Builds the text shown for a checkpoint and registers it in the same step, so a text made here
// can be resolved when saving. Reader "1", impact "In", door "Gate-2" and controller "17" give
// "1-In-Gate-2-17", which maps to ("17", 1). The same text registered twice, by the list and by
// the route, keeps a single entry.
QString frmPatrolRouteAdd::CheckpointText(const QString &reader, const QString &impact, const QString &door, const QString &mac)
{
    const QString text = reader.trimmed() + QLatin1Char('-') + impact.trimmed() + QLatin1Char('-') + door.trimmed()
                         + QLatin1Char('-') + mac.trimmed();
    m_checkpoints.insert(text, {mac.trimmed(), reader.trimmed().toInt()});
    return text;
}

void frmPatrolRouteAdd::Load()
{
    // The list offers the readers entered in PatrolReader, while LoadRoute() registers the stops
    // it reads without asking that table. A stored stop whose reader has left PatrolReader is
    // therefore missing from the drop-down but still passes CheckGrid().
    LoadCheckpointList();
    if (Mode == QLatin1String("Update"))
        LoadRoute();
}

void frmPatrolRouteAdd::LoadCheckpointList()
{
    QVariantList params;
    const QString doors = DoorCondition(QStringLiteral("D.cDoorId"), &params);
    // The door condition is appended behind the last "and" term and before the order clause, so it
    // has to fit there as a further condition. Its values travel in params, which DoorCondition()
    // receives by pointer.
    Recordset rs = ExecuteSql(QStringLiteral("select distinct R.cReadId,R.vImpact,D.vDoorName,R.cMacId from MJ_DoorInfo as D,"
                                             "MJ_ReadInfo as R,PatrolReader as PR where R.cDoorId=D.cDoorId and PR.cMacId=R.cMacId "
                                             "and PR.cReaderId=R.cReadId")
                                  + doors + QStringLiteral(" order by R.cMacId,R.cReadId"),
                              params);
    QString list;
    // Entries are separated by "|". A recordset that is not open skips the loop and leaves the
    // list empty.
    for (; rs.IsOpen() && !rs.Eof(); rs.MoveNext())
        list += CheckpointText(rs.Text(0), rs.Text(1), rs.Text(2), rs.Text(3)) + QLatin1Char('|');
    SetColComboList(Grid, kCheckpoint, list);
}

void frmPatrolRouteAdd::LoadRoute()
{
    const QString id = txtRouteId->text().trimmed();
    // The route number goes in first because its placeholder stands before the door condition in
    // the stop query; the parameters must keep the order of the question marks.
    QVariantList params{id};
    const QString doors = DoorCondition(QStringLiteral("D.cDoorId"), &params);
    Recordset route = ExecuteSql(QStringLiteral("select RouteName,RouteDescription from PatrolRoute where cRouteId=?"), {id});
    if (route.IsOpen() && !route.Eof()) {
        txtRouteName->setText(route.Text(0).trimmed());
        txtRouteNote->setPlainText(route.Text(1).trimmed());
    }
    // The joins drop a stop whose reader or door is no longer on record, as well as those the door
    // condition excludes. Sorting by cId returns the stops in the order in which they were
    // inserted.
    Recordset rs = ExecuteSql(QStringLiteral("select R.cReadId,R.vImpact,D.vDoorName,R.cMacId,PRD.cInterval from MJ_DoorInfo as D,"
                                             "MJ_ReadInfo as R,PatrolRouteDetail as PRD where R.cDoorId=D.cDoorId and "
                                             "PRD.cMacId=R.cMacId and PRD.cReaderId=R.cReadId and PRD.cRouteId=?")
                                  + doors + QStringLiteral(" order by PRD.cId"),
                              params);
    int shown = 0;
    for (; rs.IsOpen() && !rs.Eof(); rs.MoveNext()) {
        // Rows() before growing is the index of the new row: with just the headings it is 1, so
        // the first stop lands in row 1.
        const int row = Grid->Rows();
        Grid->SetRows(row + 1);
        Grid->SetTextMatrix(row, kCheckpoint, CheckpointText(rs.Text(0), rs.Text(1), rs.Text(2), rs.Text(3)));
        Grid->SetTextMatrix(row, kInterval, rs.Text(4));
        Grid->SetRow(row);
        ++shown;
    }
    // Stops the operator cannot see would be lost by a save: such a route is his to read only.
    const int stored = ExecuteSql(QStringLiteral("select count(*) from PatrolRouteDetail where cRouteId=?"), {id}).Value(0).toInt();
    // With 5 stops stored and 3 shown the flag is set and SaveDB() refuses. An empty gUserDoors
    // leaves it false whatever the counts are.
    m_hiddenStops = !gUserDoors.isEmpty() && stored > shown;
}

// The new row is blank, and CheckGrid() refuses the save until both of its cells are filled or the
// row is deleted.
void frmPatrolRouteAdd::cmdNew_Click() { Grid->SetRows(Grid->Rows() + 1); }

void frmPatrolRouteAdd::cmdDel_Click()
{
    // The current row goes; the rows below move up.
    const int rows = Grid->Rows();
    // Nothing but the headings is left, so there is no stop to delete.
    if (rows <= 1)
        return;
    // A cell still being edited is committed before the rows shift; afterwards its text would
    // belong to another stop.
    CommitGridEdit(Grid);
    // Keeps the index on a stop: a current row of 0 becomes 1, so the headings are not
    // overwritten.
    const int current = qBound(1, Grid->Row(), rows - 1);
    // With 4 rows and row 2 current, row 3 is copied into row 2 and the shrink to 3 rows then cuts
    // off the leftover copy. Had row 3 been current, nothing would be copied and the selection
    // would move to row 2.
    for (int r = current; r < rows - 1; ++r)
        for (int c : {kCheckpoint, kInterval})
            Grid->SetTextMatrix(r, c, Grid->TextMatrix(r + 1, c));
    Grid->SetRows(rows - 1);
    if (Grid->Rows() > 1)
        Grid->SetRow(qMin(current, Grid->Rows() - 1));
}

// True when each stop has a registered checkpoint and a finite number as interval. The lookup in
// m_checkpoints is what lets SaveDB() use value() without meeting the empty default pair. A grid
// without stops passes.
bool frmPatrolRouteAdd::CheckGrid() const
{
    for (int r = 1; r < Grid->Rows(); ++r) {
        const QString checkpoint = Grid->TextMatrix(r, kCheckpoint).trimmed();
        const QString interval = Grid->TextMatrix(r, kInterval).trimmed();
        if (checkpoint.isEmpty() || !m_checkpoints.contains(checkpoint) || !IsNumeric(interval) || !std::isfinite(Val(interval)))
            return false;
    }
    return true;
}

// Returns true once the route is written and the dialog accepted. A refusal or a failed batch
// returns false and leaves the dialog open with the input intact.
bool frmPatrolRouteAdd::SaveDB()
{
    // Brings a cell still being edited into the grid, so that it is checked and saved with the
    // rest.
    CommitGridEdit(Grid);
    const QString error = LangText(QStringLiteral("Public"), QStringLiteral("Error"));
    const auto refuse = [&](const char *key) {
        Ui::MsgBox(PatrolRouteAddText(key), error, Ui::Icon::Exclamation, Ui::Buttons::Ok, this);
        return false;
    };
    const QString id = txtRouteId->text().trimmed(), name = txtRouteName->text().trimmed();
    const QString note = txtRouteNote->toPlainText().trimmed();
    if (id.isEmpty() || name.isEmpty() || !CheckGrid())
        return refuse("ValidInfoNeed");
    if (note.size() > kDescriptionLength)
        return refuse("TipErr1");
    if (m_hiddenStops)
        return refuse("HiddenStops");
    const qint64 route = id.toLongLong();
    // The same statements serve a new route and a changed one: for a new number the deletes find
    // nothing, for an existing one they clear the old route and stops first. They must stay ahead
    // of the inserts in the batch.
    QList<SqlStatement> batch{{QStringLiteral("delete from PatrolRoute where cRouteId=?"), {route}},
                              {QStringLiteral("insert into PatrolRoute(cRouteId,RouteName,RouteDescription) values(?,?,?)"),
                               {route, name, note}},
                              {QStringLiteral("delete from PatrolRouteDetail where cRouteId=?"), {route}}};
    // Stops are inserted from top to bottom without a cId, so the database numbers them.
    // LoadRoute() sorts by that number, which makes the grid order at saving the order of the
    // route.
    for (int r = 1; r < Grid->Rows(); ++r) {
        const QPair<QString, int> stop = m_checkpoints.value(Grid->TextMatrix(r, kCheckpoint).trimmed());
        batch.append({QStringLiteral("insert into PatrolRouteDetail(cRouteId,cMacId,cReaderId,cInterval) values(?,?,?,?)"),
                      {route, stop.first, stop.second, Val(Grid->TextMatrix(r, kInterval).trimmed())}});
    }
    if (!ExecuteBatch(batch))
        return false;
    accept();
    return true;
}

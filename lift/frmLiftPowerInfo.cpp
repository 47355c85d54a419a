/*
 * Lists the floor rights of the lifts and lets the operator send or delete them. cmdFind_Click
 * turns the filters into a condition and keeps it in m_listCondition, m_listWhere and m_listSql;
 * print and upload work from these stored texts, so they follow the list last found even if the
 * filters were changed since. The floors of the current row are read from the table by
 * ShowRowFloors. Upload and deletion go through the run state of the base class: neither starts
 * while another run goes on, and closeEvent keeps the window open until the run has ended.
 */
#include "lift/frmLiftPowerInfo.h"

#include "core/Database.h"
#include "core/Dialect.h"
#include "core/ErrorReport.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "core/Rights.h"
#include "core/RuntimeError.h"
#include "core/TextRules.h"
#include "lift/FloorList.h"
#include "rights/LiftPower.h"
#include "lift/frmLiftPowerSet.h"
#include "shell/RecordListPrint.h"
#include "shell/frmQFind.h"
#include "platform/NamedControl.h"
#include "shell/ColumnLimit.h"
#include "platform/SplitPanel.h"
#include "platform/Ui.h"
#include "shell/VisibleLists.h"
#include "shell/WindowRegistry.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QHash>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The assignment window checks its rights under the same function number, so a change here belongs
// there too.
constexpr int kLiftPowerInfoFunction = 14;
// Grid columns: 1 tick, 2 employee number, 3 card as shown, 4 name, 5 department, 6 lift, 7 time
// id; 8 holds the right's own hex card, hidden.
constexpr int kMacCol = 6;
// The column numbers are the positions of the fields in the query of cmdFind_Click, counted from
// 1: cMacId is the sixth field and vCardNoH the eighth. A field added or moved there shifts them.
constexpr int kCardKeyCol = 8;
const QString kLiftPowerInfoLayerKey = QStringLiteral("LiftLayer");

// Runs its task when the scope is left, whether by break, return or exception, so that
// cmdUpPower_Click cannot leave the window in its running state.
struct AtExit {
    std::function<void()> task;
    ~AtExit() { task(); }
};
} // namespace

frmLiftPowerInfo::frmLiftPowerInfo(QWidget *parent)
    : RightsListWindow(QStringLiteral("frmLiftPowerInfo"), kLiftPowerInfoFunction, parent)
{
    SetCountKey(QStringLiteral("Tip2"));
    AddStartCommand(QStringLiteral("cmdFind"), QStringLiteral("Find"), 0, [this] { cmdFind_Click(); });
    // The assignment window writes its changes to the table as they are made, not on its OK, so
    // the list is found again however that window was closed.
    AddStartCommand(QStringLiteral("cmdPower"), QStringLiteral("PowerSeeting"), RightKind::Change, [this] {
        frmLiftPowerSet assign(this);
        Ui::RunModal(&assign);
        cmdFind_Click();
    });
    AddStartCommand(QStringLiteral("cmdDelePower"), QStringLiteral("DelePower"), RightKind::Delete, [this] { cmdDelePower_Click(); });
    AddStopCommand(QStringLiteral("cmdStopDele"), QStringLiteral("StopDelePower"), Action::Delete);
    AddStartCommand(QStringLiteral("cmdUpPower"), QStringLiteral("UploadPower"), RightKind::Add, [this] { cmdUpPower_Click(); });
    AddStopCommand(QStringLiteral("cmdStopUp"), QStringLiteral("StopUploadPower"), Action::Upload);
    AddStartCommand(QStringLiteral("cmdExport"), QStringLiteral("Export"), RightKind::Export, [this] {
        if (!m_listSql.isEmpty())
            RunExportWindow(this, QStringLiteral("frmLiftPowerInfo"));
    });
    AddStartCommand(QStringLiteral("cmdPrint"), QStringLiteral("Print"), RightKind::Print, [this] { cmdPrint_Click(); });
    AddCommand(QStringLiteral("cmdSeleAll"), QStringLiteral("SeleAll"), 0, [this] { SelectAll(); });
    AddCommand(QStringLiteral("cmdDeleAll"), QStringLiteral("DeleAll"), 0, [this] { ClearAll(); });
    AddCommand(QStringLiteral("cmdClose"), QStringLiteral("Close"), 0, [this] { CloseWindow(); });

    Frame1 = NamedControl<QGroupBox>("Frame1", this);
    Label3 = NamedControl<QLabel>("Label3", Frame1);
    cmbDepart = NamedControl<QComboBox>("cmbDepart", Frame1);
    cmbDepart->setMinimumWidth(CoolGrid::TwipsToPixels(2000));
    Label4 = NamedControl<QLabel>("Label4", Frame1);
    txtEmpId = NamedControl<QLineEdit>("txtEmpId", Frame1);
    txtEmpId->setMinimumWidth(txtEmpId->fontMetrics().horizontalAdvance(QStringLiteral("0000000000")) + 12);
    // The search text begins a number, a name or a card: as long as the longest of them.
    LimitToColumn(txtEmpId, QStringLiteral("Employee"), QStringLiteral("vEmp_name"));
    CmdBrowse = NamedControl<QPushButton>("CmdBrowse", Frame1);
    CmdBrowse->setText(QStringLiteral("..."));
    auto *filters = new QHBoxLayout(Frame1);
    for (QWidget *w : std::initializer_list<QWidget *>{Label3, cmbDepart, Label4, txtEmpId, CmdBrowse})
        filters->addWidget(w);
    filters->addStretch();

    Frame2 = NamedControl<QGroupBox>("Frame2", this);
    Label6 = NamedControl<QLabel>("Label6", Frame2);
    lblIndex = NamedControl<QLabel>("lblIndex", Frame2);
    lblIndex->setText(QStringLiteral("0"));
    Label1 = NamedControl<QLabel>("Label1", Frame2);
    Label1->setText(QStringLiteral("/"));
    lblCount = NamedControl<QLabel>("lblCount", Frame2);
    lblCount->setText(QStringLiteral("0"));
    ProcBar = NamedControl<QProgressBar>("ProcBar", Frame2);
    ProcBar->setRange(0, 100);
    ProcBar->setValue(0);
    auto *progress = new QHBoxLayout(Frame2);
    for (QWidget *w : std::initializer_list<QWidget *>{Label6, lblIndex, Label1, lblCount})
        progress->addWidget(w);
    progress->addWidget(ProcBar, 1);
    // The progress frame stays hidden until cmdUpPower_Click shows it in place of the filter
    // frame.
    Frame2->hide();

    ListView1 = NamedControl<QListWidget>("ListView1", this);
    ListView1->setMinimumWidth(CoolGrid::TwipsToPixels(1400));
    LoadLayerItems(ListView1, kLiftPowerInfoLayerKey, Text(QStringLiteral("Layer")));
    SplitPanel1 = new SplitPanel(this);
    SplitPanel1->setObjectName(QStringLiteral("SplitPanel1"));
    SplitPanel1->setHorizontalSplit(true);
    SplitPanel1->setControl1(ListView1);
    SplitPanel1->setControl2(Grid());
    SplitPanel1->setSplitPercent(18);
    // The two frames go in behind the first item of the base window's layout and the split panel
    // at the end. This needs that layout to be a QVBoxLayout; with any other type nothing is
    // inserted.
    if (auto *box = qobject_cast<QVBoxLayout *>(layout())) {
        box->insertWidget(1, Frame1);
        box->insertWidget(2, Frame2);
        box->addWidget(SplitPanel1, 1);
    }

    connect(CmdBrowse, &QPushButton::clicked, this, &frmLiftPowerInfo::CmdBrowse_Click);
    // The floors follow the current row, by mouse or keyboard. cmdFind_Click also calls
    // ShowRowFloors itself, so that a new list does not depend on this signal.
    connect(Grid()->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { ShowRowFloors(); });
    SetRunFrames(Frame1, Frame2, ProcBar);

    // The department box is filled before the first Find, because Where reads its current entry.
    // FormatGrid is called here because a call from a base constructor would not reach the
    // override of this class.
    FillDepartBox(cmbDepart, Text(QStringLiteral("All")));
    FormatGrid();
    setWindowTitle(Text(QStringLiteral("Caption")));
    Label6->setText(Text(QStringLiteral("Tip1")));
    Label3->setText(Text(QStringLiteral("Depart")));
    Label4->setText(Text(QStringLiteral("Employee")));
    cmdFind_Click();
}

void frmLiftPowerInfo::FormatGrid()
{
    CoolGrid *grid = Grid();
    grid->SetCols(kCardKeyCol + 1);
    grid->SetFormatString(Text(QStringLiteral("FormatString")));
    grid->SetColBoolean(1, true);
    grid->SetEditableCols({1});
    // Widths in twips for columns 0 to 7. Column 8 has none because it is hidden below, and the
    // loop stops before it.
    const int widths[] = {300, 400, 1500, 1500, 1500, 3000, 1000, 1500};
    for (int c = 0; c < 8; ++c)
        grid->SetColWidth(c, widths[c]);
    grid->setColumnHidden(kCardKeyCol, true);
}

// The field that holds the card number as the operator sees it. The list, the print and the search
// all use it, so a card can be found by typing what the grid shows.
QString frmLiftPowerInfo::CardColumn() const
{
    return gCardShowType == 2 ? QStringLiteral("vCardNoD") : QStringLiteral("vCardNo");
}

// Builds the text from " and " on, to be put behind a where clause that already has a condition.
// Each "?" added to the text gets its value appended to params at the same step, so the two stay
// in the same order. A search text wins: the chosen department counts only when the text box is
// blank. The pointer must not be null.
QString frmLiftPowerInfo::Where(QVariantList *params) const
{
    QString where;
    const QString text = txtEmpId->text();
    if (!text.trimmed().isEmpty()) {
        // What is typed begins the employee number, the name or the shown card; "%" and "_" are
        // themselves.
        where = QStringLiteral(" and ")
                + TypedSearch({QStringLiteral("E.vEmp_id"), QStringLiteral("E.vEmp_name"), QStringLiteral("E.") + CardColumn()}, text, params);
    } else if (cmbDepart->currentIndex() > 0) {
        where = QStringLiteral(" and E.vDepart=?");
        *params << cmbDepart->currentText().trimmed();
    }
    // The operator's department limit is added in every case, so a search text or a chosen
    // department can only narrow the list within it.
    const SqlFilter limit = DepartCondition(QStringLiteral("E.vDepart"));
    where += limit.sql;
    *params += limit.params;
    return where;
}

void frmLiftPowerInfo::cmdFind_Click()
{
    QVariantList params;
    // The condition is kept without its order because cmdUpPower_Click appends a further condition
    // to it, which could not stand behind an "order by".
    m_listCondition = Where(&params);
    // The card comes last in the order, so that rows with the same lift and employee number still
    // stand in a fixed sequence.
    m_listWhere = m_listCondition + QStringLiteral(" order by PL.cMacId,") + Dialect::ByCharacters(QStringLiteral("E.vEmp_id"))
                  + QStringLiteral(",PL.vCardNo");
    // The joins drop a right whose lift or holder no longer exists. The test for an empty vCardNoH
    // keeps employees without a card from matching a right with an empty card. The empty cSele
    // fills the tick column.
    m_listSql = QStringLiteral("select '' as cSele,E.vEmp_id,E.") + CardColumn()
                + QStringLiteral(" as vCardNo,E.vEmp_name,E.vDepart,PL.cMacId,PL.cTimeId,PL.vCardNo as vCardNoH "
                                 "from MJ_LiftPowerInfo as PL,Employee as E,MJ_MacInfo as M "
                                 "where M.cMacId=PL.cMacId and PL.vCardNo=E.vCardNoH and E.vCardNoH<>''")
                + m_listWhere;
    SetList(m_listSql, params);
    ShowRowFloors();
}

void frmLiftPowerInfo::LoadData()
{
    if (m_listSql.isEmpty())
        return;
    gListSql = m_listSql;
    BoundListWindow::LoadData();
}

// Reads the floor mask from the table by card and lift, since the grid does not carry it; the row
// therefore shows the floors as they are stored now. Row 0 is the header, so a current row below 1
// is passed over.
void frmLiftPowerInfo::ShowRowFloors()
{
    CoolGrid *grid = Grid();
    const int row = grid->Row();
    if (row < 1 || row >= grid->Rows())
        return;
    const QString card = grid->TextMatrix(row, kCardKeyCol).trimmed(), mac = grid->TextMatrix(row, kMacCol).trimmed();
    if (card.isEmpty() || mac.isEmpty())
        return;
    Recordset rs = ExecuteSql(QStringLiteral("select vPowerInfo from MJ_LiftPowerInfo where vCardNo=? and cMacId=?"), {card, mac});
    if (!rs.IsOpen() || rs.Eof())
        return;
    // The mask is stored as hex text and is turned into binary digits before the floors are ticked
    // from it.
    ShowFloorChecks(ListView1, kLiftPowerInfoLayerKey, HEX_to_BIN(rs.Text(0).trimmed()));
}

void frmLiftPowerInfo::CmdBrowse_Click()
{
    // An empty answer means nothing was chosen, and the text typed before stays. The list itself
    // changes only with the next Find.
    const QString chosen = QuickFind(QStringLiteral("frmRegleaveInfo"), this);
    if (!chosen.isEmpty())
        txtEmpId->setText(chosen);
}

// The select is the one of cmdFind_Click with the floor mask in place of the hidden hex card.
// m_listWhere and m_params belong together: the values fit the "?" marks of that very text.
void frmLiftPowerInfo::cmdPrint_Click()
{
    if (m_listSql.isEmpty())
        return;
    // The list's rows in its order, with the floor mask.
    PrintRecordList(this, ACRptEngine1, QStringLiteral("LiftPower"),
                    QStringLiteral("select '' as cSele,E.vEmp_id,E.") + CardColumn()
                        + QStringLiteral(" as vCardNo,E.vEmp_name,E.vDepart,PL.cMacId,PL.cTimeId,PL.vPowerInfo "
                                         "from MJ_LiftPowerInfo as PL,Employee as E,MJ_MacInfo as M "
                                         "where M.cMacId=PL.cMacId and PL.vCardNo=E.vCardNoH and E.vCardNoH<>''")
                        + m_listWhere,
                    m_params);
}

void frmLiftPowerInfo::cmdUpPower_Click()
{
    // One row means the header alone, so there is nothing to send.
    if (IsRunning() || m_listSql.isEmpty() || Grid()->Rows() <= 1)
        return;
    // Every right of the list the operator sees, ticked or not, each by its own card and lift: a
    // right whose holder or row went since is counted as passed over, not silently left out.
    CoolGrid *grid = Grid();
    // The loop below reads its keys out of the grid, so all rows have to be there before they are
    // counted. A grid of 201 rows gives 200 rights.
    grid->FetchAll();
    QList<QPair<QString, QString>> rights;
    rights.reserve(grid->Rows() - 1);
    for (int row = 1; row < grid->Rows(); ++row)
        rights.append({grid->TextMatrix(row, kCardKeyCol).trimmed(), grid->TextMatrix(row, kMacCol).trimmed()});
    // The listed rights with their lifts and holders in one query, as the operator's departments
    // stand now: a right whose holder is outside them is not among them.
    const SqlFilter limit = DepartCondition(QStringLiteral("E.vDepart"));
    // Keyed by card, "/" and lift, the same text the sending loop builds from the grid. One query
    // for the whole list replaces one query for each right.
    QHash<QString, LiftRight> found;
    // m_listCondition already holds the department limit as it stood at the Find. The limit read
    // just now is added to it, so a right has to pass both. Its values go behind the old ones, as
    // its "?" marks do.
    for (const LiftRight &right : ReadLiftRights(m_listCondition + limit.sql, m_params + limit.params))
        found.insert(right.row.cardNo + QLatin1Char('/') + right.address.macId, right);
    const int total = rights.size();
    // These live outside the block because the closing message needs them after the run has ended.
    int sent = 0, failed = 0, skipped = 0;
    {
        // The block ends before the closing message, so the window is already idle while that
        // message stands. AtExit calls EndAction on each way out of the block.
        BeginAction(Action::Upload);
        AtExit idle{[this] { EndAction(); }};
        lblIndex->setText(QStringLiteral("0"));
        lblCount->setText(QString::number(total));
        Frame1->hide();
        Frame2->show();
        int handled = 0;
        QElapsedTimer shown;
        shown.start();
        try {
            for (const auto &[card, mac] : rights) {
                // A stop only leaves the loop. The closing message still comes, with the counts
                // reached so far.
                if (!Yield())
                    break;
                const auto right = found.constFind(card + QLatin1Char('/') + mac);
                // A holder the operator does not see: passed over.
                if (right == found.constEnd()) {
                    // Deleted rights and rights outside the operator's departments end up here
                    // alike, since neither is in the hash.
                    ++skipped;
                    continue;
                }
                const RightSend outcome = UpLiftPower(m_sender, *right);
                // A stop during the sending counts neither as sent nor as failed.
                if (outcome == RightSend::Stopped)
                    break;
                (outcome == RightSend::Sent ? sent : failed) += 1;
                // The bar moves at each step of a hundredth; the count is shown again at most
                // every tenth of a second.
                const int percent = qMin(100, int(float(handled) * 100 / float(total)));
                if (percent != ProcBar->value() || shown.elapsed() >= 100) {
                    lblIndex->setText(QString::number(handled));
                    ProcBar->setValue(percent);
                    shown.restart();
                }
                ++handled;
            }
        } catch (const RuntimeError &e) {
            // An error ends the whole upload with its own message and without the closing counts.
            // EndAction still runs, through AtExit, as the function returns.
            ShowErrorMessage(windowTitle(), QStringLiteral("cmdUpPower_Click"), e);
            return;
        }
    }
    // One closing message: what the lifts took, what they did not, what was passed over.
    Ui::MsgBox(Text(QStringLiteral("UpPowerSent")) + QLatin1Char('[') + QString::number(sent) + QStringLiteral("]\r\n")
                   + Text(QStringLiteral("UpPowerFailed")) + QLatin1Char('[') + QString::number(failed) + QStringLiteral("]\r\n")
                   + Text(QStringLiteral("UpPowerSkipped")) + QLatin1Char('[') + QString::number(skipped) + QLatin1Char(']'),
               PublicText(failed == 0 ? "Success" : "Error"), failed == 0 ? Ui::Icon::Information : Ui::Icon::Exclamation,
               Ui::Buttons::Ok, this);
}

void frmLiftPowerInfo::cmdDelePower_Click()
{
    if (IsRunning() || m_listSql.isEmpty() || Grid()->Rows() <= 1)
        return;
    // The first function handles one ticked row and says what became of it, the second builds the
    // text that names a row. The order in the first matters: the lift is asked before the table
    // row is deleted, so the table does not lose a right that the lift may still hold.
    DeleteTickedRows(QStringLiteral("cmdDelePower_Click"), Ui::Icon::Exclamation, [this](const QStringList &row) {
        const QString card = row.at(kCardKeyCol), mac = row.at(kMacCol);
        const RightSend outcome = DelLiftPower(m_sender, mac, card, false);
        if (outcome == RightSend::NoRight)
            return RowDeletion::PassedOver;  // gone meanwhile: nothing to take off
        // No lift confirmed: the right stays in the table.
        if (outcome != RightSend::Sent)
            return RowDeletion::NotConfirmed;
        // A row that could not be deleted from the table is reported as passed over, not as
        // deleted.
        return DeleteLiftPower(mac, card) ? RowDeletion::Deleted : RowDeletion::PassedOver;
    }, [this](const QStringList &row) {
        return QLatin1Char('[') + LiftCardShown(row.at(kCardKeyCol)) + QLatin1Char('-')
               + ControllerAddressOfMac(row.at(kMacCol)).serial + QLatin1Char(']') + Text(QStringLiteral("DelePowerErr1"));
    });
}

void frmLiftPowerInfo::closeEvent(QCloseEvent *event)
{
    // Closing is refused during a run, because the upload loop still works on this window's
    // controls and members.
    if (IsRunning()) {
        Ui::MsgBox(Text(QStringLiteral("StopFirst")), PublicText("Error"), Ui::Icon::Exclamation, Ui::Buttons::Ok, this);
        event->ignore();
        return;
    }
    BoundListWindow::closeEvent(event);
}

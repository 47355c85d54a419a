#include "rights/frmMacPower.h"

#include "core/Database.h"
#include "core/ErrorReport.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "core/OperationLog.h"
#include "core/Rights.h"
#include "core/RuntimeError.h"
#include "shell/frmQFind.h"
#include "platform/NamedControl.h"
#include "platform/Ui.h"
#include "rights/frmMacPowerInfo.h"
#include "shell/VisibleLists.h"
#include "shell/WindowRegistry.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QSet>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kMacPowerFunction = 13;
// Grid columns: 1 tick, 2 employee number, 3 card as shown, 4 door name, 5 time zone, 6 name,
// 7 department, 8 validity; 9 and 10 hold the right's own card and door id, hidden.
constexpr int kShownCols = 9;
constexpr int kCardKeyCol = 9;
constexpr int kDoorKeyCol = 10;

// Runs its task when the scope ends, however it ends.
struct AtExit {
    std::function<void()> task;
    ~AtExit() { task(); }
};
} // namespace

frmMacPower::frmMacPower(QWidget *parent) : RightsListWindow(QStringLiteral("frmMacPower"), kMacPowerFunction, parent)
{
    SetCountKey(QStringLiteral("Tip2"));
    AddStartCommand(QStringLiteral("cmdFind"), QStringLiteral("Find"), RightKind::Open, [this] { cmdFind_Click(); });
    AddStartCommand(QStringLiteral("cmdPower"), QStringLiteral("PowerSeeting"), RightKind::Add, [this] {
        frmMacPowerInfo assign(this);
        Ui::RunModal(&assign);
        LoadData();
    });
    AddStartCommand(QStringLiteral("cmdDelete"), QStringLiteral("DelePower"), RightKind::Delete, [this] { cmdDelete_Click(); });
    AddStopCommand(QStringLiteral("cmdStopDel"), QStringLiteral("StopDele"), Action::Delete);
    AddStartCommand(QStringLiteral("cmdUpPower"), QStringLiteral("UploadPower"), RightKind::Add, [this] { cmdUpPower_Click(); });
    AddStopCommand(QStringLiteral("cmdStopPower"), QStringLiteral("StopUpload"), Action::Upload);
    AddStartCommand(QStringLiteral("cmdTo"), QStringLiteral("Export"), RightKind::Export, [this] {
        if (!m_listSql.isEmpty() && Grid()->Rows() > 1)
            RunExportWindow(this, QStringLiteral("frmMacPower"));
    });
    AddStartCommand(QStringLiteral("cmdPrint"), QStringLiteral("Print"), RightKind::Print, [this] { cmdPrint_Click(); });
    AddStartCommand(QStringLiteral("cmdAll"), QStringLiteral("SeleAll"), 0, [this] { SelectAll(); });
    AddStartCommand(QStringLiteral("cmdAllDel"), QStringLiteral("DeleAll"), 0, [this] { ClearAll(); });
    AddCommand(QStringLiteral("cmdClose"), QStringLiteral("Close"), 0, [this] { CloseWindow(); });

    Frame1 = NamedControl<QGroupBox>("Frame1", this);
    Label1 = NamedControl<QLabel>("Label1", Frame1);
    txtCardNo = NamedControl<QLineEdit>("txtCardNo", Frame1);
    Label2 = NamedControl<QLabel>("Label2", Frame1);
    cmbDoor = NamedControl<QComboBox>("cmbDoor", Frame1);
    cmbDoor->setEditable(true);
    cmbDoor->setMinimumWidth(CoolGrid::TwipsToPixels(2000));
    Label3 = NamedControl<QLabel>("Label3", Frame1);
    cmbDepart = NamedControl<QComboBox>("cmbDepart", Frame1);
    Label4 = NamedControl<QLabel>("Label4", Frame1);
    txtEmpId = NamedControl<QLineEdit>("txtEmpId", Frame1);
    CmdBrowse = NamedControl<QPushButton>("CmdBrowse", Frame1);
    CmdBrowse->setText(QStringLiteral("..."));
    for (QLineEdit *box : {txtCardNo, txtEmpId})
        box->setMinimumWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("0000000000")) + 12);
    // Two rows, so that the filters keep their room in a window of ordinary width.
    auto *filters = new QGridLayout(Frame1);
    filters->addWidget(Label1, 0, 0);
    filters->addWidget(txtCardNo, 0, 1);
    filters->addWidget(Label2, 0, 2);
    filters->addWidget(cmbDoor, 0, 3, 1, 2);
    filters->addWidget(Label3, 1, 0);
    filters->addWidget(cmbDepart, 1, 1);
    filters->addWidget(Label4, 1, 2);
    filters->addWidget(txtEmpId, 1, 3);
    filters->addWidget(CmdBrowse, 1, 4);
    filters->setColumnStretch(5, 1);

    // The progress frame takes the filter frame's place while an upload runs.
    Frame2 = NamedControl<QGroupBox>("Frame2", this);
    Label6 = NamedControl<QLabel>("Label6", Frame2);
    lblIndex = NamedControl<QLabel>("lblIndex", Frame2);
    Label7 = NamedControl<QLabel>("Label7", Frame2);
    Label7->setText(QStringLiteral("/"));
    lblCount = NamedControl<QLabel>("lblCount", Frame2);
    ProcBar = NamedControl<QProgressBar>("ProcBar", Frame2);
    ProcBar->setRange(0, 100);
    ProcBar->setValue(0);
    auto *progress = new QVBoxLayout(Frame2);
    auto *counts = new QHBoxLayout;
    for (QWidget *w : std::initializer_list<QWidget *>{Label6, lblIndex, Label7, lblCount})
        counts->addWidget(w);
    counts->addStretch();
    progress->addLayout(counts);
    progress->addWidget(ProcBar);
    Frame2->hide();
    if (auto *box = qobject_cast<QVBoxLayout *>(layout())) {
        box->insertWidget(1, Frame1);
        box->insertWidget(2, Frame2);
    }
    SetRunFrames(Frame1, Frame2, ProcBar);

    connect(CmdBrowse, &QPushButton::clicked, this, &frmMacPower::CmdBrowse_Click);

    FillFilters();
    FormatGrid();
    setWindowTitle(Text(QStringLiteral("Caption")));
    Label6->setText(Text(QStringLiteral("Tip1")));
    Label1->setText(Text(QStringLiteral("CardNo")));
    Label2->setText(Text(QStringLiteral("DoorName")));
    Label3->setText(Text(QStringLiteral("Depart")));
    Label4->setText(Text(QStringLiteral("Employee")));
}

void frmMacPower::FillFilters()
{
    FillDepartBox(cmbDepart, Text(QStringLiteral("All")));
    // Each entry keeps its door id, so two doors of one name stay two doors.
    cmbDoor->clear();
    Recordset doors = VisibleDoors(QStringLiteral("vDoorName,cDoorId"));
    for (; doors.IsOpen() && !doors.Eof(); doors.MoveNext())
        cmbDoor->addItem(doors.Text(0), doors.Text(1));
    cmbDoor->setCurrentIndex(-1);
    cmbDoor->setEditText(QString());
}

QString frmMacPower::ChosenDoorId() const
{
    const QString name = cmbDoor->currentText().trimmed();
    const int current = cmbDoor->currentIndex();
    if (current >= 0 && cmbDoor->itemText(current).trimmed() == name)
        return cmbDoor->itemData(current).toString();
    for (int i = 0; i < cmbDoor->count(); ++i)
        if (cmbDoor->itemText(i).trimmed() == name)
            return cmbDoor->itemData(i).toString();
    return QString(); // a name of no door: the list comes out empty
}

void frmMacPower::FormatGrid()
{
    CoolGrid *grid = Grid();
    grid->SetCols(kDoorKeyCol + 1);
    grid->SetFormatString(Text(QStringLiteral("FormatString")));
    grid->SetColBoolean(1, true);
    grid->SetEditableCols({1});
    grid->SetColWidth(1, 300);
    for (int c = 2; c <= 6; ++c)
        grid->SetColWidth(c, 1300);
    grid->SetColWidth(7, 2500);
    grid->SetColWidth(8, 3000);
    grid->SetColAlignment(3, CoolGrid::CenterCenter);
    for (int c = kShownCols; c <= kDoorKeyCol; ++c)
        grid->setColumnHidden(c, true);
}

void frmMacPower::cmdFind_Click()
{
    const QString card = gCardShowType == 2 ? QStringLiteral("E.vCardNoD") : QStringLiteral("E.vCardNo");
    txtEmpId->setFocus();
    IsQueried = true;
    // Rights of a card no employee holds (a removed employee's, not confirmed deleted on the
    // controllers) are listed too, with empty employee columns and the stored card, so that they
    // can be deleted on the controllers.
    QString sql = QStringLiteral("select '' as cSele,E.vEmp_id,case when E.vCardNoH is null then P.cCardNo else ") + card
                  + QStringLiteral(" end as vCardNo,D.vDoorName,P.cTimeId,E.vEmp_name,E.vDepart,case when E.vCardNoH is null then '' "
                                   "else coalesce(") + Dialect::DateText(QStringLiteral("E.dBeginDate"))
                  + QStringLiteral(",'')||'   ,   '||coalesce(") + Dialect::DateText(QStringLiteral("E.dEndDate"))
                  + QStringLiteral(",'') end as DT,P.cCardNo,P.cDoorId from MJ_MacPower P join MJ_DoorInfo D on D.cDoorId=P.cDoorId "
                                   "left join Employee E on P.cCardNo=E.vCardNoH where 1=1");
    QVariantList params;
    if (!gUserDeparts.isEmpty()) {
        sql += QStringLiteral(" and E.vDepart") + gDepartFilter.sql;
        params += gDepartFilter.params;
    }
    gSqlTemp = sql;
    if (!txtCardNo->text().trimmed().isEmpty()) {
        sql += QStringLiteral(" and E.vEmp_id=?");
        params << txtCardNo->text().trimmed();
    }
    if (!cmbDoor->currentText().trimmed().isEmpty()) {
        sql += QStringLiteral(" and P.cDoorId=?");
        params << ChosenDoorId();
    }
    // A chosen employee makes the department box of no effect.
    if (!txtEmpId->text().trimmed().isEmpty()) {
        sql += QStringLiteral(" and E.vEmp_id=?");
        params << txtEmpId->text().trimmed();
    } else if (cmbDepart->currentIndex() > 0) {
        sql += QStringLiteral(" and E.vDepart=?");
        params << cmbDepart->currentText().trimmed();
    }
    if (!gUserDoors.isEmpty()) {
        sql += QStringLiteral(" and D.cDoorId") + gDoorFilter.sql;
        params += gDoorFilter.params;
    }
    // One order, so that the list reads the same page after page.
    sql += QStringLiteral(" order by ") + Dialect::ByCharacters(QStringLiteral("E.vEmp_id")) + QStringLiteral(",P.cDoorId,P.cCardNo");
    m_listSql = sql;
    SetList(sql, params);
}

void frmMacPower::LoadData()
{
    // Before the first query the shared list text may be another list's: this list shows nothing.
    if (m_listSql.isEmpty())
        return;
    gListSql = m_listSql;
    BoundListWindow::LoadData();
}

void frmMacPower::CmdBrowse_Click()
{
    const QString chosen = QuickFind(QStringLiteral("frmRegleaveInfo"), this);
    if (!chosen.isEmpty())
        txtEmpId->setText(chosen);
}

void frmMacPower::cmdPrint_Click()
{
    if (!IsQueried || m_listSql.isEmpty())
        return;
    gListSql = m_listSql;
    PrintList(QStringLiteral("MJPowerInfo"));
}

void frmMacPower::cmdUpPower_Click()
{
    if (IsRunning() || m_listSql.isEmpty() || Grid()->Rows() <= 1)
        return;
    // Every right of the list, ticked or not, each by its own card and door.
    Recordset list = ExecuteSql(m_listSql, m_params);
    if (!list.IsOpen() || list.Eof())
        return;
    QList<QPair<QString, QString>> rights;
    QStringList cards;
    QSet<QString> listedCards;
    for (; !list.Eof(); list.MoveNext()) {
        rights.append({list.Text(kCardKeyCol - 1).trimmed(), list.Text(kDoorKeyCol - 1).trimmed()});
        if (!listedCards.contains(rights.back().first)) {
            listedCards.insert(rights.back().first);
            cards << rights.back().first;
        }
    }
    // The listed rights and their holders (within the operator's departments) are read before
    // the run, and each door's controller looked up once: each right then costs its exchange.
    const QHash<QString, PowerRow> holders = ReadRightHolders(cards);
    const QHash<QString, QVariant> zones = ReadStoredRightZones(cards);
    const int total = rights.size();
    int sent = 0, failed = 0;
    {
        BeginAction(Action::Upload);
        m_sender.RememberDoorAddresses(true);
        AtExit idle{[this] {
            m_sender.RememberDoorAddresses(false);
            EndAction();
        }};
        lblIndex->setText(QString());
        lblCount->setText(QString::number(total));
        Frame1->hide();
        Frame2->show();
        int handled = 0;
        try {
            for (const auto &[card, door] : rights) {
                if (!Yield())
                    break;
                // A right gone from the register, or whose holder is, cannot be sent.
                RightSend outcome = RightSend::NoRight;
                const auto zone = zones.constFind(StoredRightKey(card, door));
                const auto holder = holders.constFind(card);
                if (zone != zones.constEnd() && holder != holders.constEnd()) {
                    PowerRow right = *holder;
                    right.doorId = door;
                    right.timeId = *zone;
                    outcome = m_sender.UpPower(right);
                }
                if (outcome == RightSend::Stopped)
                    break;
                (outcome == RightSend::Sent ? sent : failed) += 1;
                lblIndex->setText(QString::number(handled));
                ProcBar->setValue(qMin(100, int(float(handled) * 100 / float(total))));
                QCoreApplication::processEvents();
                repaint();
                ++handled;
            }
        } catch (const RuntimeError &e) {
            ShowErrorMessage(windowTitle(), QStringLiteral("cmdUpPower_Click"), e);
            return;
        }
    }
    // One closing message: what the controllers took and what they did not.
    Ui::MsgBox(Text(QStringLiteral("UpPowerSent")) + QLatin1Char('[') + QString::number(sent) + QStringLiteral("]\r\n")
                   + Text(QStringLiteral("UpPowerFailed")) + QLatin1Char('[') + QString::number(failed) + QLatin1Char(']'),
               PublicText(failed == 0 ? "Success" : "Error"), failed == 0 ? Ui::Icon::Information : Ui::Icon::Exclamation,
               Ui::Buttons::Ok, this);
}

void frmMacPower::cmdDelete_Click()
{
    if (IsRunning() || m_listSql.isEmpty() || Grid()->Rows() <= 1)
        return;
    // The card as shown and the door's name, for the log and the question.
    const auto which = [](const QStringList &row) { return QLatin1Char('[') + row.at(3) + QLatin1Char('-') + row.at(4) + QLatin1Char(']'); };
    const QString remove = QStringLiteral("delete from MJ_MacPower where cCardNo=? and cDoorId=?");
    DeleteTickedRows(QStringLiteral("cmdDelete_Click"), Ui::Icon::Information, [&](const QStringList &row) {
        const QString card = row.at(kCardKeyCol), door = row.at(kDoorKeyCol);
        // A door without a controller row has nothing to take off: the row alone goes.
        if (ControllerAddressOfDoor(door).macId.isEmpty()) {
            ExecuteSql(remove, {card, door});
            return RowDeletion::PassedOver;
        }
        if (m_sender.DelPower(door, card) != RightSend::Sent)
            return RowDeletion::NotConfirmed;
        ExecuteSql(remove, {card, door});
        if (!gLastSqlOk)
            return RowDeletion::PassedOver;
        WriteLog(Text(QStringLiteral("DelePower")) + which(row));
        return RowDeletion::Deleted;
    }, [&](const QStringList &row) { return which(row) + QStringLiteral("\r\n") + Text(QStringLiteral("DelePowerErr")); });
}

void frmMacPower::closeEvent(QCloseEvent *event)
{
    // Not while an upload or a deletion runs: Stop first.
    if (IsRunning()) {
        event->ignore();
        return;
    }
    BoundListWindow::closeEvent(event);
}

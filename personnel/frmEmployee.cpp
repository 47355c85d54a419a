/*
 * Lists employees and runs the commands that add, edit, delete, print, export and import them.
 * cmdFind_Click turns the search fields into a query, keeps it in gListSql and its values in
 * m_listParams, and LoadData fills the grid from them; editing, deleting and the lost-card window
 * end by running it again. gListSql is shared with other windows, so m_listSqlOfParams remembers
 * which text the values belong to. Commands test the operator's right before they act. Card
 * reading adds its own state: m_readingFlag blocks the lost-card window, and m_loopDepth delays
 * closing.
 */
#include "personnel/frmEmployee.h"

#include "controllers/CardReading.h"
#include "controllers/ControllerExchange.h"
#include "core/Codes.h"
#include "core/Database.h"
#include "core/ErrorReport.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "core/Rights.h"
#include "core/SchemaInfo.h"
#include "core/TextRules.h"
#include "shell/PersonnelUi.h"
#include "personnel/frmEmployeeAdd.h"
#include "shell/frmQFind.h"
#include "shell/RecordListPrint.h"
#include "rights/CardChange.h"
#include "rights/RightCommands.h"
#include "reports/ACRptEngine.h"
#include "platform/NamedControl.h"
#include "shell/StatusPanels.h"
#include "shell/VisibleLists.h"
#include "shell/WindowRegistry.h"
#include "shell/frmExportExcel.h"
#include "devicelib/pubOpterDerviceMJ.h"
#include "devicelib/pubOpterPublic.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Personnel;

namespace {

constexpr int kEmployeeFunctionId = 3;

// Column widths of the list grid in twips, columns 1 to 21.
const int kEmployeeColumnTwips[] = {400, 1500, 1500, 1500, 3000, 1500, 2500, 500, 1200, 1500, 1000,
                            1000, 1000, 1000, 1700, 1500, 3000, 1500, 1500, 3000, 2000};

// Turns a missing date into empty text. ListSelect joins begin and end date with ||, where a
// single NULL would make the whole result NULL; with this, a missing end date still gives the
// begin date and a comma.
QString Dated(const QString &column) { return QStringLiteral("coalesce(%1,'')").arg(Dialect::DateText(column)); }

} // namespace

frmEmployee::frmEmployee(QWidget *parent) : ListWindow(QStringLiteral("frmEmployee"), kEmployeeFunctionId, parent)
{
    ToolBar()->setObjectName(QStringLiteral("ToolBarFrm"));
    SetCountKey(QStringLiteral("Tip3"));

    Frame1 = NamedControl<QGroupBox>("Frame1", this);
    Label4 = NamedControl<QLabel>("Label4", Frame1);
    txtEmpId = NamedControl<QLineEdit>("txtEmpId", Frame1);
    CmdBrowse = NamedControl<QPushButton>("CmdBrowse", Frame1);
    CmdBrowse->setText(QStringLiteral("..."));
    Label3 = NamedControl<QLabel>("Label3", Frame1);
    cmbDepart = NamedControl<QComboBox>("cmbDepart", Frame1);
    auto *row = new QHBoxLayout(Frame1);
    row->addWidget(Label4);
    row->addWidget(txtEmpId, 1);
    row->addWidget(CmdBrowse);
    row->addWidget(Label3);
    row->addWidget(cmbDepart, 1);
    cmdMessage = NamedControl<QPushButton>("cmdMessage", this);
    cmdMessage->hide();
    ACRptEngine1 = new ACRptEngine(this);
    ACRptEngine1->setObjectName(QStringLiteral("ACRptEngine1"));
    // Index 0 of the base window's layout keeps its place, with cmdMessage and then the search
    // frame inserted after it.
    if (auto *box = qobject_cast<QVBoxLayout *>(layout())) {
        box->insertWidget(1, cmdMessage);
        box->insertWidget(2, Frame1);
    }
    connect(CmdBrowse, &QPushButton::clicked, this, [this] { CmdBrowse_Click(); });

    LoadDepartments();
    // Every command tests its own right, so the editor's save-and-add-another is tested as well.
    AddCommand(QStringLiteral("cmdFind"), QStringLiteral("Find"), 0, [this] { cmdFind_Click(); });
    AddCommand(QStringLiteral("cmdNew"), QStringLiteral("Add"), 0, [this] { cmdNew_Click(); });
    AddCommand(QStringLiteral("cmdBakAdd"), QStringLiteral("BakAdd"), 0, [this] { OpenBatchEnrolment(); });
    AddCommand(QStringLiteral("cmdUpdate"), QStringLiteral("Update"), 0, [this] { OpenEmployeeForEdit(); });
    AddCommand(QStringLiteral("cmdDelete"), QStringLiteral("Dele"), 0, [this] { DeleteEmployees(); });
    AddCommand(QStringLiteral("cmdRegLost"), QStringLiteral("RegLost"), 0, [this] { OpenLostCardWindow(); });
    // Reading is started and stopped from the toolbar only.
    PopupMenu()->removeAction(AddCommand(QStringLiteral("cmdRead"), QStringLiteral("Read"), 0, [this] { cmdRead_Click(); }));
    PopupMenu()->removeAction(AddCommand(QStringLiteral("cmdStop"), QStringLiteral("StopRead"), 0, [this] { StopCardReading(); }));
    AddCommand(QStringLiteral("cmdPrint"), QStringLiteral("Print"), 0, [this] { cmdPrint_Click(); });
    AddCommand(QStringLiteral("cmdFrom"), QStringLiteral("Import"), 0, [this] { OpenEmployeeImport(); });
    AddCommand(QStringLiteral("cmdExcel"), QStringLiteral("Export"), 0, [this] { ExportEmployeeList(); });
    AddCommand(QStringLiteral("cmdAll"), QStringLiteral("SeleAll"), 0, [this] { SelectAll(); });
    AddCommand(QStringLiteral("cmdAllDel"), QStringLiteral("DeleAll"), 0, [this] { ClearAll(); });
    AddCommand(QStringLiteral("cmdClose"), QStringLiteral("Close"), 0, [this] { CloseWindow(); });
    // At the start no reading runs, so only Read can be pressed.
    Command(QStringLiteral("cmdRead"))->setEnabled(true);
    Command(QStringLiteral("cmdStop"))->setEnabled(false);
    SetUpControllerReading();
    LoadCaption();
}

frmEmployee::~frmEmployee() = default;

void frmEmployee::LoadCaption()
{
    setWindowTitle(Text(QStringLiteral("Caption")));
    Label3->setText(Text(QStringLiteral("Depart")));
    Label4->setText(Text(QStringLiteral("Employee")));
}

// The "All" text has to stand first in the box, because cmdFind_Click takes index 0 as no
// department chosen.
void frmEmployee::LoadDepartments()
{
    FillDepartBox(cmbDepart, Text(QStringLiteral("All")));
}

// Shows the refusal itself, so a caller only has to return on false.
bool frmEmployee::TestRight(int position)
{
    if (HasRight(gUserRights, kEmployeeFunctionId, position))
        return true;
    ShowNoRight(position, QString::number(kEmployeeFunctionId));
    return false;
}

// Row 0 is the header, so a list with one employee has two rows.
bool frmEmployee::HasRows() const { return Grid()->Rows() > 1; }

// Builds the select without conditions or order. The column order is fixed by the grid: vEmp_ID is
// second and vDepart fifth, the columns OpenEmployeeForEdit reads, and photo is the 21st, which
// FormatEmployeeGrid shows as a tick. Moving a column here means changing those places too.
QString frmEmployee::ListSelect() const
{
    // Both choices give the column the name vCardNo, so the result has the same column names
    // whichever number is shown.
    const QString card = gCardShowType == 2 ? QStringLiteral("vCardNoD AS vCardNo") : QStringLiteral("vCardNo");
    // One text for both engines; only the date formatting comes from the engine's dialect. The
    // photo column tells whether a photo is stored (a tick) instead of carrying its bytes.
    return QStringLiteral("select '' AS Tick,vEmp_ID,vEmp_Name,") + card
           + QStringLiteral(",vDepart,vDoorPassword,") + Dated(QStringLiteral("dBeginDate")) + QStringLiteral("||','||")
           + Dated(QStringLiteral("dEndDate")) + QStringLiteral(" AS dBeginEndDate,vEmpSex,vEmpPosition,")
           + Dated(QStringLiteral("dEmpBirthday")) + QStringLiteral(" AS dEmpBirthday,vEmpEduBackground,vEmpPoliticalBackground,"
                                                                  "vEmpNation,vEmpProvinceName,vEmpIdentifyCode,vEmpPhoneNO,vEmpAddress,")
           + Dated(QStringLiteral("dEmpWorkIn")) + QStringLiteral(" AS dEmpWorkIn,") + Dated(QStringLiteral("dEmpWorkOut"))
           + QStringLiteral(" AS dEmpWorkOut,EmpMemo,CASE WHEN photo IS NULL THEN '' ELSE '-1' END AS photo,bWorkAttend from Employee");
}

void frmEmployee::cmdFind_Click()
{
    if (!TestRight(RightKind::Open))
        return;
    QVariantList params;
    QStringList where =
        EmployeeSearchConditions(txtEmpId->text(), cmbDepart->currentIndex() > 0 ? cmbDepart->currentText() : QString(), &params);
    // The date is appended after the values that EmployeeSearchConditions supplied, matching the
    // place of its condition at the end of `where`. An employee without a leaving date fails the
    // comparison with NULL and is left out.
    if (ViewWorkOut) {
        where << QStringLiteral("dEmpWorkOut<=?");
        params << QDate::currentDate();
    }
    QString sql = ListSelect();
    if (!where.isEmpty())
        sql += QStringLiteral(" where ") + where.join(QStringLiteral(" and "));
    gListSql = sql + QStringLiteral(" order by ") + Dialect::ByCharacters(QStringLiteral("vEmp_ID"));
    // Text and values must be saved together: LoadData and cmdPrint_Click use m_listParams only
    // while gListSql still equals this copy.
    m_listSqlOfParams = gListSql;
    m_listParams = params;
    LoadData();
}

void frmEmployee::LoadData()
{
    // The values belong to the text this window built; another window's list has none. The list
    // shows its first screen at once and reads the rest as the grid goes on.
    LoadDataWith(gListSql == m_listSqlOfParams ? m_listParams : QVariantList());
}

void frmEmployee::FormatGrid() { FormatEmployeeGrid(); }

void frmEmployee::FormatEmployeeGrid()
{
    CoolGrid *grid = Grid();
    grid->SetFormatString(Text(QStringLiteral("FormatString")));
    grid->SetColBoolean(1);
    grid->SetColBoolean(21);
    grid->SetRowHeightMin(300);
    // The array starts with column 1, hence c - 1: column 1 takes entry 0 (400) and column 21
    // takes entry 20 (2000).
    for (int c = 1; c <= 21; ++c)
        grid->SetColWidth(c, kEmployeeColumnTwips[c - 1]);
}

// The row is not needed, since OpenEmployeeForEdit reads the grid's current row.
void frmEmployee::GridDoubleClicked(int row)
{
    Q_UNUSED(row);
    OpenEmployeeForEdit();
}

void frmEmployee::cmdNew_Click()
{
    // Save-and-add-another opens a fresh editor, with its own right test, once the last has closed.
    for (;;) {
        // Tested on each round, so going on to another employee needs the add right again.
        if (!TestRight(RightKind::Add))
            return;
        frmEmployeeAdd editor(this);
        editor.ListWindowRef = this;
        const QDate today = QDate::currentDate();
        editor.beginDate->setDate(QDate(2000, 1, 1));
        // A new card is valid for twenty years from today, so it never arrives expired.
        editor.endDate->setDate(today.addYears(20));
        editor.dtpBirthday->setDate(today);
        editor.dtpWorkIn->setDate(today);
        // A leaving date twenty years ahead keeps a new employee out of the ViewWorkOut search,
        // which asks for dates up to today.
        editor.dtpWorkOut->setDate(today.addYears(20));
        editor.chkIsAttend->setChecked(true);
        QString next;
        try {
            // The next code is fetched before the dialog opens. If that fails, the error is shown
            // and no editor appears.
            next = GetNextCode(QStringLiteral("prcEmployee"));
        } catch (const RuntimeError &e) {
            ShowErrorMessage(windowTitle(), QStringLiteral("cmdNew_Click"), e);
            return;
        }
        editor.txtId->setText(next);
        editor.Mode = QStringLiteral("new");
        Ui::RunModal(&editor);
        if (!editor.GoOn())
            return;
    }
}

void frmEmployee::OpenEmployeeForEdit()
{
    if (!TestRight(RightKind::Change))
        return;
    if (!HasRows())
        return;
    // Without a current row the first employee is taken, so the command also works right after the
    // list has loaded.
    const int row = Grid()->Row() > 0 ? Grid()->Row() : 1;
    frmEmployeeAdd editor(this);
    editor.ListWindowRef = this;
    if (QTreeWidgetItem *node = editor.Tree().FindNode(Grid()->TextMatrix(row, 5).trimmed()))
        editor.TV->setCurrentItem(node);
    // The operator's departments limit this query as well, not just the list. The employee's
    // placeholder comes first in the text, so the id precedes limit.params.
    const SqlFilter limit = DepartCondition(QStringLiteral("vDepart"));
    Recordset rs = ExecuteSql(QStringLiteral("select * from Employee where vEmp_id=?") + limit.sql,
                              QVariantList{Grid()->TextMatrix(row, 2).trimmed()} + limit.params);
    if (rs.IsOpen() && !rs.Eof())
        editor.FillFromRecord(rs);
    editor.Mode = QStringLiteral("update");
    Ui::RunModal(&editor);
    // The list is refreshed before a new employee is started, so the edit just saved already shows
    // behind the next editor.
    const bool goOn = editor.GoOn();
    cmdFind_Click();
    // Save-and-add-another goes on to a new employee, with the add right tested as for New.
    if (goOn)
        cmdNew_Click();
}

// Deletes the ticked employees, each in a batch of its own, together with their rows in the other
// registers and the rights of their cards. The question comes before the ticks are looked at, so
// an operator who ticked nothing is told so only after answering Yes.
void frmEmployee::DeleteEmployees()
{
    if (!TestRight(RightKind::Delete))
        return;
    if (!HasRows())
        return;
    if (ErrorBox(Text(QStringLiteral("DeleAsk")), Ui::Icon::Exclamation, Ui::Buttons::YesNo, this) != Ui::Answer::Yes)
        return;
    // The leave, sign-card and shift registers come with later parts of the program.
    QStringList others;
    // The table is looked for first because a delete from a missing table would fail the
    // employee's whole batch, and the employee would stay.
    if (TableExists(QStringLiteral("SignCard")))
        others << QStringLiteral("delete from SignCard where emp_id=?");
    if (TableExists(QStringLiteral("Regleave")))
        others << QStringLiteral("delete from Regleave where emp_id=?");
    if (TableExists(QStringLiteral("MoreShiftSchcme")))
        others << QStringLiteral("delete from MoreShiftSchcme where vEmp_ID=?");
    const QVector<int> ticked = Grid()->TickedRows();
    // A deleted person's card must stop opening doors: its rights leave the controllers first.
    ControllerExchange link;
    RightSender sender(link);
    QList<QPair<QString, QStringList>> unconfirmed;
    for (int row : ticked) {
        const QString id = Grid()->TextMatrix(row, 2);
        // One employee's rows go together: a failure keeps all of them and the next one goes on.
        QList<SqlStatement> statements{{QStringLiteral("delete from Employee where vEmp_ID=?"), {id}}};
        // Each of these statements has exactly one placeholder, the employee's id. A further
        // register added to `others` must keep to that.
        for (const QString &sql : others)
            statements.append({sql, {id}});
        // The card number has to be read before the batch runs, since the batch deletes the row
        // that holds it. No row or a failed query gives an empty number.
        Recordset card = ExecuteSql(QStringLiteral("select vCardNoH from Employee where vEmp_ID=?"), {id});
        const QString hex = card.IsOpen() && !card.Eof() ? card.Text(0).trimmed() : QString();
        QStringList failed;
        statements += RemoveCardRights(sender, hex, &failed);
        // A failure at a controller does not stop the deletion. The card and its failures are
        // collected here and reported once, after the loop has gone through all ticked employees.
        if (!failed.isEmpty())
            unconfirmed.append({hex, failed});
        ExecuteBatch(statements);
    }
    ReportUnconfirmedRights(unconfirmed, this);
    if (ticked.isEmpty()) {
        ErrorBox(Text(QStringLiteral("ErrTip1")), Ui::Icon::Exclamation, Ui::Buttons::Ok, this);
        return;
    }
    ReopenConnection();
    cmdFind_Click();
}

void frmEmployee::cmdPrint_Click()
{
    if (!TestRight(RightKind::Print))
        return;
    if (!HasRows() || gListSql.isEmpty())
        return;
    // When another window has put its own query into gListSql, the values kept here do not fit it
    // and an empty list is passed instead.
    const QVariantList params = gListSql == m_listSqlOfParams ? m_listParams : QVariantList();
    PrintRecordList(this, ACRptEngine1, QStringLiteral("Employee"), gListSql, params);
}

void frmEmployee::ExportEmployeeList()
{
    if (!TestRight(RightKind::Export))
        return;
    if (!HasRows())
        return;
    frmExportExcel exporter(this);
    exporter.CallerName = QStringLiteral("frmEmployee");
    Ui::RunModal(&exporter);
}

void frmEmployee::CmdBrowse_Click()
{
    const QString chosen = QuickFind(QStringLiteral("frmRegleaveInfo"), this);
    // An empty choice leaves the typed id as it was. The list changes only with the next Find.
    if (!chosen.isEmpty())
        txtEmpId->setText(chosen);
}

void frmEmployee::OpenBatchEnrolment()
{
    if (!TestRight(RightKind::Add))
        return;
    std::unique_ptr<QWidget> window(CreateRegisteredWindow(QStringLiteral("frmBakAddEmp")));
    if (!window)
        return; // the batch enrolment is not part of this program yet
    // The unique_ptr owns the window, so deletion on close must be off; otherwise the window would
    // be destroyed twice. The import and lost-card windows are handled the same way.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    if (auto *list = window->findChild<QTreeWidget *>(QStringLiteral("ListView1")))
        list->clear();
    ShowModal(window.get(), this);
}

// Opens the import window and refreshes the list afterwards. The open right is checked with
// HasRight before the refresh, because cmdFind_Click would answer a missing right with a message
// the operator did not ask for.
void frmEmployee::OpenEmployeeImport()
{
    if (!TestRight(RightKind::Export))
        return;
    std::unique_ptr<QWidget> window(CreateRegisteredWindow(QStringLiteral("frmEmployeeImport")));
    if (!window)
        return;
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->setProperty("ImportType", QStringLiteral("Employee"));
    // This list may close while the import reads (the event loop runs).
    const QPointer<frmEmployee> alive(this);
    ShowModal(window.get(), this);
    // The imported employees show without a Find, to an operator who may open the list.
    if (alive && HasRight(gUserRights, kEmployeeFunctionId, RightKind::Open))
        cmdFind_Click();
}

void frmEmployee::OpenLostCardWindow()
{
    if (!TestRight(RightKind::Change))
        return;
    if (!HasRows())
        return;
    // While cards are being read the lost-card window is refused with a message; reading has to be
    // stopped first.
    if (m_readingFlag == 1) {
        ErrorBox(Text(QStringLiteral("Tip2")), Ui::Icon::Exclamation, Ui::Buttons::Ok, this);
        return;
    }
    std::unique_ptr<QWidget> window(CreateRegisteredWindow(QStringLiteral("frmRegLost")));
    if (!window)
        return;
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    ShowModal(window.get(), this);
    cmdFind_Click();
}

// Closes at once when no reading loop runs. Otherwise the request is noted in m_closeWhenDone and
// the event ignored, because the loop still uses this window and would return into a destroyed
// object.
void frmEmployee::closeEvent(QCloseEvent *event)
{
    if (m_loopDepth > 0) {
        // A reading loop is running inside this window: let it end, then close.
        m_readingFlag = 0;
        // Clearing the flag ends the loop's own work; a live reading must also be told to stop.
        if (m_reading->LiveReading() == 1)
            m_reading->Stop();
        m_closeWhenDone = true;
        event->ignore();
        return;
    }
    // Reached only on a real close, so a close that was put off leaves the ViewWorkOut filter as
    // it was.
    ViewWorkOut = false;
    ListWindow::closeEvent(event);
}

/*
 * Keeps a grid of temporary cards in step with the CardTempManage table. A find builds one filter
 * from the search box or the department box plus the operator's department limit, and stores it as
 * a list statement and a print statement that share their parameters. Adding, changing and
 * deleting run the find again, so the grid shows what the table now holds. During a reading,
 * CardReading hands swiped cards back through callbacks; each accepted card is written to the
 * grid's current row, which then moves down until the reading ends at the last row.
 */
#include "cards/frmCardTempManage.h"

#include "controllers/CardReading.h"
#include "cards/frmCardTempManageAdd.h"
#include "core/CardNumber.h"
#include "core/CardTables.h"
#include "core/Database.h"
#include "core/Dialect.h"
#include "core/ErrorReport.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "core/Rights.h"
#include "core/RuntimeError.h"
#include "core/TextRules.h"
#include "shell/PersonnelUi.h"
#include "shell/frmQFind.h"
#include "reports/ACRptEngine.h"
#include "platform/NamedControl.h"
#include "platform/Ui.h"
#include "shell/RecordListPrint.h"
#include "shell/VisibleLists.h"
#include "shell/WindowRegistry.h"

#include <QCloseEvent>
#include <QComboBox>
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
const QString kCardTempManageSection = QStringLiteral("frmCardTempManage");
constexpr int kFunctionId = 74;
// Grid column numbers follow the field order of ListSelect(): Tick is 1, Id 2, vEmpId 3, vEmpName
// 4 and the card number 5. A field put in before these shifts both constants, and the widths below
// with them.
constexpr int kIdCol = 2;
constexpr int kCardCol = 5;
// Column widths in twips, columns 1 to 16.
const int kColumnTwips[] = {400, 1500, 1500, 1500, 1500, 2000, 1200, 2000, 2000, 1500, 600, 1500, 2000, 3000, 2000, 3000};

// The list's columns; the print adds the photo.
QString ListSelect(bool withPhoto)
{
    // Show type 2 lists the decimal form, any other type vCardNo. Both come out under the name
    // vCardNo26, so the list has one layout either way. cmdFind_Click() makes the same choice, so
    // a typed number is compared with the form the operator sees.
    const QString card = gCardShowType == 2 ? QStringLiteral("vCardNoD") : QStringLiteral("vCardNo");
    // EmpPic is added last, so the sixteen fields before it keep the same order in the print as in
    // the grid.
    return QStringLiteral("select '' AS Tick,Id,vEmpId,vEmpName,") + card + QStringLiteral(" AS vCardNo26,VisitDepart,VisitEmployee,")
           + Dialect::DateText(QStringLiteral("dBeginDate")) + QStringLiteral(" AS dBeginDate1,")
           + Dialect::DateText(QStringLiteral("dEndDate")) + QStringLiteral(" AS dEndDate1,EmpCompany,EmpSex,")
           + Dialect::DateText(QStringLiteral("dBirthday"))
           + QStringLiteral(" AS dBirthday1,vEmpIdentyCode,vEmpAddree,VisitCause,VisitMemo")
           + (withPhoto ? QStringLiteral(",EmpPic") : QString()) + QStringLiteral(" from CardTempManage");
}
} // namespace

frmCardTempManage::frmCardTempManage(QWidget *parent) : ListWindow(kCardTempManageSection, kFunctionId, parent)
{
    ToolBar()->setObjectName(QStringLiteral("ToolBarFrm"));
    SetCountKey(QStringLiteral("Tip4"));

    Frame1 = NamedControl<QGroupBox>("Frame1", this);
    Label3 = NamedControl<QLabel>("Label3", Frame1);
    cmbDepart = NamedControl<QComboBox>("cmbDepart", Frame1);
    cmbDepart->setMinimumWidth(CoolGrid::TwipsToPixels(2000));
    Label4 = NamedControl<QLabel>("Label4", Frame1);
    txtEmpId = NamedControl<QLineEdit>("txtEmpId", Frame1);
    txtEmpId->setMaxLength(50);
    CmdBrowse = NamedControl<QPushButton>("CmdBrowse", Frame1);
    CmdBrowse->setText(QStringLiteral("..."));
    auto *row = new QHBoxLayout(Frame1);
    row->addWidget(Label3);
    row->addWidget(cmbDepart, 1);
    row->addWidget(Label4);
    row->addWidget(txtEmpId, 1);
    row->addWidget(CmdBrowse);
    cmdMessage = NamedControl<QPushButton>("cmdMessage", this);
    cmdMessage->hide();
    ACRptEngine1 = new ACRptEngine(this);
    ACRptEngine1->setObjectName(QStringLiteral("ACRptEngine1"));
    // The message button and the filter frame follow the first item of the base window's layout.
    // They take turns there: onReading shows the one and hides the other.
    if (auto *box = qobject_cast<QVBoxLayout *>(layout())) {
        box->insertWidget(1, cmdMessage);
        box->insertWidget(2, Frame1);
    }
    connect(CmdBrowse, &QPushButton::clicked, this, [this] { CmdBrowse_Click(); });

    // Each handler tests its own right, so the editor's save-and-add-another is tested as a click is.
    AddCommand(QStringLiteral("cmdFind"), QStringLiteral("Find"), 0, [this] { cmdFind_Click(); });
    AddCommand(QStringLiteral("cmdNew"), QStringLiteral("Add"), 0, [this] { cmdNew_Click(); });
    AddCommand(QStringLiteral("cmdUpdate"), QStringLiteral("Update"), 0, [this] { cmdUpdate_Click(); });
    AddCommand(QStringLiteral("cmdDelete"), QStringLiteral("Dele"), 0, [this] { cmdDelete_Click(); });
    // Reading is started and stopped from the toolbar only.
    PopupMenu()->removeAction(AddCommand(QStringLiteral("cmdRead"), QStringLiteral("Read"), 0, [this] { cmdRead_Click(); }));
    PopupMenu()->removeAction(AddCommand(QStringLiteral("cmdStop"), QStringLiteral("Stop"), 0, [this] { cmdStop_Click(); }));
    AddCommand(QStringLiteral("cmdPrint"), QStringLiteral("Print"), 0, [this] { cmdPrint_Click(); });
    AddCommand(QStringLiteral("cmdFrom"), QStringLiteral("Import"), 0, [this] { cmdFrom_Click(); });
    AddCommand(QStringLiteral("cmdExcel"), QStringLiteral("Export"), 0, [this] { cmdExcel_Click(); });
    AddCommand(QStringLiteral("cmdAll"), QStringLiteral("SeleAll"), 0, [this] { SelectAll(); });
    AddCommand(QStringLiteral("cmdAllDel"), QStringLiteral("DeleAll"), 0, [this] { ClearAll(); });
    AddCommand(QStringLiteral("cmdClose"), QStringLiteral("Close"), 0, [this] { CloseWindow(); });
    Command(QStringLiteral("cmdRead"))->setEnabled(true);
    Command(QStringLiteral("cmdStop"))->setEnabled(false);

    m_reading = std::make_unique<CardReading>(this, CardReadingKeys{kCardTempManageSection, QStringLiteral("Tip1"),
                                                                    QStringLiteral("Tip3"), QStringLiteral("Tip2"),
                                                                    QStringLiteral("StartErr"), QStringLiteral("StopErr")});
    // Read and Stop are enabled in turn, and the filter frame gives way to the reading's message.
    // With `reading` false the same lines put everything back.
    m_reading->onReading = [this](bool reading, const QString &message) {
        Command(QStringLiteral("cmdRead"))->setEnabled(!reading);
        Command(QStringLiteral("cmdStop"))->setEnabled(reading);
        Frame1->setVisible(!reading);
        cmdMessage->setText(message);
        cmdMessage->setVisible(reading);
    };
    m_reading->onNotStarted = [this] { Frame1->show(); };
    m_reading->onCard = [this](const CardForms &card, const QString &shown) { HandCard(card, shown); };
    // The end of a reading lists the table afresh, then carries out a close that closeEvent() had
    // put off through m_closeWhenDone.
    m_reading->onClosing = [this] {
        Frame1->show();
        cmdFind_Click();
        if (m_closeWhenDone)
            CloseWindow();
    };

    // The department box must be filled before the first find. An empty box has index -1, not 0,
    // and cmdFind_Click() would then filter on a blank department instead of listing all.
    LoadDepartments();
    setWindowTitle(Text(QStringLiteral("Caption")));
    Label3->setText(Text(QStringLiteral("Depart")));
    Label4->setText(Text(QStringLiteral("ByDepart")));
    // An operator without the open right never gets past the first test in cmdFind_Click(), so the
    // print statement stays empty and cmdPrint_Click() has nothing to print.
    m_printSql.clear();
    cmdFind_Click();
}

frmCardTempManage::~frmCardTempManage() = default;

void frmCardTempManage::LoadDepartments()
{
    FillDepartBox(cmbDepart, Text(QStringLiteral("All")));
}

// Tells the operator about a missing right itself, so callers simply return on false and show no
// message of their own.
bool frmCardTempManage::TestRight(int position)
{
    if (HasRight(gUserRights, kFunctionId, position))
        return true;
    ShowNoRight(position, QString::number(kFunctionId));
    return false;
}

// Row 0 holds the headings, so a list with no cards still counts one row.
bool frmCardTempManage::HasRows() const { return Grid()->Rows() > 1; }

// A typed search takes precedence over the department box, while the operator's department limit
// is added in both cases. Each condition adds its values to `params` in the same order as its
// question marks stand in the text; a new condition must keep that order, or values reach the
// wrong columns.
void frmCardTempManage::cmdFind_Click()
{
    if (!TestRight(RightKind::Open))
        return;
    QStringList where;
    QVariantList params;
    const QString search = txtEmpId->text();
    if (!search.trimmed().isEmpty()) {
        const QString card = gCardShowType == 2 ? QStringLiteral("vCardNoD") : QStringLiteral("vCardNo");
        where << TypedSearch({QStringLiteral("vEmpId"), QStringLiteral("vEmpName"), card}, search, &params);
    } else if (cmbDepart->currentIndex() != 0) {
        where << QStringLiteral("VisitDepart=?");
        params << cmbDepart->currentText();
    }
    // The limit applies even with index 0 chosen, so "All" means all departments this operator may
    // see. An empty text means there is nothing to limit.
    const SqlFilter limit = DepartCondition(QStringLiteral("VisitDepart"), QString());
    if (!limit.sql.isEmpty()) {
        where << limit.sql;
        params += limit.params;
    }
    // Only the conditions depend on `where`; the sort is always added. With a department chosen
    // and no limit this gives " where VisitDepart=? order by ...", with neither just " order by
    // ...".
    const QString filter = (where.isEmpty() ? QString() : QStringLiteral(" where ") + where.join(QStringLiteral(" and ")))
                           + QStringLiteral(" order by ") + Dialect::ByCharacters(QStringLiteral("vEmpId"));
    // gListSql is a global that other list windows write too. The copy in m_listSqlOfParams lets
    // LoadData() see whether the text is still the one m_listParams was built for.
    gListSql = ListSelect(false) + filter;
    m_printSql = ListSelect(true) + filter;
    m_listSqlOfParams = gListSql;
    m_listParams = params;
    LoadData();
}

void frmCardTempManage::LoadData()
{
    // The values belong to the text this window built; another window's list has none.
    LoadDataWith(gListSql == m_listSqlOfParams ? m_listParams : QVariantList());
}

void frmCardTempManage::FormatGrid()
{
    CoolGrid *grid = Grid();
    // Seventeen columns are column 0 and the sixteen selected fields. Only column 1, the tick, can
    // be edited; the other cells change through the editor or a reading.
    grid->SetCols(17);
    grid->SetFormatString(Text(QStringLiteral("FormatString1")));
    grid->SetColBoolean(1, true);
    grid->SetEditableCols({1});
    for (int c = 1; c <= 16; ++c)
        grid->SetColWidth(c, kColumnTwips[c - 1]);
}

// The editor works on the grid's current row, so the row passed in is not needed.
void frmCardTempManage::GridDoubleClicked(int row)
{
    Q_UNUSED(row);
    cmdUpdate_Click();
}

void frmCardTempManage::CmdBrowse_Click()
{
    const QString chosen = QuickFind(QStringLiteral("frmCardTempManage"), this);
    if (!chosen.isEmpty())
        txtEmpId->setText(chosen);
}

void frmCardTempManage::cmdNew_Click()
{
    // Save-and-add-another opens a fresh editor, with its own right test, once the last has closed.
    for (;;) {
        if (!TestRight(RightKind::Add))
            return;
        // A new editor in each round reads the taken numbers again, so the card just saved is no
        // longer offered as free.
        frmCardTempManageAdd editor(this);
        editor.ListWindowRef = this;
        editor.SetNewCardDefaults();
        editor.Mode = QStringLiteral("new");
        Ui::RunModal(&editor);
        // The list is refreshed after a cancelled editor as well. GoOn() is true only after a
        // successful save through the add-another button, so a cancel ends the loop.
        cmdFind_Click();
        if (!editor.GoOn())
            return;
    }
}

void frmCardTempManage::cmdUpdate_Click()
{
    if (!TestRight(RightKind::Change))
        return;
    if (!HasRows())
        return;
    // With no current row the first card is taken; row 0 is the headings and has no Id.
    const int row = Grid()->Row() > 0 ? Grid()->Row() : 1;
    frmCardTempManageAdd editor(this);
    editor.ListWindowRef = this;
    // The record is read again by its Id, because the grid lacks the photo and may show older
    // values than the table.
    Recordset rs = ExecuteSql(QStringLiteral("select * from CardTempManage where Id=?"), {Grid()->TextMatrix(row, kIdCol).trimmed().toInt()});
    if (rs.IsOpen() && !rs.Eof())
        editor.FillFromRecord(rs);
    editor.Mode = QStringLiteral("update");
    // SaveDB() finds the row to write by the number in cmbId. If it could be changed here, the
    // save would go to another card's row.
    editor.cmbId->setEnabled(false);
    Ui::RunModal(&editor);
    cmdFind_Click();
}

void frmCardTempManage::cmdDelete_Click()
{
    if (!TestRight(RightKind::Delete))
        return;
    if (!HasRows())
        return;
    if (ErrorBox(Text(QStringLiteral("DeleAsk")), Ui::Icon::Exclamation, Ui::Buttons::YesNo, this) != Ui::Answer::Yes)
        return;
    const QVector<int> ticked = Grid()->TickedRows();
    if (ticked.isEmpty()) {
        ErrorBox(Text(QStringLiteral("SeleFirst")), Ui::Icon::Exclamation, Ui::Buttons::Ok, this);
        return;
    }
    QStringList ids;
    for (int row : ticked)
        ids << Grid()->TextMatrix(row, kIdCol).trimmed();
    // Looked up before the deletes, so the answer cannot depend on rows that are already gone. The
    // ids were copied from the grid first, because the find at the end replaces its rows.
    const QStringList withRights = TempCardsWithRights(ids);
    // Each card goes on its own; one that fails stays and the next goes on.
    for (const QString &id : ids)
        ExecuteSql(QStringLiteral("delete from CardTempManage where Id=?"), {id.toInt()});
    // The rights rows stay: the controllers keep those cards until the rights are uploaded again.
    if (!withRights.isEmpty())
        TellRightsStay(withRights);
    ReopenConnection();
    cmdFind_Click();
}

void frmCardTempManage::cmdPrint_Click()
{
    if (!TestRight(RightKind::Print))
        return;
    if (m_printSql.isEmpty())
        return;
    const QVariantList params = gListSql == m_listSqlOfParams ? m_listParams : QVariantList();
    PrintRecordList(this, ACRptEngine1, QStringLiteral("CardTempManage"), m_printSql, params);
}

void frmCardTempManage::cmdFrom_Click()
{
    // There is no import right of its own: the export right allows it.
    if (!TestRight(RightKind::Export))
        return;
    std::unique_ptr<QWidget> window(CreateRegisteredWindow(QStringLiteral("frmEmployeeImport")));
    if (!window)
        return;
    // The unique_ptr owns the window. If closing deleted it as well, it would be destroyed twice.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->setProperty("ImportType", kCardTempManageSection);
    // This list may close while the import reads (the event loop runs).
    const QPointer<frmCardTempManage> alive(this);
    ShowModal(window.get(), this);
    // The imported cards show without a Find, to an operator who may open the list.
    if (alive && HasRight(gUserRights, kFunctionId, RightKind::Open))
        cmdFind_Click();
}

void frmCardTempManage::cmdExcel_Click()
{
    if (!TestRight(RightKind::Export))
        return;
    if (!HasRows())
        return;
    RunExportWindow(this, kCardTempManageSection);
}

void frmCardTempManage::cmdRead_Click()
{
    // A second start while one reading runs is ignored. The other tests come before Run() because
    // a swiped card needs a row to go into and a controller to come from.
    if (m_reading->Running())
        return;
    if (!TestRight(RightKind::Add))
        return;
    if (!HasRows())
        return;
    if (!CardReading::ControllerRegistered()) {
        ErrorBox(Text(QStringLiteral("AddMacFirst")), Ui::Icon::Exclamation, Ui::Buttons::Ok, this);
        return;
    }
    m_reading->Run();
}

void frmCardTempManage::cmdStop_Click()
{
    m_reading->Stop();
    Frame1->show();
}

// Writes all three forms of the number in one statement, so they cannot end up describing
// different cards. A failure is thrown, which keeps HandCard() from showing a number in the grid
// that was not stored.
void frmCardTempManage::WriteCardToRow(const QString &card, const QString &decimal, const QString &hex)
{
    const int row = Grid()->Row() > 0 ? Grid()->Row() : 1;
    QString failure;
    if (!ExecuteBatch({{QStringLiteral("update CardTempManage set vCardNo=?,vCardNoD=?,vCardNoH=? where Id=?"),
                        {card, decimal, hex, Grid()->TextMatrix(row, kIdCol).trimmed().toInt()}}},
                      &failure))
        throw RuntimeError(ErrNo::UpdateFailed, failure);
}

void frmCardTempManage::HandCard(const CardForms &card, const QString &shown)
{
    // The message already ends with the hint to swipe.
    const QString message = m_reading->Message();
    // A card of another temporary card or of an employee, by its display or hex form, is not
    // given twice.
    const CardHolderKind holder = CardTakenBy(card.display, card.hex);
    // No slot is exempted here, unlike in the editor's save, so a card swiped again for the row
    // that already holds it is refused too. The current row stays and the next swipe is tried on
    // it.
    if (holder != CardHolderKind::None) {
        cmdMessage->setText(message + QLatin1Char('[') + shown + QLatin1Char(']')
                            + Text(holder == CardHolderKind::TempCard ? QStringLiteral("ErrTip1") : QStringLiteral("EmpCardTaken")));
        return;
    }
    cmdMessage->setText(message);
    CoolGrid *grid = Grid();
    // With three cards Rows() is 4 and `last` is 3. A card given to row 2 moves the current row to
    // 3; if row 3 already has a card the reading ends there, otherwise it waits for one more
    // swipe.
    const int last = grid->Rows() - 1;
    const int row = grid->Row() > 0 ? grid->Row() : 1;
    const QString old = grid->TextMatrix(row, kCardCol).trimmed();
    // A row that has a card is changed only after a Yes. After a No the row stays current and the
    // next swipe asks again, except on the last row, where the reading ends.
    if (!old.isEmpty()) {
        const QString ask = QLatin1Char('[') + grid->TextMatrix(row, kIdCol).trimmed() + QStringLiteral("][") + old + QLatin1Char('-')
                            + shown + QStringLiteral("]\r\n") + Text(QStringLiteral("ErrTip2"));
        if (Ui::MsgBox(ask, LangText(QStringLiteral("Public"), QStringLiteral("Question")), Ui::Icon::Question, Ui::Buttons::YesNo,
                       this)
            != Ui::Answer::Yes) {
            if (row == last)
                FinishReading();
            return;
        }
    }
    // Asked before the write, while the row still holds the old card. A row that had no card
    // replaces nothing, so it is not looked up.
    const QStringList hadRights = old.isEmpty() ? QStringList() : TempCardsWithRights({grid->TextMatrix(row, kIdCol).trimmed()});
    WriteCardToRow(card.display, card.decimal, card.hex);
    grid->SetTextMatrix(row, kCardCol, shown);
    // The old card's rights stay on the controllers until the temporary-card rights go up again.
    if (!hadRights.isEmpty())
        TellRightsStay(hadRights);
    if (row == last) {
        FinishReading();
        return;
    }
    grid->SetRow(row + 1);
    // Ending here spares the operator the replace question on a last row that already has its
    // card. Filled rows further up are not skipped; they are asked about.
    if (row + 1 == last && !grid->TextMatrix(last, kCardCol).trimmed().isEmpty())
        FinishReading();
}

// The ids go into the text as one list: cards 3 and 7 give "3, 7".
void frmCardTempManage::TellRightsStay(const QStringList &ids)
{
    ErrorBox(Text(QStringLiteral("PowerStayIds")).arg(ids.join(QStringLiteral(", "))), Ui::Icon::Information, Ui::Buttons::Ok, this);
}

// Ends through the same path as the Stop command, so the filter frame comes back in both cases.
void frmCardTempManage::FinishReading()
{
    SuccessBox(Text(QStringLiteral("ReadOk")), this);
    cmdStop_Click();
}

void frmCardTempManage::closeEvent(QCloseEvent *event)
{
    // The close is refused while the reading runs, because its callbacks still use this window and
    // its grid. onClosing sees m_closeWhenDone and closes the window afterwards.
    if (m_reading->Running()) {
        // Closing ends the reading; the window goes once the loop has switched the controller off.
        m_closeWhenDone = true;
        if (m_reading->LiveReading() == 1)
            m_reading->Stop();
        event->ignore();
        return;
    }
    ListWindow::closeEvent(event);
}

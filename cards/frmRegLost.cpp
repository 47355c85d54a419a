/*
 * Replaces the card of a chosen employee, or gives a first card to one who holds none. A search
 * fills the grid, the chosen row fills the labels, and the new number is typed or comes from a
 * card reading; confirming checks the number, asks the operator and hands the change to
 * ChangeEmployeeCard. The last search is kept as SQL and parameters, so the list can be reloaded
 * after a reading or a change. Two flags hold the steps apart: m_loading mutes row changes while
 * the grid is refilled, and m_replacing blocks searching, reading, confirming and closing while a
 * change runs.
 */
#include "cards/frmRegLost.h"

#include "controllers/CardReading.h"
#include "core/CardNumber.h"
#include "core/CardTables.h"
#include "core/Database.h"
#include "core/ErrorReport.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "core/Rights.h"
#include "core/TextRules.h"
#include "shell/PersonnelUi.h"
#include "shell/frmQFind.h"
#include "platform/NamedControl.h"
#include "rights/CardChange.h"
#include "rights/RightCommands.h"
#include "shell/ColumnLimit.h"
#include "shell/CoolGrid.h"
#include "shell/WindowRegistry.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Personnel;

namespace {
const QString kRegLostSection = QStringLiteral("frmRegLost");

// The card of a right's deletion as the lists show it: its unsigned decimal value (10 digits under
// show type 2), else the display form of that value.
QString ShownHexCard(const QString &hex)
{
    // Text that is not hexadecimal, is empty or exceeds 32 bits comes back unchanged, so an
    // employee without a card yields an empty string here.
    bool ok = false;
    const quint32 value = hex.toUInt(&ok, 16);
    if (!ok)
        return hex;
    // Ten digits hold the largest 32-bit value, 4294967295. For example "00BC614E" is 12345678 and
    // becomes "0012345678".
    const QString decimal = QString::number(value).rightJustified(10, QLatin1Char('0'));
    return gCardShowType == 2 ? decimal : CardNoToDisplay(decimal);
}
} // namespace

frmRegLost::frmRegLost(QWidget *parent) : QDialog(parent)
{
    setObjectName(kRegLostSection);
    setModal(true);
    Frame2 = NamedControl<QGroupBox>("Frame2", this);
    Label3 = NamedControl<QLabel>("Label3", Frame2);
    cmbDepart = NamedControl<QComboBox>("cmbDepart", Frame2);
    Label4 = NamedControl<QLabel>("Label4", Frame2);
    txtEmpId = NamedControl<QLineEdit>("txtEmpId", Frame2);
    CmdBrowse = NamedControl<QPushButton>("CmdBrowse", Frame2);
    CmdBrowse->setText(QStringLiteral("..."));
    cmdFind = NamedControl<QPushButton>("cmdFind", Frame2);
    auto *search = new QHBoxLayout(Frame2);
    search->addWidget(Label3);
    search->addWidget(cmbDepart, 1);
    search->addWidget(Label4);
    search->addWidget(txtEmpId, 1);
    search->addWidget(CmdBrowse);
    search->addWidget(cmdFind);

    CoolGrid_ = NamedControl<CoolGrid>("CoolGrid", this);
    Label2 = NamedControl<QLabel>("Label2", this);
    Label2->setWordWrap(true);

    Frame1 = NamedControl<QGroupBox>("Frame1", this);
    auto *info = new QGridLayout(Frame1);
    for (int i = 0; i < 5; ++i)
        Label1[i] = NamedElement<QLabel>("Label1", i, Frame1);
    lbEmpId = NamedControl<QLabel>("lbEmpId", Frame1);
    lbEmpName = NamedControl<QLabel>("lbEmpName", Frame1);
    lbEmpDepart = NamedControl<QLabel>("lbEmpDepart", Frame1);
    lbEmpCardNo = NamedControl<QLabel>("lbEmpCardNo", Frame1);
    txtEmpCardNo = NamedControl<QLineEdit>("txtEmpCardNo", Frame1);
    // Paired with Label1 by index, so this order must match the caption keys in LoadCaption: id,
    // name, department, card held, new card.
    QWidget *values[] = {lbEmpId, lbEmpName, lbEmpDepart, lbEmpCardNo, txtEmpCardNo};
    for (int i = 0; i < 5; ++i) {
        info->addWidget(Label1[i], i, 0);
        info->addWidget(values[i], i, 1);
    }
    info->setColumnStretch(1, 1);

    cmdMessage = NamedControl<QPushButton>("cmdMessage", this);
    cmdMessage->hide();
    cmdRead = NamedControl<QPushButton>("cmdRead", this);
    cmdStop = NamedControl<QPushButton>("cmdStop", this);
    cmdStop->hide();
    cmdConfirm = NamedControl<QPushButton>("cmdConfirm", this);
    cmdCancel = NamedControl<QPushButton>("cmdCancel", this);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Frame2);
    layout->addWidget(CoolGrid_, 1);
    layout->addWidget(Label2);
    layout->addWidget(Frame1);
    layout->addWidget(cmdMessage);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdRead);
    buttons->addWidget(cmdStop);
    buttons->addStretch();
    buttons->addWidget(cmdConfirm);
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons);

    connect(CmdBrowse, &QPushButton::clicked, this, &frmRegLost::CmdBrowse_Click);
    connect(cmdFind, &QPushButton::clicked, this, &frmRegLost::cmdFind_Click);
    connect(cmdConfirm, &QPushButton::clicked, this, &frmRegLost::cmdConfirm_Click);
    connect(cmdRead, &QPushButton::clicked, this, &frmRegLost::cmdRead_Click);
    connect(cmdStop, &QPushButton::clicked, this, &frmRegLost::cmdStop_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The signal also fires when the current row moves during a reload, which is why RowChosen
    // tests m_loading.
    connect(CoolGrid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { RowChosen(); });

    CardReadingKeys keys{kRegLostSection, QStringLiteral("Tip2"), QStringLiteral("Tip3"), QStringLiteral("Reading"),
                         QStringLiteral("StartReadErr"), QStringLiteral("StopReadErr")};
    keys.yieldBeforeSerialSwitchOff = true;
    m_reading = std::make_unique<CardReading>(this, keys);
    m_reading->readPlace = QStringLiteral("cmdRead");
    // The search frame stays hidden from here until onNotStarted or onClosing shows it again, so
    // no new search can be started from it during a reading.
    m_reading->onPicked = [this] { Frame2->hide(); };
    m_reading->onNotStarted = [this] { Frame2->show(); };
    // Read and Stop take each other's place, and the message line is visible only while a reading
    // is on.
    m_reading->onReading = [this](bool reading, const QString &message) {
        cmdRead->setVisible(!reading);
        cmdStop->setVisible(reading);
        cmdMessage->setText(message);
        cmdMessage->setVisible(reading);
    };
    // One card is the new card: it goes into the box and ends the reading.
    m_reading->onCard = [this](const CardForms &, const QString &shown) {
        txtEmpCardNo->setText(shown);
        cmdStop_Click();
    };
    m_reading->onClosing = [this] {
        // Repeats the last search. The new card number survives this, since LoadData touches
        // neither the labels nor the entry box.
        LoadData();
        Frame2->show();
    };

    LimitToColumn(txtEmpId, QStringLiteral("Employee"), QStringLiteral("vEmp_id"));
    LimitToColumn(txtEmpCardNo, QStringLiteral("Employee"), QStringLiteral("vCardNoD"));
    // Comes after all widgets exist, because it fills the department box, the grid heading and
    // every caption.
    Form_Load();
    resize(CoolGrid::TwipsToPixels(11000), CoolGrid::TwipsToPixels(8000));
}

// Defined here, where CardReading is a complete type, as the unique_ptr needs in order to delete
// it.
frmRegLost::~frmRegLost() = default;

QString frmRegLost::Text(const QString &key) const { return LangText(kRegLostSection, key); }

void frmRegLost::Form_Load()
{
    cmbDepart->clear();
    // Item 0 stands for no department filter; cmdFind_Click relies on it being first and passes a
    // department only for an index above 0.
    cmbDepart->addItem(QStringLiteral("<") + Text(QStringLiteral("All")) + QStringLiteral(">"));
    Recordset rs = ExecuteSql(QStringLiteral("select vDepart from Depart order by ") + Dialect::ByCharacters(QStringLiteral("vDepart")),
                              QVariantList(), true);
    // If the query gave no open recordset, the box simply keeps its first item.
    for (; rs.IsOpen() && !rs.Eof(); rs.MoveNext())
        cmbDepart->addItem(rs.Text(0).trimmed());
    cmbDepart->setCurrentIndex(0);
    FormatGrid();
    LoadCaption();
}

void frmRegLost::LoadCaption()
{
    setWindowTitle(Text(QStringLiteral("Caption")));
    Label3->setText(Text(QStringLiteral("Depart")));
    Label4->setText(Text(QStringLiteral("Employee")));
    cmdFind->setText(Text(QStringLiteral("Find")));
    Label2->setText(Text(QStringLiteral("Tip1")));
    Frame1->setTitle(Text(QStringLiteral("EmpInfo")));
    const char *labels[] = {"EmpId", "EmpName", "Depart", "CardNo", "NewCardNo"};
    for (int i = 0; i < 5; ++i)
        Label1[i]->setText(Text(QString::fromLatin1(labels[i])));
    cmdRead->setText(Text(QStringLiteral("Read")));
    cmdStop->setText(Text(QStringLiteral("Stop")));
    cmdConfirm->setText(Text(QStringLiteral("RegLost")));
    cmdCancel->setText(Text(QStringLiteral("Close")));
}

void frmRegLost::FormatGrid()
{
    // Column 0 is followed by the six fields of the search in select order: id, name, card,
    // department, door password and dates. RowChosen reads columns 1 to 4 by these positions, so a
    // change to the select list must be made in both places.
    CoolGrid_->SetCols(7);
    CoolGrid_->SetColBoolean(1, false);
    CoolGrid_->SetEditableCols({});
    CoolGrid_->SetFormatString(Text(QStringLiteral("FormatString")));
    CoolGrid_->SetColWidth(0, 300);
    CoolGrid_->SetColWidth(1, 1200);
    for (int c = 2; c <= 4; ++c)
        CoolGrid_->SetColWidth(c, 1500);
    CoolGrid_->SetColWidth(5, 3000);
    CoolGrid_->SetColWidth(6, 3000);
}

void frmRegLost::CmdBrowse_Click()
{
    // An empty answer leaves the typed text as it was. The choice only fills the box; the list
    // changes when Find is pressed.
    const QString chosen = QuickFind(QStringLiteral("frmRegleaveInfo"), this);
    if (!chosen.isEmpty())
        txtEmpId->setText(chosen);
}

void frmRegLost::cmdFind_Click()
{
    if (m_replacing)
        return;
    // Both variants deliver the field under the name vCardNo, so the column keeps its place and
    // name whichever form is shown.
    const QString card = gCardShowType == 2 ? QStringLiteral("vCardNoD AS vCardNo") : QStringLiteral("vCardNo");
    // The begin and end dates are joined with a comma into one text, so they share the last grid
    // column.
    QString sql = QStringLiteral("select vEmp_ID,vEmp_Name,") + card + QStringLiteral(",vDepart,vDoorPassword,")
                  + Dialect::DateText(QStringLiteral("dBeginDate")) + QStringLiteral("||','||")
                  + Dialect::DateText(QStringLiteral("dEndDate")) + QStringLiteral(" AS dBeginEndDate from Employee");
    QVariantList params;
    // The conditions and their parameters are built together, and params must reach the query in
    // that same order. With no condition the where clause is left out and every employee is
    // listed.
    const QStringList where =
        EmployeeSearchConditions(txtEmpId->text(), cmbDepart->currentIndex() > 0 ? cmbDepart->currentText() : QString(), &params);
    if (!where.isEmpty())
        sql += QStringLiteral(" where ") + where.join(QStringLiteral(" and "));
    // Kept in members because LoadData runs the same search again after a reading or a card
    // change.
    m_listSql = sql + QStringLiteral(" order by ") + Dialect::ByCharacters(QStringLiteral("vEmp_ID"));
    m_listParams = params;
    LoadData();
}

void frmRegLost::LoadData()
{
    // The labels keep the chosen employee until the operator chooses another row.
    m_loading = true;
    CoolGrid_->ClearRows();
    // Before the first search there is no SQL, so the grid stays empty instead of listing anyone.
    if (!m_listSql.isEmpty()) {
        Recordset rs = ExecuteSql(m_listSql, m_listParams);
        if (rs.IsOpen() && !rs.Eof())
            CoolGrid_->LoadRecordset(rs);
    }
    FormatGrid();
    // Cleared only after the grid is filled and formatted; left set, it would make RowChosen
    // ignore the operator's next choice.
    m_loading = false;
}

void frmRegLost::RowChosen()
{
    if (m_loading)
        return;
    const int row = CoolGrid_->Row();
    // Row 0 is the heading. Without a data row, or with a blank id, all four labels are emptied,
    // and cmdConfirm_Click and cmdRead_Click then ask for an employee first.
    const bool chosen = row >= 1 && !CoolGrid_->TextMatrix(row, 1).trimmed().isEmpty();
    lbEmpId->setText(chosen ? CoolGrid_->TextMatrix(row, 1).trimmed() : QString());
    lbEmpName->setText(chosen ? CoolGrid_->TextMatrix(row, 2).trimmed() : QString());
    lbEmpCardNo->setText(chosen ? CoolGrid_->TextMatrix(row, 3).trimmed() : QString());
    lbEmpDepart->setText(chosen ? CoolGrid_->TextMatrix(row, 4).trimmed() : QString());
}

void frmRegLost::SetReplacing(bool on)
{
    // The flag is needed besides the disabled buttons: Escape and the title bar's close button do
    // not go through them, and MayClose tests it.
    m_replacing = on;
    for (QPushButton *b : {cmdConfirm, cmdFind, cmdRead, cmdCancel})
        b->setEnabled(!on);
}

// Works in three stages: checks that change nothing, the operator's consent, then the change with
// the window locked. Each return before SetReplacing(true) therefore leaves the employee's card
// untouched.
void frmRegLost::cmdConfirm_Click()
{
    if (m_replacing)
        return;
    const QString empId = lbEmpId->text().trimmed();
    if (empId.isEmpty()) {
        ErrorBox(Text(QStringLiteral("EmpSeleFirst")), Ui::Icon::Exclamation, Ui::Buttons::Ok, this);
        return;
    }
    const QString entry = txtEmpCardNo->text().trimmed();
    // An empty box ends the attempt without a message.
    if (entry.isEmpty())
        return;
    CardFault fault = CardFault::None;
    const CardForms card = CardFormsFromEntry(entry, &fault);
    if (fault != CardFault::None) {
        // Digits only, at most 32 bits; the card rules' other refusals name themselves.
        ErrorBox(fault == CardFault::NotCard ? Text(QStringLiteral("CardNoNeed")) : CardFaultText(fault), Ui::Icon::Exclamation,
                 Ui::Buttons::Ok, this);
        txtEmpCardNo->setFocus();
        return;
    }
    // The entry is rewritten in its shown form, so the operator sees the number as it was
    // understood before being asked to confirm.
    txtEmpCardNo->setText(card.shown());
    try {
        // Any employee, the chosen one included, or a temporary card.
        const CardHolderKind holder = CardTakenBy(card.display, card.hex);
        if (holder != CardHolderKind::None) {
            ErrorBox(holder == CardHolderKind::Employee ? Text(QStringLiteral("TipErr1")) : TempCardTakenText(), Ui::Icon::Exclamation,
                     Ui::Buttons::Ok, this);
            return;
        }
    } catch (const RuntimeError &e) {
        ShowErrorMessage(windowTitle(), cmdConfirm->objectName(), e);
        return;
    }
    // The card the employee holds now, from the row itself: the labels may be stale.
    Recordset row = ExecuteSql(QStringLiteral("select vCardNoH from Employee where vEmp_id=?"), {empId});
    if (!row.IsOpen())
        return;
    // The employee may have been removed since the list was loaded; the operator is then told to
    // choose one, as if none were chosen.
    if (row.Eof()) {
        ErrorBox(Text(QStringLiteral("EmpSeleFirst")), Ui::Icon::Exclamation, Ui::Buttons::Ok, this);
        return;
    }
    const QString oldHex = row.Text(0).trimmed();
    // Closed before the question, so the recordset does not stay open while the box waits for an
    // answer.
    row.Close();
    // Decides between replacing a card and giving a first one: it picks the question, the success
    // text and whether the connection and the employee list are refreshed at the end.
    const bool hadCard = !oldHex.isEmpty();
    if (ErrorBox(Text(hadCard ? QStringLiteral("RegLostAsk") : QStringLiteral("TipErr2")), Ui::Icon::Exclamation, Ui::Buttons::OkCancel,
                 this)
        != Ui::Answer::Ok)
        return;

    // No return may stand between this and SetReplacing(false), or the window would stay locked
    // and could not be closed.
    SetReplacing(true);
    ControllerExchange link;
    RightSender sender(link);
    const QString oldShown = ShownHexCard(oldHex);
    // Each door that kept the old card is asked about; No ends the deletions.
    const auto goOn = [this, oldShown](const QString &door) {
        return ErrorBox(QLatin1Char('[') + oldShown + QLatin1Char('-') + door + QStringLiteral("]\n") + Text(QStringLiteral("DelePowerErr")),
                        Ui::Icon::Exclamation, Ui::Buttons::YesNo, this)
               == Ui::Answer::Yes;
    };
    // Declared outside the try block because it is read after it; when the change throws, it keeps
    // its default values and the code still goes on to unlock the window.
    CardChangeResult result;
    try {
        result = ChangeEmployeeCard(sender, empId, card, this, goOn);
    } catch (const RuntimeError &e) {
        ShowErrorMessage(windowTitle(), cmdConfirm->objectName(), e);
    }
    SetReplacing(false);
    // Nothing was stored, so the list is only reloaded and no success is reported.
    if (!result.stored) {
        LoadData();
        return;
    }
    // Success only when every controller confirmed; otherwise the card change's report was shown.
    if (result.notDeleted.isEmpty() && result.notUploaded.isEmpty())
        SuccessBox(Text(hadCard ? QStringLiteral("RegLostOK") : QStringLiteral("TipOk1")), this);
    LoadData();
    // Only a replacement goes on to reopen the connection and refresh the employee window, if one
    // is open. LoadData is called there by name, so it must stay known to Qt's meta-object system.
    if (hadCard) {
        ReopenConnection();
        if (QWidget *list = FindOpenWindow(QStringLiteral("frmEmployee")))
            QMetaObject::invokeMethod(list, "LoadData");
    }
}

void frmRegLost::cmdRead_Click()
{
    // Refuses a second reading while one runs, and any reading during a card change.
    if (m_replacing || m_reading->Running())
        return;
    if (!CardReading::ControllerRegistered()) {
        ErrorBox(Text(QStringLiteral("AddMacFirst")), Ui::Icon::Exclamation, Ui::Buttons::Ok, this);
        return;
    }
    // The employee must be chosen before reading, because the card read is meant for the one shown
    // in the labels.
    if (lbEmpId->text().trimmed().isEmpty()) {
        ErrorBox(Text(QStringLiteral("EmpSeleFirst")), Ui::Icon::Exclamation, Ui::Buttons::Ok, this);
        return;
    }
    m_reading->Run();
}

// Reached both from the Stop button and from onCard, which ends the reading after its first card.
void frmRegLost::cmdStop_Click() { m_reading->Stop(); }

bool frmRegLost::MayClose()
{
    // Refuses without a message, unlike a running reading, where the operator is told to stop it
    // first.
    if (m_replacing)
        return false;
    if (m_reading->LiveReading() == 1 || m_reading->Running()) {
        ErrorBox(Text(QStringLiteral("StopReadFirst")), Ui::Icon::Exclamation, Ui::Buttons::Ok, this);
        return false;
    }
    return true;
}

// Close button and Escape both arrive here, so neither can get past MayClose.
void frmRegLost::reject()
{
    if (MayClose())
        QDialog::reject();
}

void frmRegLost::closeEvent(QCloseEvent *event)
{
    // The title bar's close button arrives as this event, and ignoring it keeps the window open.
    // When closing is allowed, QDialog::closeEvent calls reject() for a visible dialog, so
    // MayClose is asked a second time.
    if (!MayClose()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

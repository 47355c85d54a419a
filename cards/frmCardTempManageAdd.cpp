/*
 * Edits one temporary card in a modal dialog, as a new card or as a change, and stores it under
 * its slot number from 0 to 99. The constructor builds the controls and loads the free numbers and
 * the departments; the list window then sets Mode and, for a change, has FillFromRecord() load the
 * row. Both save buttons go through SaveDB(), which tests the entries in turn, stops at the first
 * refusal and only then writes. An identity card reader can fill the personal fields through
 * m_poll, and done() keeps the dialog from being cancelled during such a reading.
 */
#include "cards/frmCardTempManageAdd.h"

#include "core/CardNumber.h"
#include "core/CardTables.h"
#include "core/Database.h"
#include "core/ErrorReport.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "core/RuntimeError.h"
#include "core/TextRules.h"
#include "personnel/IdCardPoll.h"
#include "personnel/PersonEditor.h"
#include "shell/PersonnelUi.h"
#include "personnel/PhotoBox.h"
#include "shell/frmQFind.h"
#include "platform/NamedControl.h"
#include "platform/Ui.h"
#include "shell/ColumnLimit.h"
#include "shell/CoolGrid.h"
#include "shell/TimeTextBox.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Personnel;
using namespace PersonEditor;

namespace {
const QString kCardTempManageAddSection = QStringLiteral("frmCardTempManageAdd");
const QString kTable = QStringLiteral("CardTempManage");

// A stored date-time: its date and "hh:mm", or today and `time` when there is none.
void PutDateTime(const Recordset &rs, const char *column, QDateEdit *date, TimeTextBox *time, const QString &fallback)
{
    // The text is first read as a full date-time. If that fails, its first ten characters are
    // tried as a date alone, and the time becomes "00:00". Only when both fail do today and the
    // fallback time apply, so a stored day is not lost for want of a readable time.
    const QDateTime stored = TextToDateTime(rs.Text(QLatin1String(column)).trimmed());
    const QDate day = stored.isValid() ? stored.date() : TextToDate(rs.Text(QLatin1String(column)).trimmed().left(10));
    if (day.isValid()) {
        date->setDate(day);
        time->SetText(stored.isValid() ? stored.time().toString(QStringLiteral("HH:mm")) : QStringLiteral("00:00"));
    } else {
        date->setDate(QDate::currentDate());
        time->SetText(fallback);
    }
}
} // namespace

frmCardTempManageAdd::frmCardTempManageAdd(QWidget *parent) : QDialog(parent), m_tree(nullptr, true)
{
    setObjectName(kCardTempManageAddSection);
    setModal(true);
    const auto line = [this](const char *name) { return NamedControl<QLineEdit>(name, this); };
    cmbId = NamedControl<QComboBox>("cmbId", this);
    txtEmpId = line("txtEmpId");
    txtEmpName = line("txtEmpName");
    txtCardNo = line("txtCardNo");
    dtpBeginD = DatePicker("dtpBeginD", this);
    txtBeginT = new TimeTextBox(this);
    txtBeginT->setObjectName(QStringLiteral("txtBeginT"));
    dtpEndD = DatePicker("dtpEndD", this);
    txtEndT = new TimeTextBox(this);
    txtEndT->setObjectName(QStringLiteral("txtEndT"));
    txtEmpCompany = line("txtEmpCompany");
    txtVisitEmp = line("txtVisitEmp");
    CmdBrowse = NamedControl<QPushButton>("CmdBrowse", this);
    CmdBrowse->setText(QStringLiteral("..."));
    TV = NamedControl<QTreeWidget>("TV", this);
    TV->setHeaderHidden(true);
    // m_tree was constructed without a widget because TV did not exist yet. It has to be bound to
    // TV here, before BuildDepartTree() and FindNode() use it.
    m_tree = DepartTreeBuilder(TV, true);
    cmbEmpSex = NamedControl<QComboBox>("cmbEmpSex", this);
    cmbEmpSex->setEditable(true);
    dtpEmpBirth = DatePicker("dtpEmpBirth", this);
    txtEmpIdentyCode = line("txtEmpIdentyCode");
    txtEmpAddr = line("txtEmpAddr");
    txtVisitCause = line("txtVisitCause");
    txtVisitMemo = line("txtVisitMemo");

    auto *Frame1 = NamedControl<QGroupBox>("Frame1", this);
    picPhoto = NamedControl<QLabel>("picPhoto", Frame1);
    m_photo = new PhotoBox(picPhoto, kCardTempManageAddSection, this);
    cmdLoad = NamedControl<QPushButton>("cmdLoad", Frame1);
    cmdClear = NamedControl<QPushButton>("cmdClear", Frame1);
    auto *Label22 = NamedControl<QLabel>("Label22", Frame1);
    Label22->setWordWrap(true);
    auto *photo = new QVBoxLayout(Frame1);
    photo->addWidget(picPhoto, 0, Qt::AlignHCenter);
    photo->addWidget(Label22);
    auto *photoButtons = new QHBoxLayout;
    photoButtons->addWidget(cmdLoad);
    photoButtons->addWidget(cmdClear);
    photo->addLayout(photoButtons);
    photo->addStretch(1);

    cmdRead = NamedControl<QPushButton>("cmdRead", this);
    cmdStop = NamedControl<QPushButton>("cmdStop", this);
    lblTip = NamedControl<QLabel>("lblTip", this);
    cmdAddGoOn = NamedControl<QPushButton>("cmdAddGoOn", this);
    cmdOK = NamedControl<QPushButton>("cmdOK", this);
    cmdClose = NamedControl<QPushButton>("cmdClose", this);
    // Enter saves, unless another button that can act as default has the focus.
    cmdOK->setDefault(true);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // The poll object is given the timer, the tip label and both buttons, so the reading's state
    // is kept there; this dialog only asks for it through Reading(). A card that was read comes
    // back through onCardRead.
    m_poll = new IdCardPoll(Timer1, lblTip, cmdRead, cmdStop, this);
    m_poll->onCardRead = [this] { LoadReadData(); };

    // Two columns of label and field, the department tree and the photo beside them.
    auto *fields = new QGridLayout;
    int row = 0;
    // Puts a label in column `col` and its field in the next one, with `extra` sharing the field's
    // cell. `row` is captured by reference, so each ++row below moves the calls that follow. For
    // the end time, `col` 2 puts the label in column 2 and the date with its time box in column 3.
    const auto put = [&](const char *label, QWidget *w, QWidget *extra = nullptr, int col = 0) {
        fields->addWidget(NamedControl<QLabel>(label, this), row, col);
        if (extra) {
            auto *pair = new QHBoxLayout;
            pair->addWidget(w, 1);
            pair->addWidget(extra);
            fields->addLayout(pair, row, col + 1);
        } else {
            fields->addWidget(w, row, col + 1);
        }
    };
    put("lblId", cmbId);
    put("lblEmpId", txtEmpId, nullptr, 2);
    ++row;
    put("lblEmpName", txtEmpName);
    put("lblCardNo", txtCardNo, nullptr, 2);
    ++row;
    put("lblBeginDT", dtpBeginD, txtBeginT);
    put("lblEndDT", dtpEndD, txtEndT, 2);
    ++row;
    put("lblSex", cmbEmpSex);
    put("lblBirth", dtpEmpBirth, nullptr, 2);
    ++row;
    put("lblIdenti", txtEmpIdentyCode);
    put("lblEmpCompany", txtEmpCompany, nullptr, 2);
    ++row;
    fields->addWidget(NamedControl<QLabel>("lblEmpAddr", this), row, 0);
    // Long texts span columns 1 to 3, the whole width beside their label.
    fields->addWidget(txtEmpAddr, row, 1, 1, 3);
    ++row;
    put("lblEmpVisit", txtVisitEmp, CmdBrowse);
    ++row;
    fields->addWidget(NamedControl<QLabel>("lblVisitCause", this), row, 0);
    fields->addWidget(txtVisitCause, row, 1, 1, 3);
    ++row;
    fields->addWidget(NamedControl<QLabel>("lblMemo", this), row, 0);
    fields->addWidget(txtVisitMemo, row, 1, 1, 3);
    // Only the two field columns grow with the window; the label columns keep their natural width.
    fields->setColumnStretch(1, 1);
    fields->setColumnStretch(3, 1);

    auto *departs = new QVBoxLayout;
    departs->addWidget(NamedControl<QLabel>("lblDepart", this));
    departs->addWidget(TV, 1);
    auto *top = new QHBoxLayout;
    top->addLayout(fields, 3);
    top->addLayout(departs, 1);
    top->addWidget(Frame1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdRead);
    buttons->addWidget(cmdStop);
    buttons->addWidget(lblTip, 1);
    buttons->addWidget(cmdAddGoOn);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdClose);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(buttons);

    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdAddGoOn, &QPushButton::clicked, this, [this] { cmdAddGoOn_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { cmdClose_Click(); });
    connect(CmdBrowse, &QPushButton::clicked, this, [this] { CmdBrowse_Click(); });
    connect(cmdLoad, &QPushButton::clicked, this, [this] { m_photo->picPhoto_Click(); });
    connect(cmdClear, &QPushButton::clicked, this, [this] { m_photo->cmdClear_Click(); });
    connect(cmdRead, &QPushButton::clicked, this, [this] { cmdRead_Click(); });
    connect(cmdStop, &QPushButton::clicked, this, [this] { cmdStop_Click(); });

    // Every box that feeds a column takes no more than the column holds.
    const struct {
        QLineEdit *box;
        const char *column;
    } limits[] = {
        {txtEmpId, "vEmpId"}, {txtEmpName, "vEmpName"}, {txtCardNo, "vCardNoD"}, {txtEmpCompany, "EmpCompany"},
        {txtVisitEmp, "VisitEmployee"}, {txtEmpIdentyCode, "vEmpIdentyCode"}, {txtEmpAddr, "vEmpAddree"},
        {txtVisitCause, "VisitCause"}, {txtVisitMemo, "VisitMemo"},
    };
    for (const auto &l : limits)
        LimitToColumn(l.box, kTable, QLatin1String(l.column));
    LimitToColumn(cmbEmpSex, kTable, QStringLiteral("EmpSex"));

    LoadFreeSlots();
    cmbEmpSex->addItem(Text(QStringLiteral("Man")));
    cmbEmpSex->addItem(Text(QStringLiteral("WoMan")));
    // Adding the first item to an empty box selects it. Clearing the index leaves the sex blank
    // until someone chooses or types it.
    cmbEmpSex->setCurrentIndex(-1);
    // The tree has to be filled before the list calls FillFromRecord(), which looks up the card's
    // department in it.
    m_tree.BuildDepartTree();
    SetNewCardDefaults();
    LoadCaption();
}

frmCardTempManageAdd::~frmCardTempManageAdd() = default;

QString frmCardTempManageAdd::Text(const QString &key) const { return LangText(kCardTempManageAddSection, key); }

bool frmCardTempManageAdd::IsReading() const { return m_poll->Reading(); }

void frmCardTempManageAdd::LoadCaption()
{
    setWindowTitle(Text(QStringLiteral("Caption")));
    // Each pair ties a control's object name to its language key. The names must match those given
    // in the constructor.
    SetCaptions(this, kCardTempManageAddSection, {
        {"lblId", "Id"}, {"lblEmpId", "EmpId"}, {"lblEmpName", "EmpName"}, {"lblCardNo", "CardNo"},
        {"lblBeginDT", "BeginDT"}, {"lblEndDT", "EndDT"}, {"lblEmpCompany", "EmpCompany"}, {"lblEmpVisit", "EmpVisit"},
        {"lblDepart", "Depart"}, {"lblSex", "Sex"}, {"lblBirth", "Birth"}, {"lblIdenti", "Identi"},
        {"lblEmpAddr", "EmpAddr"}, {"lblVisitCause", "VisitCause"}, {"lblMemo", "Memo"}, {"Frame1", "EmpPic"},
        {"Label22", "Tip1"}, {"cmdLoad", "Load"}, {"cmdClear", "Clear"}, {"cmdRead", "Read"}, {"cmdStop", "Stop"},
        {"cmdAddGoOn", "AddGoOn"}, {"cmdOK", "OK"}, {"cmdClose", "Close"},
    });
}

// Offers the numbers from 0 to 99 that no card uses, plus `own`, the number of the card being
// edited. With 0, 1 and 3 taken and `own` 3, the list runs 2, 3, 4 and on. If the query does not
// open, every number is offered, and SaveDB() still looks up the chosen one before adding a new
// card.
void frmCardTempManageAdd::LoadFreeSlots(int own)
{
    QSet<int> taken;
    Recordset rs = ExecuteSql(QStringLiteral("select Id from CardTempManage"));
    for (; rs.IsOpen() && !rs.Eof(); rs.MoveNext())
        taken.insert(rs.Value(0).toInt());
    cmbId->clear();
    for (int i = 0; i <= 99; ++i)
        if (i == own || !taken.contains(i))
            cmbId->addItem(QString::number(i));
    // The first item added was selected automatically. Clearing that makes the operator choose a
    // number, since SaveDB() refuses an index below 0.
    cmbId->setCurrentIndex(-1);
}

// A new card is valid for the whole of the current day, from 00:00 to 23:59, until the operator
// changes it.
void frmCardTempManageAdd::SetNewCardDefaults()
{
    const QDate today = QDate::currentDate();
    dtpEmpBirth->setDate(today);
    dtpBeginD->setDate(today);
    txtBeginT->SetText(QStringLiteral("00:00"));
    dtpEndD->setDate(today);
    txtEndT->SetText(QStringLiteral("23:59"));
}

void frmCardTempManageAdd::FillFromRecord(const Recordset &rs)
{
    const auto text = [&rs](const char *column) { return rs.Text(QLatin1String(column)).trimmed(); };
    // When the tree has no node for the stored department, the selection is left as it was.
    if (QTreeWidgetItem *node = m_tree.FindNode(text("VisitDepart")))
        TV->setCurrentItem(node);
    // 0 is a valid slot, and toInt() also returns 0 for text that is no number. The flag tells the
    // two apart, and -1 then stands for no slot of its own.
    bool stored = false;
    const int own = text("Id").toInt(&stored);
    // The card's own number is taken, by itself. Without passing it here, findText() would not
    // find it and the box would stay empty.
    LoadFreeSlots(stored ? own : -1);
    cmbId->setCurrentIndex(cmbId->findText(text("Id")));
    txtEmpId->setText(text("vEmpId"));
    txtEmpName->setText(text("vEmpName"));
    // The box holds the form the save reads it in: the decimal form under show type 2, else the display form.
    txtCardNo->setText(text(gCardShowType == 2 ? "vCardNoD" : "vCardNo"));
    txtEmpCompany->setText(text("EmpCompany"));
    // The stored sex may be a word that is not among the two items, so it is set as text and not
    // by index.
    cmbEmpSex->setEditText(text("EmpSex"));
    txtEmpIdentyCode->setText(text("vEmpIdentyCode"));
    const QDate birth = TextToDate(text("dBirthday").left(10));
    // A missing or unreadable birthday shows today, and the next save stores the date the box
    // shows.
    dtpEmpBirth->setDate(birth.isValid() ? birth : QDate::currentDate());
    PutDateTime(rs, "dBeginDate", dtpBeginD, txtBeginT, QStringLiteral("00:00"));
    PutDateTime(rs, "dEndDate", dtpEndD, txtEndT, QStringLiteral("23:59"));
    txtVisitEmp->setText(text("VisitEmployee"));
    txtVisitCause->setText(text("VisitCause"));
    txtVisitMemo->setText(text("VisitMemo"));
    txtEmpAddr->setText(text("vEmpAddree"));
    // A null column leaves the photo box as the constructor made it.
    if (!rs.IsNull(QStringLiteral("EmpPic")))
        m_photo->ShowPhoto(rs.Value(QStringLiteral("EmpPic")).toByteArray());
}

// Returns false in every case, so a test in SaveDB() can show its message, move the focus and end
// the save in one statement. With no widget given the focus stays where it is.
bool frmCardTempManageAdd::Refuse(const QString &text, QWidget *focus)
{
    ErrorBox(text, Ui::Icon::Exclamation, Ui::Buttons::Ok, this);
    if (focus)
        focus->setFocus();
    return false;
}

// Returns true only when FinishSave() does; every refusal, a lookup that does not open and a
// caught RuntimeError give false. All tests stand before WriteRow(), so a refused entry leaves the
// table unchanged and the dialog open for correction.
bool frmCardTempManageAdd::SaveDB()
{
    try {
        const QString idText = cmbId->currentText().trimmed();
        if (cmbId->currentIndex() < 0 || idText.isEmpty())
            return Refuse(Text(QStringLiteral("IdSele")), cmbId);
        const int id = idText.toInt();

        // Tested before the times are parsed, so bad typing gets its own message and is not
        // reported as a skipped hour.
        if (!txtBeginT->IsValid() || !txtEndT->IsValid())
            return Refuse(Text(QStringLiteral("ValidDTNeed")));
        const QDateTime begin(dtpBeginD->date(), QTime::fromString(txtBeginT->Text(), QStringLiteral("HH:mm")));
        const QDateTime end(dtpEndD->date(), QTime::fromString(txtEndT->Text(), QStringLiteral("HH:mm")));
        // A time the local clock skips that day (a change to summer time) names no moment.
        if (!begin.isValid())
            return Refuse(Text(QStringLiteral("TimeSkipped")), txtBeginT);
        if (!end.isValid())
            return Refuse(Text(QStringLiteral("TimeSkipped")), txtEndT);
        // Equal moments pass; only an end before the begin is refused.
        if (end < begin)
            return Refuse(Text(QStringLiteral("ValidDTOrder")), dtpEndD);

        CardForms card;
        // Reads the box into the display, decimal and hex forms used below, and a false result
        // ends the save. The forms are stored together, so a search or a comparison by any of them
        // finds the same card.
        if (!TakeCardEntry(txtCardNo, Text(QStringLiteral("ValidCardNoNeed")), this, &card))
            return false;

        const QString depart = DepartTreeBuilder::DepartOf(DepartTreeBuilder::SelectedNode(TV));

        if (Mode == QLatin1String("new")) {
            // The number was free when the box was filled, but another operator may have used it
            // since. Without this test the write below would find that row and change it instead
            // of adding one.
            Recordset same = ExecuteSql(QStringLiteral("select Id from CardTempManage where Id=?"), {id});
            if (!same.IsOpen())
                return false;
            if (!same.Eof())
                return Refuse(Text(QStringLiteral("ErrTip1")));
        }
        // Two display forms can name one card (a 26-bit number has no range limit): the hex form decides too.
        const CardHolderKind holder = card.display.isEmpty() ? CardHolderKind::None : CardTakenBy(card.display, card.hex, {CardHolderKind::TempCard, id});
        // This card's own slot was named in the lookup, so saving it again with its number
        // unchanged is not taken for a duplicate. An entry without a card number skips the lookup,
        // and several cards may be without one.
        if (holder == CardHolderKind::TempCard)
            return Refuse(Text(QStringLiteral("ErrTip2")));
        if (holder == CardHolderKind::Employee)
            return Refuse(Text(QStringLiteral("EmpCardTaken")), txtCardNo);

        QVariant photo;
        // When this is false, EmpPic is left out of the statement and a changed card keeps the
        // photo it has.
        const bool setPhoto = m_photo->PhotoToStore(&photo);
        // Columns and values are matched by position, so a field added or moved in one list needs
        // the same change in the other.
        QStringList columns{QStringLiteral("vEmpId"), QStringLiteral("vEmpName"), QStringLiteral("vCardNo"),
                            QStringLiteral("vCardNoD"), QStringLiteral("vCardNoH"), QStringLiteral("dBeginDate"),
                            QStringLiteral("dEndDate"), QStringLiteral("EmpCompany"), QStringLiteral("VisitEmployee"),
                            QStringLiteral("VisitDepart"), QStringLiteral("EmpSex"), QStringLiteral("dBirthday"),
                            QStringLiteral("vEmpIdentyCode"), QStringLiteral("vEmpAddree"), QStringLiteral("VisitCause"),
                            QStringLiteral("VisitMemo"), QStringLiteral("VisitInfo")};
        QVariantList values{txtEmpId->text().trimmed(), txtEmpName->text().trimmed(), card.display, card.decimal, card.hex,
                            begin, end, txtEmpCompany->text().trimmed(), txtVisitEmp->text().trimmed(), depart,
                            cmbEmpSex->currentText().trimmed(), dtpEmpBirth->date(), txtEmpIdentyCode->text().trimmed(),
                            txtEmpAddr->text().trimmed(), txtVisitCause->text().trimmed(), txtVisitMemo->text().trimmed(),
                            QString()};
        if (setPhoto) {
            columns << QStringLiteral("EmpPic");
            values << photo;
        }

        // The row of this number is changed; a new card, or one deleted meanwhile, is added.
        Recordset row = ExecuteSql(QStringLiteral("select Id,vCardNoH from CardTempManage where Id=?"), {id});
        if (!row.IsOpen())
            return false;
        // A card given another card keeps its rights rows: the controllers keep the old card until
        // the temporary-card rights go up again, so the operator is told.
        const QString oldHex = row.Eof() ? QString() : row.Text(1).trimmed();
        // The notice needs an old card, a different new one and rights rows for this slot.
        // Clearing the number counts as a change too. The rights are queried last, and before the
        // write, so an ordinary save costs no extra lookup.
        const bool rightsStay = !oldHex.isEmpty() && oldHex != card.hex && !TempCardsWithRights({QString::number(id)}).isEmpty();
        // Whether the row was found decides between changing and adding, not Mode. A card deleted
        // by someone else while its editor was open is therefore added again.
        WriteRow(kTable, columns, values, QStringLiteral("Id"), id, !row.Eof(), true);
        // gLastSqlOk is read straight after the write, before another statement can replace it. If
        // the write failed the old card is still in place and there is nothing to tell.
        if (rightsStay && gLastSqlOk)
            ErrorBox(Text(QStringLiteral("PowerStay")), Ui::Icon::Information, Ui::Buttons::Ok, this);
        return FinishSave(this, ListWindowRef);
    } catch (const RuntimeError &e) {
        ShowErrorMessage(objectName(), QStringLiteral("SaveDB"), e);
        return false;
    }
}

void frmCardTempManageAdd::cmdOK_Click() { SaveDB(); }

// m_goOn is set only after a successful save. The dialog may already be finished by then, but the
// list's loop owns the object and reads GoOn() after it has closed.
void frmCardTempManageAdd::cmdAddGoOn_Click()
{
    // The list opens the next editor, with its own right test, once this one has closed.
    if (SaveDB())
        m_goOn = true;
}

// Goes through done() like every other way out, so the button has no effect while an identity card
// is being read.
void frmCardTempManageAdd::cmdClose_Click() { reject(); }

void frmCardTempManageAdd::CmdBrowse_Click()
{
    const QString chosen = QuickFind(QStringLiteral("frmCardTempManageAdd"), this);
    // Leaving the search without a choice keeps the name already typed.
    if (!chosen.isEmpty())
        txtVisitEmp->setText(chosen);
}

void frmCardTempManageAdd::cmdRead_Click()
{
    // Only a missing reader is reported here; other results of the start bring no message from
    // this window.
    if (m_poll->cmdOCRStart_Click() == IdCardPoll::Start::NoReader)
        ErrorBox(Text(QStringLiteral("ErrTip3")), Ui::Icon::Exclamation, Ui::Buttons::Ok, this);
}

void frmCardTempManageAdd::cmdStop_Click() { m_poll->cmdOCRStop_Click(); }

void frmCardTempManageAdd::Timer1_Timer() { m_poll->Timer1_Timer(); }

// Puts the data of the identity card into the same boxes the operator types in, so it can be
// corrected first and is stored only by SaveDB(). An error is shown here and not passed on to the
// timer's call.
void frmCardTempManageAdd::LoadReadData()
{
    try {
        m_poll->FillFields({txtEmpName, cmbEmpSex, nullptr, dtpEmpBirth, txtEmpAddr, txtEmpIdentyCode, m_photo});
    } catch (const RuntimeError &e) {
        ShowErrorMessage(objectName(), QStringLiteral("LoadReadData"), e);
    }
}

// Qt sends accept(), reject(), Escape and the title bar's close button through this method, so one
// test covers them all.
void frmCardTempManageAdd::done(int result)
{
    // Closing is refused while an identity card is read; a save ends the reading and closes.
    if (m_poll->Reading()) {
        if (result != QDialog::Accepted)
            return;
        // The reading is stopped before the dialog finishes, so the poll does not go on for a
        // closed window.
        m_poll->cmdOCRStop_Click();
    }
    QDialog::done(result);
}

/*
 * Builds the employee editor dialog, fills it from a stored row or from an identity card, checks
 * the entries and writes them to the Employee table. The constructor creates the widgets first,
 * then the photo box and the card poll that work on them, then the lists, department tree and
 * captions. Mode must be set before a save: "new" adds a row, anything else changes the row whose
 * id is in txtId. Both save buttons run SaveDB, which stops at the first refusal and sets m_saved
 * once the save has gone through. Photo state lives in m_photo and reading state in m_poll;
 * several short methods just pass calls on to them.
 */
#include "personnel/frmEmployeeAdd.h"

#include "core/CardNumber.h"
#include "core/CardTables.h"
#include "core/Database.h"
#include "core/ErrorReport.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "core/TextRules.h"
#include "personnel/IdCardPoll.h"
#include "personnel/PersonEditor.h"
#include "shell/PersonnelUi.h"
#include "personnel/PhotoBox.h"
#include "platform/NamedControl.h"
#include "platform/Ui.h"
#include "rights/CardChange.h"
#include "shell/ColumnLimit.h"
#include "shell/CoolGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Personnel;
using namespace PersonEditor;

namespace {

constexpr int kMaxDoorPassword = 999999;

// Editable, so a stored or card-read text that is missing from the list can still be shown and
// saved as it is.
QComboBox *FreeCombo(const char *name, QWidget *parent)
{
    auto *c = NamedControl<QComboBox>(name, parent);
    c->setEditable(true);
    return c;
}

// A stored date as the picker takes it: its first 10 characters, or `fallback` when there is none.
QDate StoredDate(const Recordset &rs, const char *column, const QDate &fallback)
{
    // Trimming before the cut keeps leading blanks from using up the ten characters; "2024-03-05
    // 00:00:00" becomes "2024-03-05", so a time part never reaches the date conversion.
    const QDate d = TextToDate(rs.Text(QLatin1String(column)).trimmed().left(10));
    // Text that gives no valid date is treated like a missing one, so the caller always hands its
    // picker the fallback instead of an invalid date.
    return d.isValid() ? d : fallback;
}

} // namespace

// m_tree starts on a null tree because TV does not exist yet in the initialiser list; it is
// replaced in the body before BuildDepartTree is called. The object names given here matter:
// LoadCaption refers to the controls by name, and most labels are kept in no variable at all.
frmEmployeeAdd::frmEmployeeAdd(QWidget *parent) : QDialog(parent), m_tree(nullptr, true)
{
    setObjectName(QStringLiteral("frmEmployeeAdd"));
    const auto line = [this](const char *name, QWidget *p) { return NamedControl<QLineEdit>(name, p); };
    const auto label = [](const char *name, QWidget *p) { return NamedControl<QLabel>(name, p); };

    auto *Frame2 = NamedControl<QGroupBox>("Frame2", this);
    auto *Frame3 = NamedControl<QGroupBox>("Frame3", this);
    auto *Frame1 = NamedControl<QGroupBox>("Frame1", this);
    txtId = line("txtId", Frame2);
    // SaveDB reads the row id back from this box, so typing here would redirect the save to
    // another row.
    txtId->setReadOnly(true);
    txtEmpId = line("txtEmpId", Frame2);
    txtEmpName = line("txtEmpName", Frame2);
    cmbSex = FreeCombo("cmbSex", Frame2);
    TV = NamedControl<QTreeWidget>("TV", Frame2);
    TV->setHeaderHidden(true);
    // Replaces the null builder from the initialiser list now that the tree widget exists; this
    // has to come before BuildDepartTree below.
    m_tree = DepartTreeBuilder(TV, true);
    txtCardNo = line("txtCardNo", Frame2);
    txtDoorPassword = line("txtDoorPassword", Frame2);
    beginDate = DatePicker("beginDate", Frame2);
    endDate = DatePicker("endDate", Frame2);
    chkIsAttend = NamedControl<QCheckBox>("chkIsAttend", Frame2);
    txtPosition = line("txtPosition", Frame3);
    dtpBirthday = DatePicker("dtpBirthday", Frame3);
    txtEduBackground = FreeCombo("txtEduBackground", Frame3);
    txtPoliticalBackground = line("txtPoliticalBackground", Frame3);
    txtNation = FreeCombo("txtNation", Frame3);
    txtProvinceName = FreeCombo("txtProvinceName", Frame3);
    txtPhoneNO = line("txtPhoneNO", Frame3);
    txtAddress = line("txtAddress", Frame3);
    txtMemo = line("txtMemo", Frame3);
    dtpWorkIn = DatePicker("dtpWorkIn", Frame3);
    dtpWorkOut = DatePicker("dtpWorkOut", Frame3);
    txtEmpIdentyCode = line("txtEmpIdentyCode", Frame3);
    picPhoto = label("picPhoto", Frame1);
    // Takes over the picture label, so picPhoto must already exist. The photo bytes and the
    // cleared flag are held there and asked for again when saving.
    m_photo = new PhotoBox(picPhoto, QStringLiteral("frmEmployeeAdd"), this);
    picPhoto->setToolTip(QStringLiteral("单击此处可添加员工相片"));
    auto *Label22 = label("Label22", Frame1);
    Label22->setWordWrap(true);
    cmdClear = NamedControl<QPushButton>("cmdClear", Frame1);
    cmdOCRStart = NamedControl<QPushButton>("cmdOCRStart", this);
    cmdOCRStop = NamedControl<QPushButton>("cmdOCRStop", this);
    lblTip = label("lblTip", this);
    cmdAddGoOn = NamedControl<QPushButton>("cmdAddGoOn", this);
    cmdOK = NamedControl<QPushButton>("cmdOK", this);
    cmdExit = NamedControl<QPushButton>("cmdExit", this);
    cmdOK->setDefault(true);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // The poll is handed the timer, the tip label and both reading buttons, so all four must be
    // created before this line.
    m_poll = new IdCardPoll(Timer1, lblTip, cmdOCRStart, cmdOCRStop, this);
    // Hands a finished card reading back to the dialog, which copies the data into its own fields.
    m_poll->onCardRead = [this] { LoadReadData(); };

    // Summary group: two columns of label and field, the department tree on the right.
    auto *summary = new QGridLayout(Frame2);
    // Places a label and its field side by side: a call with column 2 fills columns 2 and 3 of
    // that row.
    const auto put = [](QGridLayout *g, int row, int col, QLabel *l, QWidget *w) {
        g->addWidget(l, row, col);
        g->addWidget(w, row, col + 1);
    };
    put(summary, 0, 0, label("Label23", Frame2), txtId);
    put(summary, 1, 0, label("Label1", Frame2), txtEmpId);
    put(summary, 2, 0, label("Label2", Frame2), txtEmpName);
    put(summary, 3, 0, label("Label8", Frame2), cmbSex);
    put(summary, 4, 0, label("Label5", Frame2), txtCardNo);
    put(summary, 5, 0, label("Label9", Frame2), txtDoorPassword);
    summary->addWidget(label("Label4", Frame2), 6, 0, 1, 2);
    auto *validity = new QHBoxLayout;
    validity->addWidget(beginDate);
    validity->addWidget(endDate);
    // The validity row holds two pickers in a layout of their own, while put takes a single
    // widget. An empty widget fills the cell for put, and the layout is then added to the same
    // cell, row 7, column 1.
    put(summary, 7, 0, label("Label6", Frame2), new QWidget(Frame2));
    summary->addLayout(validity, 7, 1);
    summary->addWidget(chkIsAttend, 8, 1);
    summary->addWidget(label("Label3", Frame2), 0, 2);
    // Starts at row 1 under its label and spans eight rows, 1 to 8, so the tree is as tall as the
    // fields beside it, down to the attendance box.
    summary->addWidget(TV, 1, 2, 8, 1);

    auto *details = new QGridLayout(Frame3);
    put(details, 0, 0, label("Label10", Frame3), txtPosition);
    put(details, 0, 2, label("Label11", Frame3), dtpBirthday);
    put(details, 1, 0, label("Label17", Frame3), txtEduBackground);
    put(details, 1, 2, label("Label18", Frame3), txtPoliticalBackground);
    put(details, 2, 0, label("Label19", Frame3), txtNation);
    put(details, 2, 2, label("Label14", Frame3), txtProvinceName);
    put(details, 3, 0, label("Label12", Frame3), txtPhoneNO);
    put(details, 3, 2, label("Label21", Frame3), txtEmpIdentyCode);
    put(details, 4, 0, label("Label15", Frame3), dtpWorkIn);
    put(details, 4, 2, label("Label16", Frame3), dtpWorkOut);
    put(details, 5, 0, label("Label13", Frame3), txtAddress);
    put(details, 6, 0, label("Label20", Frame3), txtMemo);

    auto *photo = new QVBoxLayout(Frame1);
    photo->addWidget(picPhoto, 0, Qt::AlignHCenter);
    photo->addWidget(Label22);
    photo->addWidget(cmdClear);

    auto *top = new QHBoxLayout;
    top->addWidget(Frame2, 1);
    top->addWidget(Frame1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdOCRStart);
    buttons->addWidget(cmdOCRStop);
    buttons->addWidget(lblTip, 1);
    buttons->addWidget(cmdAddGoOn);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdExit);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(Frame3);
    layout->addLayout(buttons);

    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdAddGoOn, &QPushButton::clicked, this, [this] { cmdAddGoOn_Click(); });
    connect(cmdExit, &QPushButton::clicked, this, [this] { cmdExit_Click(); });
    connect(cmdClear, &QPushButton::clicked, this, [this] { cmdClear_Click(); });
    connect(cmdOCRStart, &QPushButton::clicked, this, [this] { cmdOCRStart_Click(); });
    connect(cmdOCRStop, &QPushButton::clicked, this, [this] { cmdOCRStop_Click(); });

    // Every box that feeds a column takes no more than the column holds.
    const struct {
        QWidget *box;
        const char *column;
    } limits[] = {
        {txtEmpId, "vEmp_id"}, {txtEmpName, "vEmp_name"}, {txtCardNo, "vCardNoD"}, {txtDoorPassword, "vDoorPassword"},
        {cmbSex, "vEmpSex"}, {txtPosition, "vEmpPosition"}, {txtEduBackground, "vEmpEduBackground"},
        {txtPoliticalBackground, "vEmpPoliticalBackground"}, {txtNation, "vEmpNation"}, {txtProvinceName, "vEmpProvinceName"},
        {txtPhoneNO, "vEmpPhoneNO"}, {txtAddress, "vEmpAddress"}, {txtMemo, "EmpMemo"}, {txtEmpIdentyCode, "vEmpIdentifyCode"},
    };
    // The table stores plain QWidget pointers, so the cast finds out which LimitToColumn overload
    // fits. A box that is neither a line edit nor a combo would be passed over without any limit.
    for (const auto &l : limits) {
        if (auto *line = qobject_cast<QLineEdit *>(l.box))
            LimitToColumn(line, QStringLiteral("Employee"), QLatin1String(l.column));
        else if (auto *combo = qobject_cast<QComboBox *>(l.box))
            LimitToColumn(combo, QStringLiteral("Employee"), QLatin1String(l.column));
    }
    // A new employee starts with the default password; FillFromRecord overwrites it when an
    // existing row is loaded.
    txtDoorPassword->setText(DefaultDoorPassword());
    LoadLists();
    m_tree.BuildDepartTree();
    LoadCaption();
}

frmEmployeeAdd::~frmEmployeeAdd() = default;

// The cleared flag is kept in the photo box alone, so this accessor and its setter cannot drift
// away from what SaveDB later stores.
bool frmEmployeeAdd::photoCleared() const { return m_photo->PhotoCleared; }
void frmEmployeeAdd::setPhotoCleared(bool on) { m_photo->PhotoCleared = on; }
bool frmEmployeeAdd::Reading() const { return m_poll->Reading(); }
QString frmEmployeeAdd::PhotoFile() const { return m_photo->PhotoFile(); }

QString frmEmployeeAdd::Text(const QString &key) const { return LangText(QStringLiteral("frmEmployeeAdd"), key); }

// Fills the drop-down lists. Sex has two fixed entries in the current language and starts on the
// first; education, nation and province come from their tables and start blank. Each list is
// cleared first, so a repeated call does not double the entries.
void frmEmployeeAdd::LoadLists()
{
    cmbSex->clear();
    cmbSex->addItem(Text(QStringLiteral("Man")));
    cmbSex->addItem(Text(QStringLiteral("Woman")));
    cmbSex->setCurrentIndex(0);
    const struct {
        QComboBox *box;
        const char *sql;
    } lists[] = {
        {txtEduBackground, "select EduName from EduBackground order by iEduId"},
        {txtNation, "select NationName from Nation order by iNationId"},
        {txtProvinceName, "select ProvinceName from Province order by iProvinceId"},
    };
    for (const auto &l : lists) {
        l.box->clear();
        Recordset rs = ExecuteSql(QLatin1String(l.sql));
        // When a query gives no open recordset the list just stays empty; the box is editable, so
        // a value can still be typed.
        if (rs.IsOpen())
            for (; !rs.Eof(); rs.MoveNext())
                l.box->addItem(rs.Text(0));
        // Qt selects the first item added to an empty combo box. Without this reset a new employee
        // would be saved with the first education, nation and province of the lists unless someone
        // changed them.
        l.box->setCurrentIndex(-1);
        l.box->setEditText(QString());
    }
}

void frmEmployeeAdd::LoadCaption()
{
    setWindowTitle(Text(QStringLiteral("Caption")));
    // Each pair is a control's object name and the key of its text, so renaming a control in the
    // constructor means changing it here as well.
    SetCaptions(this, QStringLiteral("frmEmployeeAdd"), {
        {"Frame2", "SimpleInfo"}, {"Label23", "No"}, {"Label1", "EmpId"}, {"Label2", "Name"}, {"Label8", "Sex"},
        {"Label3", "Depart"}, {"Label5", "CardNo"}, {"chkIsAttend", "BWork"}, {"Label6", "ValidDate"},
        {"Label9", "DoorPwd"}, {"Label4", "Tip1"}, {"Frame1", "EmpPic"}, {"Label22", "Tip2"}, {"cmdClear", "ClearPic"},
        {"Frame3", "DetailInfo"}, {"Label10", "Positon"}, {"Label11", "Birthday"}, {"Label14", "Province"},
        {"Label18", "Political"}, {"Label19", "Nation"}, {"Label17", "Education"}, {"Label12", "Tel"},
        {"Label15", "WorkInDate"}, {"Label16", "WorkOutDate"}, {"Label21", "Identy"}, {"Label13", "Addr"},
        {"Label20", "Memo"}, {"cmdOCRStart", "ReadOCR"}, {"cmdOCRStop", "StopRead"}, {"cmdAddGoOn", "AddGoOn"},
        {"cmdOK", "OK"}, {"cmdExit", "Close"},
    });
}

// Copies one Employee row into the fields. Texts go in with setEditText, so a value missing from a
// list is kept. The recordset must stand on a row and carry the columns named here.
void frmEmployeeAdd::FillFromRecord(const Recordset &rs)
{
    const QDate today = QDate::currentDate();
    const auto text = [&rs](const char *column) { return rs.Text(QLatin1String(column)).trimmed(); };
    txtId->setText(rs.Text(QStringLiteral("EId")));
    txtEmpId->setText(rs.Text(QStringLiteral("vEmp_id")));
    txtEmpName->setText(rs.Text(QStringLiteral("vEmp_name")));
    // Shows the card in the form the program is set to: vCardNoD for display type 2, vCardNo
    // otherwise. On saving, TakeCardEntry turns the box's text back into all the card forms.
    txtCardNo->setText(rs.Text(gCardShowType == 2 ? QStringLiteral("vCardNoD") : QStringLiteral("vCardNo")));
    txtDoorPassword->setText(rs.Text(QStringLiteral("vDoorPassword")));
    // A missing validity date leaves the picker at the value it already has, whereas birthday and
    // the two work dates below fall back to today.
    beginDate->setDate(StoredDate(rs, "dBeginDate", beginDate->date()));
    endDate->setDate(StoredDate(rs, "dEndDate", endDate->date()));
    cmbSex->setEditText(text("vEmpSex"));
    txtPosition->setText(text("vEmpPosition"));
    dtpBirthday->setDate(StoredDate(rs, "dEmpBirthday", today));
    txtEduBackground->setEditText(text("vEmpEduBackground"));
    txtPoliticalBackground->setText(text("vEmpPoliticalBackground"));
    txtNation->setEditText(text("vEmpNation"));
    txtProvinceName->setEditText(text("vEmpProvinceName"));
    txtPhoneNO->setText(text("vEmpPhoneNO"));
    txtAddress->setText(text("vEmpAddress"));
    txtMemo->setText(text("EmpMemo"));
    dtpWorkIn->setDate(StoredDate(rs, "dEmpWorkIn", today));
    dtpWorkOut->setDate(StoredDate(rs, "dEmpWorkOut", today));
    // The flag is stored as 0 or 1: anything but 0 ticks the box.
    chkIsAttend->setChecked(!rs.IsNull(QStringLiteral("bWorkAttend")) && Val(text("bWorkAttend")) != 0);
    txtEmpIdentyCode->setText(text("vEmpIdentifyCode"));
    // The photo is shown straight from its stored bytes; no file is written for it.
    if (!rs.IsNull(QStringLiteral("photo")))
        m_photo->ShowPhoto(rs.Value(QStringLiteral("photo")).toByteArray());
}

// Reports a refusal under a language key and moves the focus when a box is given; null leaves the
// focus alone. It always returns false, so SaveDB can report and leave in one statement.
bool frmEmployeeAdd::Refuse(const char *key, int icon, QWidget *focus)
{
    ErrorBox(Text(QLatin1String(key)), Ui::Icon(icon), Ui::Buttons::Ok, this);
    if (focus)
        focus->setFocus();
    return false;
}

// Checks the entries, then writes the row. Checks on the fields alone come first, those that query
// the database follow, and the write is last, so a refusal on the way leaves the Employee row
// untouched. Returns true only when the row was written and FinishSave agreed; a RuntimeError from
// any step is shown and counts as a failed save.
bool frmEmployeeAdd::SaveDB()
{
    const int warning = int(Ui::Icon::Exclamation), information = int(Ui::Icon::Information);
    try {
        const QString rowId = txtId->text().trimmed();
        if (rowId.isEmpty())
            return Refuse("ErrTip1", warning, nullptr);
        const QString empId = txtEmpId->text().trimmed();
        if (empId.isEmpty())
            return Refuse("ErrTip2", warning, nullptr);
        // A department must be selected in the tree; DepartOf then turns the node into the value
        // stored in vDepart.
        QTreeWidgetItem *node = DepartTreeBuilder::SelectedNode(TV);
        if (!node)
            return Refuse("ErrTip3", warning, nullptr);
        const QString depart = DepartTreeBuilder::DepartOf(node);

        CardForms card;
        // On success card holds the display, decimal and hex forms together. An empty display form
        // is allowed and means an employee without a card, for whom the holder checks below are
        // skipped.
        if (!TakeCardEntry(txtCardNo, Text(QStringLiteral("ErrTip4")), this, &card))
            return false;

        // Door password: 4 to 6 digits as typed, value at most 999999.
        const QString password = txtDoorPassword->text();
        // A blank password and one with other characters give the same text but a different icon:
        // information here, warning for non-digits.
        if (password.trimmed().isEmpty())
            return Refuse("ErrTip5", information, txtDoorPassword);
        if (!IsDecimalDigits(password))
            return Refuse("ErrTip5", warning, txtDoorPassword);
        QString significant = password;
        // Leading zeros are dropped for the range check only, and the last digit is kept, so
        // "0000" becomes "0" rather than an empty text. The password itself is stored with its
        // zeros.
        while (significant.size() > 1 && significant.startsWith(QLatin1Char('0')))
            significant.remove(0, 1);
        // The length is tested first, so toInt never sees more than six digits and cannot
        // overflow. "0012" counts as 12 and passes; "1234567" has seven significant digits and is
        // refused.
        if (significant.size() > 6 || significant.toInt() > kMaxDoorPassword)
            return Refuse("ErrTip5", information, txtDoorPassword);
        // This counts the digits as typed, zeros included: "0012" is long enough, while "012" is
        // refused although its value is in range.
        if (password.size() < 4)
            return Refuse("ErrTip5", information, txtDoorPassword);

        // Equal dates pass, giving a validity of a single day.
        if (endDate->date() < beginDate->date())
            return Refuse("ErrTip6", information, endDate);

        const bool isNew = Mode == QLatin1String("new");
        bool numericId = false;
        // Text that is not a number yields 0 here, so numericId has to be checked before eid is
        // trusted as a row id.
        const qlonglong eid = rowId.toLongLong(&numericId);
        // The extra condition keeps a changed employee from colliding with their own row. Saving
        // row 12 with number A7 binds A7 and 12 and finds only other rows; a new employee is
        // compared with all rows.
        const QString notOwnRow = isNew ? QString() : QStringLiteral(" and EId<>?");
        QVariantList idParams{empId};
        // Added under the same condition as the second question mark above, so the number of bound
        // values matches the statement. An id that is not numeric is bound as -1.
        if (!isNew)
            idParams << (numericId ? eid : -1);
        Recordset same = ExecuteSql(QStringLiteral("select EId from Employee where vEmp_id=?") + notOwnRow, idParams);
        // A query that did not open proves nothing about duplicates, so the save stops instead of
        // taking the number as free.
        if (!same.IsOpen())
            return false;
        if (!same.Eof())
            return Refuse("ErrTip7", warning, nullptr);
        if (!card.display.isEmpty()) {
            // Two display forms can give one hex card (a 26-bit number has no range limit): the hex form decides too.
            const CardSelf self{CardHolderKind::Employee, isNew ? QVariant() : QVariant(numericId ? eid : -1)};
            // self tells the lookup which employee is being edited, so that keeping one's own card
            // is not a conflict; for a new employee it carries no id. A card held by another
            // employee and one held as a temporary card are refused with different texts.
            const CardHolderKind holder = CardTakenBy(card.display, card.hex, self);
            if (holder == CardHolderKind::Employee)
                return Refuse("ErrTip8", warning, nullptr);
            if (holder == CardHolderKind::TempCard) {
                ErrorBox(TempCardTakenText(), Ui::Icon::Exclamation, Ui::Buttons::Ok, this);
                return false;
            }
            // Runs once neither an employee nor a temporary card was found as holder; true means
            // the card is refused all the same.
            if (RefuseUnheldCard(card.hex, this))
                return false;
        }

        // The photo: removed when cleared, else the identity card's or the chosen file's bytes.
        QVariant photo;
        // False means the photo was not touched: the photo column is then left out of the write
        // below, rather than being written as empty.
        const bool setPhoto = m_photo->PhotoToStore(&photo);

        // Columns and values are matched by position, 23 of each, so a column added or moved here
        // needs the same change in the values list.
        QStringList columns{QStringLiteral("vEmp_id"), QStringLiteral("vEmp_name"), QStringLiteral("vCardNo"),
                            QStringLiteral("vCardNoD"), QStringLiteral("vCardNoH"), QStringLiteral("vDepart"),
                            QStringLiteral("vDoorPassword"), QStringLiteral("dBeginDate"), QStringLiteral("dEndDate"),
                            QStringLiteral("vEmpSex"), QStringLiteral("vEmpPosition"), QStringLiteral("dEmpBirthday"),
                            QStringLiteral("vEmpEduBackground"), QStringLiteral("vEmpPoliticalBackground"),
                            QStringLiteral("vEmpNation"), QStringLiteral("vEmpProvinceName"), QStringLiteral("vEmpPhoneNO"),
                            QStringLiteral("vEmpAddress"), QStringLiteral("dEmpWorkIn"), QStringLiteral("dEmpWorkOut"),
                            QStringLiteral("EmpMemo"), QStringLiteral("bWorkAttend"), QStringLiteral("vEmpIdentifyCode")};
        QVariantList values{empId, txtEmpName->text().trimmed(), card.display, card.decimal, card.hex, depart,
                            password.trimmed(), beginDate->date(), endDate->date(), cmbSex->currentText().trimmed(),
                            txtPosition->text().trimmed(), dtpBirthday->date(), txtEduBackground->currentText().trimmed(),
                            txtPoliticalBackground->text().trimmed(), txtNation->currentText().trimmed(),
                            txtProvinceName->currentText().trimmed(), txtPhoneNO->text().trimmed(),
                            txtAddress->text().trimmed(), dtpWorkIn->date(), dtpWorkOut->date(), txtMemo->text().trimmed(),
                            chkIsAttend->isChecked() ? 1 : 0, txtEmpIdentyCode->text().trimmed()};
        // A card-less row has '' in all three card forms (the write stores no NULL text).
        if (setPhoto) {
            columns << QStringLiteral("photo");
            values << photo;
        }

        // One write: the row of this id is changed; a new employee, or one deleted meanwhile, is added.
        bool exists = false;
        // The row is looked up again just before the write because it may have been deleted while
        // the editor was open. The result goes to WriteRow as exists; for a new employee it stays
        // false without a query.
        if (!isNew && numericId) {
            Recordset row = ExecuteSql(QStringLiteral("select EId from Employee where EId=?"), {eid});
            if (!row.IsOpen())
                return false;
            exists = !row.Eof();
        }
        WriteRow(QStringLiteral("Employee"), columns, values, QStringLiteral("EId"), eid, exists, false);
        if (!FinishSave(this, ListWindowRef))
            return false;
        // Set last, so m_saved stays unchanged when a check, the write or FinishSave fails.
        m_saved = true;
        return true;
    } catch (const RuntimeError &e) {
        ShowErrorMessage(windowTitle(), QStringLiteral("SaveDB"), e);
        return false;
    }
}

// The result can be ignored: SaveDB has set m_saved on success, and after a refusal the entries
// stay in the fields for correction.
void frmEmployeeAdd::cmdOK_Click() { SaveDB(); }

// m_goOn is set only after a successful save, so a refused entry does not ask for another editor.
void frmEmployeeAdd::cmdAddGoOn_Click()
{
    // The list window opens the next editor once this one has closed.
    if (SaveDB())
        m_goOn = true;
}

// reject leads to done below, so leaving by this button also stops a running card reading.
void frmEmployeeAdd::cmdExit_Click() { reject(); }

void frmEmployeeAdd::cmdClear_Click() { m_photo->cmdClear_Click(); }

void frmEmployeeAdd::picPhoto_Click() { m_photo->picPhoto_Click(); }

void frmEmployeeAdd::PhotoFileChosen(const QString &fileName) { m_photo->PhotoFileChosen(fileName); }

// QDialog sends accept, reject and the window's close button through here, which makes it the one
// place for cleaning up.
void frmEmployeeAdd::done(int result)
{
    // Closing while an identity card is being read stops the reading first.
    if (m_poll->Reading())
        cmdOCRStop_Click();
    // Cleared before the base class announces the end, so handlers of the finished signal already
    // find Mode empty. Whoever opens the dialog again must set it anew, or a save would be taken
    // as a change.
    Mode.clear();
    QDialog::done(result);
}

// NoReader is the one start result reported to the user from here; the others pass without a
// message.
void frmEmployeeAdd::cmdOCRStart_Click()
{
    if (m_poll->cmdOCRStart_Click() == IdCardPoll::Start::NoReader)
        ErrorBox(Text(QStringLiteral("OpenComErr")), Ui::Icon::Exclamation, Ui::Buttons::Ok, this);
}

void frmEmployeeAdd::cmdOCRStop_Click() { m_poll->cmdOCRStop_Click(); }

void frmEmployeeAdd::Timer1_Timer() { m_poll->Timer1_Timer(); }

// Runs through the poll's onCardRead callback and copies the card's data into the listed fields
// and the photo box. Nothing is stored until SaveDB. The error is caught here because an exception
// must not travel on into Qt's event handling.
void frmEmployeeAdd::LoadReadData()
{
    try {
        m_poll->FillFields({txtEmpName, cmbSex, txtNation, dtpBirthday, txtAddress, txtEmpIdentyCode, m_photo});
    } catch (const RuntimeError &e) {
        ShowErrorMessage(windowTitle(), QStringLiteral("LoadReadData"), e);
    }
}

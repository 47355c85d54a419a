/*
 * Dialog that keeps the keypad passwords of the doors and sends them to the controllers. Adding
 * and deleting change the password table alone and then reload the list; a controller learns of a
 * change when the upload is started. The upload reads the passwords of all doors grouped by
 * controller, builds one fixed-length command for each controller with DoorPasswordCommand and
 * sends them in turn. The limit of two passwords of six digits per door, kept by cmdAdd_Click, is
 * what makes a door's passwords fit its slot.
 */
#include "doors/frmMacPassword.h"

#include "core/Database.h"
#include "core/ErrorReport.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "core/OperationLog.h"
#include "core/Rights.h"
#include "shell/frmQFind.h"
#include "platform/NamedControl.h"
#include "platform/Ui.h"
#include "shell/CoolGrid.h"
#include "shell/DeviceResultLines.h"

#include <QGridLayout>
#include <QHash>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {
const QString kMacPasswordSection = QStringLiteral("frmMacPassword");
// Function number under which the rights are tested. Adding and uploading need the Add right,
// deleting needs the Delete right.
constexpr int kFunction = 6;
constexpr int kDoorSlots = 4;
// Room for two passwords of six digits. A change here has to go with the limit of two and the
// padding to six in cmdAdd_Click.
constexpr int kSlotChars = 12;

// One to six plain digits: what the controller can be sent.
bool IsPasswordText(const QString &text)
{
    // The expression is static, so it is compiled at the first call and reused. The anchors make
    // the whole text count: an empty text, a sign or a seventh digit fails.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,6}$"));
    return digits.match(text).hasMatch();
}
} // namespace

// Builds the password command from one list per door, in door order. The slots always take 4 x 12
// = 48 characters, so the text is 2 + 48 + 6 + 2 = 58 characters long whatever the input.
QString DoorPasswordCommand(const QList<QStringList> &passwordsByDoor)
{
    QString slotText;
    // Each slot is filled with F on the right and cut to 12: the single password 123456 gives
    // 123456FFFFFF, a door without passwords gives twelve F. Doors after the fourth are not sent.
    for (int door = 0; door < qMin(kDoorSlots, int(passwordsByDoor.size())); ++door)
        slotText += (passwordsByDoor.at(door).join(QString()) + QString(kSlotChars, QLatin1Char('F'))).left(kSlotChars);
    // Fills the slots of doors the controller does not have: two doors give 24 characters, and 24
    // F follow. An empty list gives 48 F.
    slotText = (slotText + QString(kDoorSlots * kSlotChars, QLatin1Char('F'))).left(kDoorSlots * kSlotChars);
    return QStringLiteral("25") + slotText + QStringLiteral("000000") + QStringLiteral("01");
}

frmMacPassword::frmMacPassword(QWidget *parent) : QDialog(parent)
{
    setObjectName(kMacPasswordSection);
    Frame1 = NamedControl<QGroupBox>("Frame1", this);
    Label1 = NamedControl<QLabel>("Label1", Frame1);
    Label2 = NamedControl<QLabel>("Label2", Frame1);
    Label3 = NamedControl<QLabel>("Label3", Frame1);
    Label4 = NamedControl<QLabel>("Label4", Frame1);
    Label4->setWordWrap(true);
    txtDoorId = NamedControl<QLineEdit>("txtDoorId", Frame1);
    txtDoorId->setReadOnly(true); // only the door search fills it
    CmdBrowse = NamedControl<QPushButton>("CmdBrowse", Frame1);
    CmdBrowse->setText(QStringLiteral("..."));
    txtPassword = NamedControl<QLineEdit>("txtPassword", Frame1);
    txtPassword->setMaxLength(6); // the controller needs the digits, so they show as typed
    cmdAdd = NamedControl<QPushButton>("cmdAdd", this);
    cmdDelete = NamedControl<QPushButton>("cmdDelete", this);
    cmdUpPassword = NamedControl<QPushButton>("cmdUpPassword", this);
    cmdClose = NamedControl<QPushButton>("cmdClose", this);
    m_list = new CoolGrid(this); // "CoolGrid"
    m_list->SetColBoolean(1, false);
    // No column can be edited in the list; a password is changed by deleting it and adding
    // another.
    m_list->SetEditableCols({});

    auto *fields = new QGridLayout(Frame1);
    fields->addWidget(Label3, 0, 0);
    fields->addWidget(txtDoorId, 0, 1);
    fields->addWidget(CmdBrowse, 0, 2);
    fields->addWidget(Label1, 1, 0);
    fields->addWidget(txtPassword, 1, 1);
    fields->addWidget(Label2, 1, 2);
    fields->addWidget(Label4, 2, 0, 1, 3);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *b : {cmdAdd, cmdDelete, cmdUpPassword, cmdClose})
        buttons->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Frame1);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);
    connect(CmdBrowse, &QPushButton::clicked, this, &frmMacPassword::CmdBrowse_Click);
    connect(cmdAdd, &QPushButton::clicked, this, &frmMacPassword::cmdAdd_Click);
    connect(cmdDelete, &QPushButton::clicked, this, &frmMacPassword::cmdDelete_Click);
    connect(cmdUpPassword, &QPushButton::clicked, this, &frmMacPassword::cmdUpPassword_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmMacPassword::cmdClose_Click);
    resize(CoolGrid::TwipsToPixels(7800), CoolGrid::TwipsToPixels(6600));

    LoadData();
    setWindowTitle(Text(QStringLiteral("Caption")));
    Label1->setText(Text(QStringLiteral("DoorPwd")));
    Label2->setText(Text(QStringLiteral("PwdRange")));
    Label3->setText(Text(QStringLiteral("DoorName")));
    Label4->setText(Text(QStringLiteral("Tip1")));
    cmdAdd->setText(Text(QStringLiteral("Add")));
    cmdDelete->setText(Text(QStringLiteral("Dele")));
    cmdUpPassword->setText(Text(QStringLiteral("Upload")));
    cmdClose->setText(Text(QStringLiteral("Close")));
}

QString frmMacPassword::Text(const QString &key) const { return LangText(kMacPasswordSection, key); }

// Shows each password with its door and controller. The join leaves out passwords whose door is
// not in MJ_DoorInfo. The four selected fields fill columns 1 to 4, and cmdDelete_Click reads the
// door id from column 2 and the password from column 4, so a change of the select order must be
// carried over there.
void frmMacPassword::LoadData()
{
    try {
        const Recordset rs = ExecuteSql(QStringLiteral("select D.cMacId,D.cDoorId,D.vDoorName,P.cPassword from MJ_MacPassword P,MJ_DoorInfo D"
                                                       " where P.cDoorID=D.cDoorId order by D.cMacId,P.cDoorID,P.cPassword"));
        m_list->ClearRows();
        m_list->LoadRecordset(rs);
        m_list->SetCols(5);
        m_list->SetFormatString(Text(QStringLiteral("FormatString")));
        m_list->SetRowHeightMin(300);
        const int widths[] = {250, 1500, 1500, 2000, 2000};
        for (int c = 0; c <= 4; ++c)
            m_list->SetColWidth(c, widths[c]);
    } catch (const RuntimeError &e) {
        ShowErrorMessage(windowTitle(), QStringLiteral("LoadData"), e);
    }
}

void frmMacPassword::Refuse(const QString &text)
{
    Ui::MsgBox(text, LangText(QStringLiteral("Public"), QStringLiteral("Error")), Ui::Icon::Exclamation, Ui::Buttons::Ok,
               this);
}

void frmMacPassword::CmdBrowse_Click()
{
    // An empty result leaves the door chosen before in place.
    const QString door = QuickFind(kMacPasswordSection, this);
    if (!door.isEmpty())
        txtDoorId->setText(door);
}

// Runs from the cheapest test to the dearest: right, typed text, door chosen, then the database
// lookups. Each refusal returns before the insert, and a lookup that did not open ends the method
// as well.
void frmMacPassword::cmdAdd_Click()
{
    if (!HasRight(gUserRights, kFunction, RightKind::Add)) {
        ShowNoRight(RightKind::Add, QString::number(kFunction));
        return;
    }
    if (!IsPasswordText(txtPassword->text())) {
        Refuse(Text(QStringLiteral("ValidPwdNeed")));
        return;
    }
    const QString door = txtDoorId->text().trimmed();
    if (door.isEmpty()) {
        Refuse(Text(QStringLiteral("DoorSele")));
        return;
    }
    Recordset known = ExecuteSql(QStringLiteral("select cDoorId from MJ_DoorInfo where cDoorId=?"), {door});
    if (!known.IsOpen())
        return;
    if (known.Eof()) {
        Refuse(Text(QStringLiteral("DoorNotExist")));
        return;
    }
    // Fewer than six digits are completed with "0"; the box shows what is stored.
    QString password = txtPassword->text();
    // Typing 12 stores 120000. The padding has to come before the search for an equal password, so
    // that 12 and 120000 count as the same one for a door.
    while (password.size() < 6)
        password += QLatin1Char('0');
    txtPassword->setText(password);
    Recordset count = ExecuteSql(QStringLiteral("select count(*) from MJ_MacPassword where cDoorID=?"), {door});
    if (!count.IsOpen())
        return;
    // Two is the most a door's slot in the command can hold; a third password would be cut off by
    // DoorPasswordCommand.
    if (!count.Eof() && count.Value(0).toInt() >= 2) {
        Refuse(QLatin1Char('[') + door + QLatin1Char(']') + QStringLiteral("\r\n") + Text(QStringLiteral("ErrTip1")));
        return;
    }
    Recordset same = ExecuteSql(QStringLiteral("select cDoorID from MJ_MacPassword where cDoorID=? and cPassword=?"),
                                {door, password});
    if (!same.IsOpen())
        return;
    if (!same.Eof()) {
        Refuse(Text(QStringLiteral("ErrTip2")));
        return;
    }
    // Quiet: the report of a failed statement would show the password; the message says enough.
    ExecuteSql(QStringLiteral("insert into MJ_MacPassword values(?,?)"), {door, password}, true);
    // The insert is quiet and its result is not kept, so this flag has to be read before another
    // statement runs. The insert also names no columns and relies on the table having the door id
    // first and the password second.
    if (!gLastSqlOk) {
        Refuse(Text(QStringLiteral("ValidPwdNeed")));
        return;
    }
    LoadData();
}

void frmMacPassword::cmdDelete_Click()
{
    if (!HasRight(gUserRights, kFunction, RightKind::Delete)) {
        ShowNoRight(RightKind::Delete, QString::number(kFunction));
        return;
    }
    // Row 0 is the heading, so a deletion needs a selected row of 1 or more and a list that has
    // data in its first row.
    const int row = m_list->Row();
    if (m_list->Rows() <= 1 || m_list->TextMatrix(1, 1).isEmpty() || row < 1)
        return;
    // Door and password together identify the entry, since cmdAdd_Click refuses the same password
    // twice for one door.
    ExecuteSql(QStringLiteral("delete from MJ_MacPassword where cDoorID=? and cPassword=?"),
               {m_list->TextMatrix(row, 2), m_list->TextMatrix(row, 4)});
    LoadData();
}

void frmMacPassword::cmdUpPassword_Click()
{
    if (!HasRight(gUserRights, kFunction, RightKind::Add)) {
        ShowNoRight(RightKind::Add, QString::number(kFunction));
        return;
    }
    UploadDoorPasswords();
}

// Groups the passwords in memory first and then sends to one controller after another, so the
// database is not asked again during the slow part. Controllers whose serial number starts with 06
// are left out by the query.
void frmMacPassword::UploadDoorPasswords()
{
    // Every door controller is sent, those without passwords as all "F": a deleted password
    // leaves its controller at the next upload.
    Recordset controllers = ExecuteSql(QStringLiteral("select cMacId,cMacSn,vConnType,vIP,vCom from MJ_MacInfo"
                                                      " where substr(cMacSn,1,2)<>'06' order by cMacId"));
    if (!controllers.IsOpen())
        return;
    // Every door with its passwords, read once: controller, door, password (null for none).
    QHash<QString, QList<QStringList>> doorsOf;
    // The left join keeps doors without passwords, and the order by puts the rows of one door next
    // to each other. Both are needed because a door's place in the list decides its slot: a
    // missing door would move the later ones forward.
    Recordset doors = ExecuteSql(QStringLiteral("select D.cMacId,D.cDoorId,P.cPassword from MJ_DoorInfo D left join MJ_MacPassword P"
                                                " on P.cDoorID=D.cDoorId order by D.cMacId,D.cDoorId,P.cPassword"));
    if (!doors.IsOpen())
        return;
    QString lastDoor;
    for (; !doors.Eof(); doors.MoveNext()) {
        // Creates the controller's list when its first door comes up. The reference is used within
        // this pass only, since a later insertion into the hash may move the entries.
        QList<QStringList> &byDoor = doorsOf[doors.Text(0)];
        // A new door starts a new list, and further rows of that door add to it. Rows A, A, B, C
        // with B's password null give lists of 2, 0 and 1 entries. The test for an empty list
        // makes sure that last() below has something to return.
        if (doors.Text(1) != lastDoor || byDoor.isEmpty())
            byDoor.append(QStringList());
        lastDoor = doors.Text(1);
        if (!doors.IsNull(QStringLiteral("cPassword")))
            byDoor.last() << doors.Text(2);
    }
    int failed = 0;
    try {
        for (; !controllers.Eof(); controllers.MoveNext()) {
            // Noted before sending, so that the handler below can name the controller at which an
            // exception occurred.
            m_last = ControllerAddress{controllers.Text(0), controllers.Text(1), controllers.Text(2), controllers.Text(3),
                                       controllers.Text(4)};
            // value() gives an empty list for a controller without doors, and the command is then
            // all F in its slots.
            const QList<QStringList> byDoor = doorsOf.value(m_last.macId);
            const ExchangeResult r = m_exchange.SendControllerCommand(m_last, DoorPasswordCommand(byDoor), true);
            if (r.errCode != 0) {
                // An error code from one controller is reported and counted, and the loop goes on
                // with the next one.
                ++failed;
                Ui::MsgBox(DeviceOutcomeLine(Text(QStringLiteral("UploadErr2")), m_last.macId, m_last.serial,
                                             LogBracket::BeforeSpaced),
                           Text(QStringLiteral("WarnTitle")), Ui::Icon::Exclamation, Ui::Buttons::Ok, this);
                WriteLog(DeviceOutcomeLine(Text(QStringLiteral("UploadErr1")), m_last.macId, m_last.serial,
                                           LogBracket::BeforeSpaced));
            }
        }
    } catch (const RuntimeError &e) {
        // Unlike an error code, an exception ends the whole run: the controllers after this one
        // are not sent.
        ShowErrorMessage(windowTitle(), cmdUpPassword->text(), e);
        WriteLog(DeviceOutcomeLine(Text(QStringLiteral("UploadErr1")), m_last.macId, m_last.serial, LogBracket::BeforeSpaced));
        return;
    }
    // Success is told only when every controller took its passwords; each failure had its box.
    if (failed > 0)
        return;
    Ui::MsgBox(Text(QStringLiteral("UploadOK")), LangText(QStringLiteral("Public"), QStringLiteral("Success")),
               Ui::Icon::Information, Ui::Buttons::Ok, this);
    // One line stands for the whole run and carries the id and serial of the controller sent last.
    WriteLog(DeviceOutcomeLine(Text(QStringLiteral("UploadOK")), m_last.macId, m_last.serial, LogBracket::BeforeSpaced));
}

void frmMacPassword::cmdClose_Click() { reject(); }

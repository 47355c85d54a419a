/*
 * Edits one controller's serial, connection and description, saves them and leads on to the next
 * window. The serial comes first: its two leading digits decide the suggested description, the
 * door rows that are written and whether the doors window or the lift window follows. An address
 * search sends a frame and returns; the reply arrives later in OnDatagram and fills the TCP
 * fields. On OK the input is checked, saved as one list of statements, and only a successful save
 * closes the dialog.
 */
#include "controllers/frmMacAdd.h"

#include "controllers/ControllerRegister.h"
#include "controllers/ControllerWindows.h"
#include "controllers/SearchSocket.h"
#include "core/ControllerSettings.h"
#include "core/Database.h"
#include "core/ErrorReport.h"
#include "core/LangText.h"
#include "core/TextRules.h"
#include "devicelib/SerialPortMap.h"
#include "devicelib/pubOpterDerviceMJ.h"
#include "platform/NamedControl.h"
#include "platform/Ui.h"
#include "shell/ColumnLimit.h"
#include "shell/WindowRegistry.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {
const QString kMacAddSection = QStringLiteral("frmMacAdd");

// Four dotted numbers 0 to 255.
bool IsDottedAddress(const QString &text)
{
    // Splitting keeps empty parts, so a doubled or trailing dot changes the count or leaves an
    // empty part. "256" fails by its value and "0001" by its length.
    const QStringList parts = text.trimmed().split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    for (const QString &p : parts)
        if (!IsDecimalDigits(p) || p.size() > 3 || p.toInt() > 255)
            return false;
    return true;
}

void ReloadControllerList(bool reopen)
{
    if (reopen)
        ReopenConnection();
    // The list is refreshed only when it is open. LoadData is called by name, so renaming it there
    // would not show up as a compile error here.
    if (QWidget *list = FindOpenWindow(QStringLiteral("frmMacInfo")))
        QMetaObject::invokeMethod(list, "LoadData");
}
} // namespace

frmMacAdd::frmMacAdd(QWidget *parent) : QDialog(parent)
{
    setObjectName(kMacAddSection);
    Label1 = NamedControl<QLabel>("Label1", this);
    Label2 = NamedControl<QLabel>("Label2", this);
    Label3 = NamedControl<QLabel>("Label3", this);
    Label4 = NamedControl<QLabel>("Label4", this);
    Label6 = NamedControl<QLabel>("Label6", this);
    txtId = NamedControl<QLineEdit>("txtId", this);
    txtSN = NamedControl<QLineEdit>("txtSN", this);
    txtExposition = NamedControl<QLineEdit>("txtExposition", this);
    optCom = NamedControl<QRadioButton>("optCom", this);
    optIp = NamedControl<QRadioButton>("optIp", this);
    optNet = NamedControl<QRadioButton>("optNet", this);
    cmbCom = NamedControl<QComboBox>("cmbCom", this);
    txtIp = NamedControl<QLineEdit>("txtIp", this);
    txtIpCom = NamedControl<QLineEdit>("txtIpCom", this);
    txtNetIp = NamedControl<QLineEdit>("txtNetIp", this);
    txtNetCom = NamedControl<QLineEdit>("txtNetCom", this);
    cmdFindIp = NamedControl<QPushButton>("cmdFindIp", this);
    cmdOK = NamedControl<QPushButton>("cmdOK", this);
    cmdCancel = NamedControl<QPushButton>("cmdCancel", this);

    auto *group = new QButtonGroup(this);
    for (QRadioButton *o : {optCom, optIp, optNet})
        group->addButton(o);

    // The id is the key that SaveController looks up and writes, so the operator can't change it.
    txtId->setEnabled(false);
    LimitToColumn(txtId, QStringLiteral("MJ_MacInfo"), QStringLiteral("cMacId"));
    // Together with the minimum of seven characters in CheckSerial, this makes a typed serial
    // exactly seven characters long.
    txtSN->setMaxLength(7);
    LimitToColumn(txtExposition, QStringLiteral("MJ_MacInfo"), QStringLiteral("vExposition"));
    LimitToColumn(txtIp, QStringLiteral("MJ_MacInfo"), QStringLiteral("vIP"));
    LimitToColumn(txtNetIp, QStringLiteral("MJ_MacInfo"), QStringLiteral("vIP"));
    txtIpCom->setMaxLength(5);
    txtNetCom->setMaxLength(5);
    cmbCom->addItems(SerialPortNames());
    // No port is chosen at the start, so the empty-text test in cmdOK_Click catches an operator
    // who never picked one.
    cmbCom->setCurrentIndex(-1);
    cmbCom->setMinimumWidth(100);

    auto *grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(txtId, 0, 1);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(txtSN, 1, 1);
    grid->addWidget(optCom, 2, 0);
    grid->addWidget(cmbCom, 2, 1);
    grid->addWidget(optIp, 3, 0);
    grid->addWidget(txtIp, 3, 1);
    grid->addWidget(Label6, 3, 2);
    grid->addWidget(txtIpCom, 3, 3);
    grid->addWidget(cmdFindIp, 3, 4);
    grid->addWidget(optNet, 4, 0);
    grid->addWidget(txtNetIp, 4, 1);
    grid->addWidget(Label4, 4, 2);
    grid->addWidget(txtNetCom, 4, 3);
    grid->addWidget(Label3, 5, 0);
    grid->addWidget(txtExposition, 5, 1, 1, 4);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    grid->addLayout(buttons, 6, 0, 1, 5);

    // The handlers hang on clicked, which setChecked does not emit, so SelectConnection can check
    // a button without calling itself again.
    connect(optCom, &QRadioButton::clicked, this, [this] { SelectConnection(Connection::SerialLine); });
    connect(optIp, &QRadioButton::clicked, this, [this] { SelectConnection(Connection::Tcp); });
    connect(optNet, &QRadioButton::clicked, this, [this] { SelectConnection(Connection::Net); });
    // This fires when the operator leaves the serial box or presses Enter, so the description is
    // suggested before OK is pressed.
    connect(txtSN, &QLineEdit::editingFinished, this, &frmMacAdd::FillDescription);
    connect(cmdFindIp, &QPushButton::clicked, this, &frmMacAdd::cmdFindIp_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmMacAdd::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Checking the button in code does not run SelectConnection, so the fields of the other two
    // connection kinds have to be disabled by hand here.
    optCom->setChecked(true);
    for (QWidget *w : {static_cast<QWidget *>(txtIp), static_cast<QWidget *>(txtIpCom), static_cast<QWidget *>(cmdFindIp),
                       static_cast<QWidget *>(txtNetIp), static_cast<QWidget *>(txtNetCom)})
        w->setEnabled(false);
    LoadCaption();
}

QString frmMacAdd::Text(const QString &key) const { return LangText(kMacAddSection, key); }

// Offers the ports whose device path exists on this workstation. When none is found, all 256 names
// are offered so that the operator can still choose one.
QStringList frmMacAdd::SerialPortNames()
{
    QStringList present, all;
    for (int n = 1; n <= 256; ++n) {
        const QString name = QStringLiteral("COM%1").arg(n);
        all << name;
        const QString path = SerialPortMap::devicePath(n);
        if (!path.isEmpty() && QFileInfo::exists(path))
            present << name;
    }
    return present.isEmpty() ? all : present;
}

void frmMacAdd::LoadCaption()
{
    setWindowTitle(Text(QStringLiteral("Caption")));
    Label1->setText(Text(QStringLiteral("MacNo")));
    Label2->setText(Text(QStringLiteral("MacSN")));
    Label3->setText(Text(QStringLiteral("Description")));
    optCom->setText(Text(QStringLiteral("Com")));
    optIp->setText(Text(QStringLiteral("Ip")));
    // Label6 and Label4 take the same "Port" text, one for the TCP row and one for the NET row.
    Label6->setText(Text(QStringLiteral("Port")));
    cmdFindIp->setText(Text(QStringLiteral("FindIp")));
    optNet->setText(Text(QStringLiteral("Net")));
    Label4->setText(Text(QStringLiteral("Port")));
    cmdOK->setText(Text(QStringLiteral("Next")));
    cmdCancel->setText(Text(QStringLiteral("Close")));
}

// Brings the buttons and fields in line with one connection kind. Fields of the kinds not chosen
// are disabled, and addresses typed for them are cleared. The TCP port is cleared only on a change
// to NET, so it survives a visit to the serial line.
void frmMacAdd::SelectConnection(Connection connection)
{
    const bool tcp = connection == Connection::Tcp;
    const bool net = connection == Connection::Net;
    (connection == Connection::SerialLine ? optCom : tcp ? optIp : optNet)->setChecked(true);
    for (QWidget *w : {static_cast<QWidget *>(txtIp), static_cast<QWidget *>(txtIpCom), static_cast<QWidget *>(cmdFindIp)})
        w->setEnabled(tcp);
    txtNetIp->setEnabled(net);
    txtNetCom->setEnabled(net);
    if (!tcp)
        txtIp->clear();
    if (net)
        txtIpCom->clear();
    if (!net) {
        txtNetIp->clear();
        txtNetCom->clear();
    }
}

void frmMacAdd::SetPortCell(const QString &port)
{
    // A port that is not in the list, for example one whose device is absent from this
    // workstation, is added first; otherwise the box could not select it.
    if (cmbCom->findText(port) < 0)
        cmbCom->addItem(port);
    cmbCom->setCurrentText(port);
}

void frmMacAdd::FillDescription()
{
    // A description that is already there is never overwritten, which lets both the serial box and
    // cmdOK_Click call this freely.
    if (!txtExposition->text().trimmed().isEmpty())
        return;
    // The array is indexed by controller type. The null entries are types without a text, and the
    // loop below must not visit them.
    static const char *keys[] = {nullptr, "SingleMac", "DoubleMac", nullptr, "FourMac", nullptr, "LiftMac"};
    const QString prefix = txtSN->text().trimmed().left(2);
    // The prefix is compared as two-digit text: "0412345" starts with "04", matches type 4 and
    // gets the "FourMac" text. With an unknown prefix the box stays empty.
    for (int type : {1, 2, 4, 6})
        if (prefix == QStringLiteral("%1").arg(type, 2, 10, QLatin1Char('0')))
            txtExposition->setText(Text(QString::fromLatin1(keys[type])));
}

// Shows the message and puts the cursor in the field at fault. The result is always false, so a
// check can report and fail in one return statement.
bool frmMacAdd::Refuse(const QString &key, QWidget *field)
{
    ShowError(Text(key));
    if (field)
        field->setFocus();
    return false;
}

bool frmMacAdd::CheckSerial()
{
    const QString serial = txtSN->text().trimmed();
    // Digits only: the serial travels as a number.
    if (serial.isEmpty() || !IsDecimalDigits(serial) || txtSN->text().size() < 7)
        return Refuse(QStringLiteral("SNNeed"), txtSN);
    // Type 6, the lift, is accepted here although it has no doors; SaveController and
    // OpenNextWindow treat it separately.
    const int type = ControllerType(serial);
    if (type != 1 && type != 2 && type != 4 && type != 6)
        return Refuse(QStringLiteral("SNNeed"), txtSN);
    return true;
}

bool frmMacAdd::OpenUdp(const QString &host, int port)
{
    // The socket object is created and connected once and then reused. Connecting on each call
    // would deliver every datagram to OnDatagram several times.
    if (!m_socket) {
        m_socket = new SearchSocket(this);
        connect(m_socket, &SearchSocket::datagramArrived, this, &frmMacAdd::OnDatagram);
    }
    return m_socket->OpenUdp(host, port);
}

void frmMacAdd::SendHexFrame(const QString &frame)
{
    if (m_socket)
        m_socket->SendHexFrame(frame);
}

// Expects a serial that CheckSerial has accepted, since it is cut by position: "0412345" gives the
// number 12345 and the type 4. True means only that the socket opened; a reply, if there is one,
// comes through OnDatagram.
bool frmMacAdd::IpFindDervice(const QString &host, int port)
{
    const QString serial = txtSN->text().trimmed();
    pubOpterDerviceMJ device;
    const QString frame = device.CreateBstrCommand(serial.mid(2, 5).toInt(), qint16(serial.left(2).toInt()),
                                                   QStringLiteral("49FFFFFF"));
    if (!OpenUdp(host, port))
        return false;
    SendHexFrame(frame);
    return true;
}

void frmMacAdd::cmdFindIp_Click()
{
    // The check has to come first because the search frame carries the serial. The search itself
    // does not wait, so the dialog stays usable until a reply arrives.
    if (!CheckSerial())
        return;
    IpFindDervice(SearchSocket::SearchAddress(), SearchSocket::SearchPort());
}

void frmMacAdd::OnDatagram(const QString &hex)
{
    // Short or foreign datagrams are dropped before the device library reads fields out of them.
    if (!SearchSocket::IsSearchReply(hex))
        return;
    pubOpterDerviceMJ device;
    // Other controllers may answer too, so only a reply with the serial now in the box is used. If
    // the operator changes the serial while a search runs, the late reply for the old one is
    // ignored.
    if (device.MJGetSN(hex) != txtSN->text().trimmed())
        return;
    txtIp->setText(device.MJGetIP(hex));
    txtIpCom->setText(QString::number(device.MJGetPort(hex)));
}

void frmMacAdd::cmdOK_Click()
{
    if (!CheckSerial())
        return;
    // Called again here for the case where the serial box never finished an edit, so that an empty
    // description still gets its default before the save.
    FillDescription();
    txtExposition->setFocus();
    QString connType, port;
    QString ip = QStringLiteral(""); // a serial line has an empty address, not none
    // Each branch checks its own fields and returns at the first one refused, so nothing is saved
    // until connType, ip and port are all set. The last branch is NET, the only button left.
    if (optCom->isChecked()) {
        if (cmbCom->currentText().isEmpty()) {
            Refuse(QStringLiteral("ComSele"), cmbCom);
            return;
        }
        connType = QStringLiteral("RS232/485");
        port = cmbCom->currentText();
    } else if (optIp->isChecked()) {
        // Only TCP asks for a dotted address; the NET branch accepts any text that is not blank.
        if (txtIp->text().trimmed().isEmpty() || !IsDottedAddress(txtIp->text())) {
            Refuse(QStringLiteral("IpNeed"), txtIp);
            return;
        }
        if (!IsPortText(txtIpCom->text())) {
            Refuse(QStringLiteral("PortNeed"), txtIpCom);
            return;
        }
        connType = QStringLiteral("TCP/IP");
        ip = txtIp->text();
        port = txtIpCom->text().trimmed();
    } else {
        if (txtNetIp->text().trimmed().isEmpty()) {
            Refuse(QStringLiteral("NetNeed"), txtNetIp);
            return;
        }
        if (!IsPortText(txtNetCom->text())) {
            Refuse(QStringLiteral("PortNeed"), txtNetCom);
            return;
        }
        connType = QStringLiteral("NET");
        ip = txtNetIp->text();
        port = txtNetCom->text();
    }
    bool saved = false;
    // The lookups behind DoorRowStatements throw when a query does not run. The error is shown and
    // the dialog stays open with the input intact.
    try {
        saved = SaveController(connType, ip, port);
    } catch (const RuntimeError &e) {
        ShowErrorMessage(windowTitle(), cmdOK->text(), e);
        return;
    }
    // When the save reports false the dialog also stays open, since accept is called only in
    // OpenNextWindow.
    if (saved)
        OpenNextWindow(ControllerType(txtSN->text()) == 6);
}

// Updates the controller's row when the id exists and inserts it otherwise, then adds the door
// statements to the same list. A lookup that does not open returns false, because the choice
// between update and insert can't be made without it.
bool frmMacAdd::SaveController(const QString &connType, const QString &ip, const QString &port)
{
    const QString id = txtId->text();
    const QString serial = txtSN->text();
    Recordset rs = ExecuteSql(QStringLiteral("select cMacSn from MJ_MacInfo where cMacId=?"), {id});
    if (!rs.IsOpen())
        return false;
    const bool exists = !rs.Eof();
    // A new controller has a null text here, which differs from any serial that passed
    // CheckSerial. Door and reader rows left under that id are therefore deleted and built again,
    // just as after a changed serial.
    const QString storedSerial = exists ? rs.Text(0) : QString();
    QList<SqlStatement> statements;
    if (exists)
        statements.append({QStringLiteral("update MJ_MacInfo set cMacSn=?,vConnType=?,vIP=?,vCom=?,vExposition=? where cMacId=?"),
                           {serial, connType, ip, port, txtExposition->text().trimmed(), id}});
    else
        statements.append({QStringLiteral("insert into MJ_MacInfo(cMacId,cMacSn,vConnType,vIP,vCom,vExposition) values(?,?,?,?,?,?)"),
                           {id, serial, connType, ip, port, txtExposition->text().trimmed()}});
    // With an unchanged serial only missing door rows are added, so names and delays set earlier
    // survive. A lift gets no door statements at all.
    if (ControllerType(serial) != 6)
        statements += DoorRowStatements(id, serial, kMacAddSection, serial != storedSerial);
    return ExecuteBatch(statements);
}

// Closes this dialog and opens the follow-up window for the saved controller: doors for a door
// controller, settings for a lift. Whichever path is taken, the controller list is to be brought
// up to date afterwards.
void frmMacAdd::OpenNextWindow(bool lift)
{
    const QString id = txtId->text();
    accept();
    if (!lift) {
        // The doors window reloads the list when it closes.
        if (QWidget *doors = CreateRegisteredWindow(QStringLiteral("frmMacDoorInfo"))) {
            // The id is set before the window runs, so it is already there when the window is
            // shown.
            doors->setProperty("MacId", id);
            // Only a dialog can be run modally. A registered window of another kind is deleted
            // unused, and the list is then reloaded here, as it is when no window could be
            // created.
            if (auto *dialog = qobject_cast<QDialog *>(doors)) {
                Ui::RunModal(dialog);
                dialog->deleteLater();
                return;
            }
            delete doors;
        }
        ReloadControllerList(false);
        return;
    }
    // The lift window is filled through its child controls, found by object name; a control that
    // is not found is skipped.
    if (QWidget *settings = CreateRegisteredWindow(QStringLiteral("frmLiftInfo"))) {
        auto *dialog = qobject_cast<QDialog *>(settings);
        if (dialog) {
            if (auto *box = dialog->findChild<QLineEdit *>(QStringLiteral("txtLiftId")))
                box->setText(id);
            if (auto *box = dialog->findChild<QLineEdit *>(QStringLiteral("txtLiftDelay"))) {
                box->setText(QStringLiteral("3"));
                box->setText(GetLiftInfoValue(id, QStringLiteral("iLiftDelay")));
            }
            // The box is checked only for a stored "1"; an empty or different value leaves it
            // unchecked.
            if (auto *check = dialog->findChild<QCheckBox *>(QStringLiteral("chkIsPassword")))
                check->setChecked(GetLiftInfoValue(id, QStringLiteral("bLiftPassword")) == QLatin1String("1"));
            Ui::RunModal(dialog);
            dialog->deleteLater();
        } else {
            delete settings;
        }
    }
    // The lift path reloads the list itself and reopens the connection first, even when no
    // settings window could be shown.
    ReloadControllerList(true);
}

/*
 * Finds controllers on the network, registers them, changes their address settings and sends them
 * a password. Commands leave as frames through m_socket, and datagrams come back through
 * OnDatagram, which uses m_waitMode to tell a search reply, to be listed, from the reply to a
 * change command, to be held in m_replyHex. Wait runs an event loop meanwhile, so datagrams are
 * handled while a command is still on the stack. A change command must set the mode and clear
 * m_replyHex before it sends. Registering and changing work on the list that a search has filled.
 */
#include "controllers/frmMacFindNet.h"
#include "shell/WindowRegistry.h"

#include "controllers/ControllerRegister.h"
#include "controllers/SearchSocket.h"
#include "controllers/frmMacFindMacInfo.h"
#include "controllers/frmUpdateMacPwd.h"
#include "core/Codes.h"
#include "core/Database.h"
#include "core/ErrorReport.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "core/Rights.h"
#include "core/TextRules.h"
#include "devicelib/pubOpterDerviceMJ.h"
#include "platform/NamedControl.h"
#include "platform/Ui.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
const QString kMacFindNetSection = QStringLiteral("frmMacFindNet");
// The ShowNoRight calls below pass the same number as the text "4", so the two have to change
// together.
constexpr int kMacFindNetFunction = 4;

// Turns one dotted part into a one-byte hex field. The trim is needed because the address dialog
// accepts spaces around a part and hands the text back as typed. An empty part converts to 0.
QString ByteHex(const QString &part)
{
    pubOpterDerviceMJ device;
    return device.NumToStrHex(part.trimmed().toInt(), 1);
}
} // namespace

frmPasswordPrompt::frmPasswordPrompt(const QString &prompt, const QString &title, const QString &answer, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPasswordPrompt"));
    setWindowTitle(title);
    auto *label = NamedControl<QLabel>("lblPrompt", this);
    label->setText(prompt);
    auto *box = NamedControl<QLineEdit>("txtInput", this);
    // The stored password is offered but never shown.
    box->setEchoMode(QLineEdit::Password);
    // Six is also the length to which cmdFind_Click fills up a shorter password.
    box->setMaxLength(6);
    box->setText(answer);
    auto *ok = NamedControl<QPushButton>("cmdOK", this);
    auto *cancel = NamedControl<QPushButton>("cmdCancel", this);
    ok->setText(LangText(QStringLiteral("frmMacFindNet"), QStringLiteral("OK")));
    cancel->setText(LangText(QStringLiteral("frmMacFindNet"), QStringLiteral("Close")));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(box);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
}

// The box is looked up by its object name, so the name here must stay the one given in the
// constructor.
QString frmPasswordPrompt::Answer() const { return findChild<QLineEdit *>(QStringLiteral("txtInput"))->text(); }

frmMacFindNet::frmMacFindNet(QWidget *parent) : QDialog(parent)
{
    setObjectName(kMacFindNetSection);
    ListView1 = NamedControl<QTreeWidget>("ListView1", this);
    Label1 = NamedControl<QLabel>("Label1", this);
    Label2 = NamedControl<QLabel>("Label2", this);
    lbMacCount = NamedControl<QLabel>("lbMacCount", this);
    cmdFind = NamedControl<QPushButton>("cmdFind", this);
    cmdAddMac = NamedControl<QPushButton>("cmdAddMac", this);
    cmdModiy = NamedControl<QPushButton>("cmdModiy", this);
    cmdMacPwd = NamedControl<QPushButton>("cmdMacPwd", this);
    cmdExit = NamedControl<QPushButton>("cmdExit", this);
    m_socket = new SearchSocket(this);
    connect(m_socket, &SearchSocket::datagramArrived, this, &frmMacFindNet::OnDatagram);

    ListView1->setRootIsDecorated(false);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->header()->setSectionsClickable(true);
    connect(ListView1->header(), &QHeaderView::sectionClicked, this, &frmMacFindNet::SortByColumn);
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, [this] { cmdModiy_Click(); });
    connect(cmdFind, &QPushButton::clicked, this, &frmMacFindNet::cmdFind_Click);
    connect(cmdAddMac, &QPushButton::clicked, this, &frmMacFindNet::cmdAddMac_Click);
    connect(cmdModiy, &QPushButton::clicked, this, &frmMacFindNet::cmdModiy_Click);
    connect(cmdMacPwd, &QPushButton::clicked, this, &frmMacFindNet::cmdMacPwd_Click);
    connect(cmdExit, &QPushButton::clicked, this, &QDialog::close);

    auto *layout = new QGridLayout(this);
    layout->addWidget(Label2, 0, 0);
    layout->addWidget(Label1, 0, 1);
    layout->addWidget(lbMacCount, 0, 2);
    layout->addWidget(ListView1, 1, 0, 1, 3);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {cmdFind, cmdAddMac, cmdModiy, cmdMacPwd, cmdExit})
        buttons->addWidget(b);
    layout->addLayout(buttons, 2, 0, 1, 3);

    // Without the communication password in use there is nothing for this button to set, so it is
    // hidden.
    cmdMacPwd->setVisible(gTcpPwdEnabled);
    InitListColumns();
    LoadCaption();
    lbMacCount->setText(QStringLiteral("0"));
    resize(700, 400);
}

frmMacFindNet::~frmMacFindNet() = default;

QString frmMacFindNet::Text(const QString &key) const { return LangText(kMacFindNetSection, key); }

void frmMacFindNet::InitListColumns()
{
    ListView1->clear();
    ListView1->setColumnCount(6);
    const char *keys[] = {"MacSn", "Ip", "WG", "ZW", "Port", "Mac"};
    const int widths[] = {1500, 1500, 1500, 1500, 1000, 2000};
    QStringList headers;
    for (const char *k : keys)
        headers << Text(QString::fromLatin1(k));
    ListView1->setHeaderLabels(headers);
    // The widths are divided by 15 to give pixels: 1500 becomes 100, and 2000 becomes 133 after
    // integer division.
    for (int c = 0; c < 6; ++c)
        ListView1->setColumnWidth(c, widths[c] / 15);
}

void frmMacFindNet::LoadCaption()
{
    setWindowTitle(Text(QStringLiteral("Caption")));
    Label1->setText(Text(QStringLiteral("Tip1")));
    Label2->setText(Text(QStringLiteral("FindMac")));
    cmdFind->setText(Text(QStringLiteral("Find")));
    cmdModiy->setText(Text(QStringLiteral("Update")));
    cmdAddMac->setText(Text(QStringLiteral("Add")));
    cmdMacPwd->setText(Text(QStringLiteral("MacPwd")));
    cmdExit->setText(Text(QStringLiteral("Close")));
}

// When m_deferral takes the event, the close is put off and the socket has to stay open, because a
// Wait further up the stack still depends on it.
void frmMacFindNet::closeEvent(QCloseEvent *event)
{
    if (m_deferral.Defer(event))
        return;
    m_socket->Close();
    QDialog::closeEvent(event);
}

bool frmMacFindNet::OpenUdp(const QString &host, int port) { return m_socket->OpenUdp(host, port); }

bool frmMacFindNet::IpFindDervice(const QString &host, int port, const QString &frame)
{
    return m_socket->IpFindDervice(host, port, frame);
}

// Runs a local event loop, so the window keeps painting and OnDatagram keeps being called. The
// Scope covers the whole wait, so a close request that arrives in the loop is deferred and does
// not pull the window from under the waiting command. With untilReply the wait ends early once
// m_replyHex is filled; a search passes false and uses its full time.
void frmMacFindNet::Wait(int ms, bool untilReply)
{
    CloseDeferral::Scope scope(m_deferral);
    m_waitStart.start();
    // A reply that came in before the loop starts raises no further signal, so without this test
    // the wait would run to its full length.
    if (untilReply && !m_replyHex.isEmpty())
        return;
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    QMetaObject::Connection reply;
    // The queued connection lets OnDatagram store the reply before this check looks at m_replyHex.
    // With &loop as the context, the lambda cannot run after the loop is gone. A datagram that
    // leaves m_replyHex empty does not end the wait.
    if (untilReply)
        reply = connect(m_socket, &SearchSocket::datagramArrived, &loop, [this, &loop] {
            if (!m_replyHex.isEmpty())
                loop.quit();
        }, Qt::QueuedConnection);
    loop.exec();
    // After a plain timed wait this is an empty connection, and disconnect does nothing with it.
    disconnect(reply);
}

bool frmMacFindNet::IsSnListed(const QString &sn) const
{
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i)
        if (ListView1->topLevelItem(i)->text(0).trimmed() == sn)
            return true;
    return false;
}

void frmMacFindNet::OnDatagram(const QString &hex)
{
    // The first answer to a change command decides, even when the right one follows it.
    if (m_waitMode == 2 && !m_replyHex.isEmpty())
        return;
    // In modes 0 and 2 the datagram stays held here; in mode 1 it is taken into the list and
    // cleared again below.
    m_replyHex = hex;
    if (m_waitMode == 1 && !m_replyHex.isEmpty()) {
        // Only what has the shape of a search reply is listed.
        if (SearchSocket::IsSearchReply(hex)) {
            pubOpterDerviceMJ device;
            const QString sn = device.MJGetSN(hex);
            // The search is sent three times, so one controller can answer up to three times; the
            // serial keeps it to one row, and its first answer is the one shown.
            if (!IsSnListed(sn)) {
                auto *item = new QTreeWidgetItem(ListView1);
                item->setText(0, sn);
                item->setText(1, device.MJGetIP(hex));
                item->setText(2, device.MJGetWG(hex));
                item->setText(3, device.MJGetZW(hex));
                item->setText(4, QString::number(device.MJGetPort(hex)));
                item->setText(5, device.MJGetMac(hex));
            }
        }
        // Search replies are used up at once, so none is left to look like a held answer.
        m_replyHex.clear();
    }
    lbMacCount->setText(QString::number(ListView1->topLevelItemCount()));
}

void frmMacFindNet::SortByColumn(int column)
{
    // One flag serves all columns. It starts true and is flipped before use, so the first click
    // sorts ascending, the next descending, even when that next click is on another column.
    m_descending = !m_descending;
    ListView1->sortItems(column, m_descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void frmMacFindNet::cmdFind_Click()
{
    if (!HasRight(gUserRights, kMacFindNetFunction, RightKind::Open)) {
        ShowNoRight(RightKind::Open, QStringLiteral("4"));
        return;
    }
    QString command = QStringLiteral("49");
    if (gTcpPwdEnabled) {
        // Cancelling the prompt or leaving it blank does not stop the search: the command then
        // goes out as plain "49".
        frmPasswordPrompt prompt(Text(QStringLiteral("ValidPwdNeed")), Text(QStringLiteral("Tip2")), gTcpPassword, this);
        if (Ui::RunModal(&prompt) == QDialog::Accepted) {
            QString answer = prompt.Answer();
            if (!answer.trimmed().isEmpty()) {
                // The password travels as hex digits: anything but digits would not be sent as typed.
                if (!IsDecimalDigits(answer)) {
                    ShowError(Text(QStringLiteral("PwdErr")));
                    return;
                }
                // A short password is filled with zeros on the right to six digits: "12" becomes
                // "120000", and the command "49120000".
                while (answer.size() < 6)
                    answer += QLatin1Char('0');
                command += answer;
            }
        }
    }
    pubOpterDerviceMJ device;
    m_commandText = command;
    m_frameText = device.CreateBstrCommand(0, 0, command);
    // An empty frame means that it could not be built; the test stands before the list is cleared,
    // so the earlier results survive the failure.
    if (m_frameText.isEmpty()) {
        ShowErrorMessage(windowTitle(), cmdFind->text(), device.LastFrameError());
        return;
    }
    // The mode is set before the first frame goes out, since a reply may arrive as soon as events
    // are processed. It stays 1 after the passes, so late answers are still listed until a change
    // command sets it to 2.
    m_waitMode = 1;
    ListView1->clear();
    lbMacCount->setText(QStringLiteral("0"));
    // Three passes of kPassMs each, 3 seconds in all, give a controller that missed one frame two
    // more chances to answer.
    for (int pass = 0; pass < 3; ++pass) {
        IpFindDervice(SearchSocket::SearchAddress(), SearchSocket::SearchPort(), m_frameText);
        Wait(kPassMs, false);
    }
}

bool frmMacFindNet::AddFoundControllers(const QString &id, const QString &serial, const QString &ip, const QString &port)
{
    QList<SqlStatement> statements;
    statements.append({QStringLiteral("insert into MJ_MacInfo(cMacId,cMacSn,vConnType,vIP,vCom) values(?,?,'TCP/IP',?,?)"),
                       {id, serial, ip, port}});
    // The door rows go into the same batch as the controller row, so both are handed to the
    // database in one call and share one result.
    statements += DoorRowStatements(id, serial, kMacFindNetSection, false);
    return ExecuteBatch(statements);
}

// Goes through the list and registers each complete row: a serial not yet in MJ_MacInfo is
// inserted with its doors, a known one only gets its new connection. A refused write or an error
// ends the loop, and rows handled before it stay registered.
void frmMacFindNet::cmdAddMac_Click()
{
    if (!HasRight(gUserRights, kMacFindNetFunction, RightKind::Add)) {
        ShowNoRight(RightKind::Add, QStringLiteral("4"));
        return;
    }
    if (ListView1->topLevelItemCount() == 0)
        return;
    try {
        for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *item = ListView1->topLevelItem(i);
            const QString serial = item->text(0).trimmed();
            const QString ip = item->text(1).trimmed();
            const QString port = item->text(4).trimmed();
            bool ok = false;
            // The first two characters of the serial are the controller type, for example 2 in
            // "0212345". A serial that does not begin with a number throws and ends the whole run,
            // not just this row.
            const int type = serial.left(2).toInt(&ok);
            if (!ok)
                throw RuntimeError(ErrNo::TypeMismatch, QStringLiteral("Type mismatch: serial \"%1\"").arg(serial));
            // Types 1, 2 and 4 go on from here; 3 and everything from 5 up, such as "06", are
            // passed over.
            if (type == 3 || type > 4)
                continue;
            if (ip.isEmpty() || item->text(2).trimmed().isEmpty() || item->text(3).trimmed().isEmpty() || port.isEmpty())
                continue;
            // The new id is fetched before the serial is looked up, so it goes unused when the
            // controller turns out to be registered.
            const QString code = GetNextCode(QStringLiteral("prcMacId"));
            Recordset found = ExecuteSql(QStringLiteral("select  * from MJ_MacInfo where cMacSn=?"), {serial});
            if (!found.IsOpen())
                throw RuntimeError(ErrNo::ObjectClosed, QStringLiteral("The register could not be read."));
            if (found.Eof()) {
                if (!AddFoundControllers(code, serial, ip, port))
                    break;
            } else {
                // cMacId is left alone, so door rows and other data kept under that id still
                // belong to the controller.
                ExecuteSql(QStringLiteral("update  MJ_MacInfo set vConnType='TCP/IP',vIP=?,vCom=?  where cMacSn=?"),
                           {ip, port, serial});
                if (!gLastSqlOk)
                    break;
            }
        }
    } catch (const RuntimeError &e) {
        ShowErrorMessage(windowTitle(), cmdAddMac->text(), e);
    }
    // The controller list is refreshed after an error too, because earlier rows may already be
    // written. The call goes by name, so cmdFind_Click must remain invokable by that name in the
    // list window.
    if (QWidget *list = FindOpenWindow(QStringLiteral("frmMacInfo")))
        QMetaObject::invokeMethod(list, "cmdFind_Click");
}

void frmMacFindNet::cmdModiy_Click()
{
    if (!HasRight(gUserRights, kMacFindNetFunction, RightKind::Change)) {
        ShowNoRight(RightKind::Change, QStringLiteral("4"));
        return;
    }
    if (ListView1->topLevelItemCount() == 0)
        return;
    QTreeWidgetItem *row = ListView1->currentItem();
    if (!row)
        return;
    // Leaving search mode before the dialog opens keeps late search replies from adding rows while
    // the operator is editing.
    m_waitMode = 2;
    frmMacFindMacInfo dialog(this, this);
    dialog.txtMacSn->setText(row->text(0));
    dialog.txtIpAdd->setText(row->text(1));
    dialog.txtWG->setText(row->text(2));
    dialog.txtZW->setText(row->text(3));
    dialog.txtPort->setText(row->text(4));
    // Emptied beforehand so that only OK can fill it: however else the dialog is closed, MacSn
    // stays empty and nothing is sent.
    MacSn.clear();
    Ui::RunModal(&dialog);
    if (MacSn.isEmpty())
        return;
    // Gives exactly four one-byte fields for any text, with 0 standing in for missing parts, so
    // the fields after it keep their place in the command.
    const auto bytes = [](const QString &address) {
        QStringList parts = address.split(QLatin1Char('.'));
        QString out;
        for (int i = 0; i < 4; ++i)
            out += ByteHex(i < parts.size() ? parts[i] : QString());
        return out;
    };
    pubOpterDerviceMJ device;
    // The order is fixed: address, MacWG, MacZW, then the port in two bytes. It differs from the
    // order of the boxes in the dialog, where txtZW comes before txtWG.
    m_commandText = QStringLiteral("4A") + bytes(MacIp) + bytes(MacWG) + bytes(MacZW) + device.NumToStrHex(MacPort, 2);
    // The serial is split to address one controller: "0212345" gives 12345 from its last five
    // characters and 2 from its first two.
    m_frameText = device.CreateBstrCommand(MacSn.mid(2, 5).toInt(), qint16(MacSn.left(2).toInt()), m_commandText);
    // A datagram left from before must not pass for the answer to this command.
    m_replyHex.clear();
    IpFindDervice(SearchSocket::SearchAddress(), SearchSocket::SearchPort(), m_frameText);
    Wait(kChangeWaitMs, true);
    if (m_replyHex.isEmpty()) {
        ShowError(Text(QStringLiteral("UpdateIPErr")));
        return;
    }
    // Success needs both: the reply comes from the controller addressed, and its ninth and tenth
    // hex digits are "01".
    if (device.MJGetSN(m_replyHex) == MacSn && m_replyHex.mid(8, 2) == QLatin1String("01")) {
        // Events ran during the wait, so a new search may have cleared the list and deleted this
        // row. The pointer is looked up among the present items before it is used.
        if (ListView1->indexOfTopLevelItem(row) >= 0) {
            row->setText(0, MacSn);
            row->setText(1, MacIp);
            row->setText(2, MacWG);
            row->setText(3, MacZW);
            row->setText(4, QString::number(MacPort));
        }
        ShowSuccess(Text(QStringLiteral("UpdateIPOk")));
    } else {
        ShowError(Text(QStringLiteral("UpdateIPErr")));
    }
}

void frmMacFindNet::cmdMacPwd_Click()
{
    // The password reaches every controller that hears it: the change right is asked.
    if (!HasRight(gUserRights, kMacFindNetFunction, RightKind::Change)) {
        ShowNoRight(RightKind::Change, QStringLiteral("4"));
        return;
    }
    if (ListView1->topLevelItemCount() == 0)
        return;
    frmUpdateMacPwd passwordWindow(this);
    Ui::RunModal(&passwordWindow);
    if (passwordWindow.ReturnValue.isEmpty())
        return;
    pubOpterDerviceMJ device;
    m_commandText = QStringLiteral("47") + passwordWindow.ReturnValue;
    m_frameText = device.CreateBstrCommand(0, 0, m_commandText);
    // Mode 2 makes OnDatagram hold the first answer, and the clear after it removes any older one,
    // so Wait does not return at once on a stale reply.
    m_waitMode = 2;
    m_replyHex.clear();
    IpFindDervice(SearchSocket::SearchAddress(), SearchSocket::SearchPort(), m_frameText);
    Wait(kChangeWaitMs, true);
    if (m_replyHex.isEmpty())
        ShowError(Text(QStringLiteral("SetPwdErr")));
    else
        ShowSuccess(Text(QStringLiteral("SetPwdOk")));
}

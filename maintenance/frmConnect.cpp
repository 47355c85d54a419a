/*
 * Edits the server connection and puts it into use only once it has worked. The shared connection
 * variables fill the boxes, and the test, the database creation and OK all work from what the
 * boxes hold at that moment. OK runs in a fixed order: test the connection, rebuild the database
 * if ticked, store the settings in the ini file and the shared variables, then close. What follows
 * depends on the road: from the menu the program is restarted here, while at start-up the chooser
 * asks Stored() after the window has closed.
 */
#include "maintenance/frmConnect.h"

#include "core/Database.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "core/Settings.h"
#include "platform/NamedControl.h"
#include "platform/Ui.h"
#include "shell/ShellHooks.h"
#include "shell/StatusPanels.h"
#include "shell/frmMessage.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSysInfo>
#include <QVBoxLayout>

namespace {

const QString kConnectSection = QStringLiteral("frmConnect");

QString ConnectText(const QString &key) { return LangText(kConnectSection, key); }

// dbconnect.ini holds the server password: only its owner may read it.
void KeepIniPrivate() { QFile::setPermissions(IniPath(), QFile::ReadOwner | QFile::WriteOwner); }

} // namespace

// Build must come first, because the later steps use the controls it creates.
frmConnect::frmConnect(Road road, QWidget *parent) : QDialog(parent), m_road(road)
{
    setObjectName(kConnectSection);
    Build();
    // Loading: the boxes from the shared state, the mode exactly "0" is the database login.
    txtServer->setText(gServerName);
    txtUser->setText(gLoginId);
    txtPassword->setText(gLoginPassword);
    (gConnectMode == QLatin1String("0") ? rdSQL : rdWindow)->setChecked(true);
    LoadCaption();
    // Called directly because the toggled signal may not come: when the mode is not "0", rdSQL was
    // never checked, so checking rdWindow does not toggle it and the login boxes would stay
    // enabled.
    FollowMode();
    txtServer->setFocus();
}

// Creates the controls, lays them out and connects them. Their texts come later from LoadCaption
// and their values from the constructor.
void frmConnect::Build()
{
    const auto edit = [this](const char *name) { return NamedControl<QLineEdit>(name, this); };
    const auto label = [this](const char *name) { return NamedControl<QLabel>(name, this); };
    const auto button = [this](const char *name) { return NamedControl<QPushButton>(name, this); };
    txtServer = edit("txtServer");
    txtUser = edit("txtUser");
    txtPassword = edit("txtPassword");
    txtPassword->setEchoMode(QLineEdit::Password);
    // dbconnect.ini takes any length; these are the longest a host name with its port and a
    // server login can be.
    txtServer->setMaxLength(260);
    txtUser->setMaxLength(63);
    rdSQL = NamedControl<QRadioButton>("rdSQL", this);
    rdWindow = NamedControl<QRadioButton>("rdWindow", this);
    chkDataBase = NamedControl<QCheckBox>("chkDataBase", this);
    cmdComputerName = button("cmdComputerName");
    cmdTest = button("cmdTest");
    cmdOK = button("cmdOK");
    cmdCancel = button("cmdCancel");
    cmdSQL2005DBCreate = button("cmdSQL2005DBCreate");
    cmdOK->setDefault(true);
    lblSQLInfo = label("lblSQLInfo");
    lblServerName = label("lblServerName");
    lblMode = label("lblMode");
    lblSQLUser = label("lblSQLUser");
    lblSQLPwd = label("lblSQLPwd");
    Label1 = label("Label1");
    Label1->setWordWrap(true);
    QFont heading = lblSQLInfo->font();
    heading.setBold(true);
    lblSQLInfo->setFont(heading);

    auto *grid = new QGridLayout;
    grid->addWidget(lblServerName, 0, 0);
    grid->addWidget(txtServer, 0, 1);
    grid->addWidget(cmdComputerName, 0, 2);
    grid->addWidget(lblMode, 1, 0);
    auto *modes = new QHBoxLayout;
    modes->addWidget(rdSQL);
    modes->addWidget(rdWindow);
    modes->addStretch();
    grid->addLayout(modes, 1, 1, 1, 2);
    grid->addWidget(lblSQLUser, 2, 0);
    grid->addWidget(txtUser, 2, 1, 1, 2);
    grid->addWidget(lblSQLPwd, 3, 0);
    grid->addWidget(txtPassword, 3, 1, 1, 2);
    grid->addWidget(chkDataBase, 4, 1, 1, 2);
    grid->setColumnStretch(1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdSQL2005DBCreate);
    buttons->addStretch();
    buttons->addWidget(cmdTest);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblSQLInfo);
    layout->addLayout(grid);
    layout->addWidget(Label1);
    layout->addLayout(buttons);
    txtServer->setMinimumWidth(260);

    // One connection covers both modes: the radio buttons exclude each other, so choosing either
    // one toggles rdSQL.
    connect(rdSQL, &QRadioButton::toggled, this, [this] { FollowMode(); });
    connect(cmdComputerName, &QPushButton::clicked, this, [this] { cmdComputerName_Click(); });
    connect(cmdTest, &QPushButton::clicked, this, [this] { cmdTest_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdSQL2005DBCreate, &QPushButton::clicked, this, [this] { cmdSQL2005DBCreate_Click(); });
    // Cancelling leaves m_stored false, which the start-up chooser returns as "no database
    // chosen".
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void frmConnect::LoadCaption()
{
    setWindowTitle(ConnectText(QStringLiteral("Caption")));
    // Pairs each control with its text key. "Caption" is used twice, for the window title and for
    // the bold heading.
    const std::pair<QWidget *, const char *> texts[] = {
        {lblSQLInfo, "Caption"},        {lblServerName, "ServerName"},   {lblMode, "ConnType"},
        {rdWindow, "ConfirmType1"},     {rdSQL, "ConfirmType2"},         {lblSQLUser, "ServerUserName"},
        {lblSQLPwd, "Pwd"},             {chkDataBase, "InitDB"},         {Label1, "Tip1"},
        {cmdComputerName, "ComputerName"}, {cmdTest, "TestConn"},        {cmdOK, "OK"},
        {cmdCancel, "Close"},           {cmdSQL2005DBCreate, "CreateDB"}};
    // QLabel and QAbstractButton share no setText, so the cast picks the right one; radio buttons,
    // the check box and push buttons all take the second branch.
    for (const auto &[control, key] : texts) {
        const QString text = ConnectText(QLatin1String(key));
        if (auto *l = qobject_cast<QLabel *>(control))
            l->setText(text);
        else if (auto *b = qobject_cast<QAbstractButton *>(control))
            b->setText(text);
    }
}

void frmConnect::FollowMode()
{
    // The boxes keep what was typed; they only take no input under the system login.
    txtUser->setEnabled(rdSQL->isChecked());
    txtPassword->setEnabled(rdSQL->isChecked());
}

// "0" is the database login and "1" the system login, as the constructor reads them. A stored mode
// other than "0" selects rdWindow, so an empty one is written as "1" on the next OK.
QString frmConnect::Mode() const { return rdSQL->isChecked() ? QStringLiteral("0") : QStringLiteral("1"); }

// Gathers the boxes for the calls that look for and build the database. The second value follows
// the mode buttons; cmdSQL2005DBCreate_Click overrides it in its own copy.
ServerLogin frmConnect::TypedLogin() const
{
    return ServerLogin{txtServer->text(), rdSQL->isChecked(), txtUser->text(), txtPassword->text()};
}

void frmConnect::Status(const QString &text)
{
    SetStatusPanelText(2, text);
    // Lets the panel repaint before the caller goes on to a connection attempt or a build, which
    // would otherwise hold up the new text.
    QCoreApplication::processEvents();
}

// Replaces the typed server name with this machine's host name; it is neither tested nor stored
// here.
void frmConnect::cmdComputerName_Click() { txtServer->setText(QSysInfo::machineHostName()); }

void frmConnect::cmdTest_Click()
{
    Status(ConnectText(QStringLiteral("Tip2")));
    // The test touches neither the stored settings nor the shared connection's state.
    const bool connected = TestMasterConnection(txtServer->text(), txtUser->text(), txtPassword->text(), Mode());
    // Closed for either result, before a message box waits for the operator.
    frmMessage::CloseWait();
    // The same key gives the text of the status panel and of the message box.
    const QString key = connected ? QStringLiteral("ConOK") : QStringLiteral("ConnErr");
    Status(ConnectText(key));
    if (connected)
        Ui::MsgBox(ConnectText(key), PublicText(QStringLiteral("Success")), Ui::Icon::Information, Ui::Buttons::Ok, this);
    else
        Ui::MsgBox(ConnectText(key), PublicText(QStringLiteral("Error")), Ui::Icon::Exclamation, Ui::Buttons::Ok, this);
}

void frmConnect::cmdOK_Click()
{
    // Trimmed for this check only, so a name made of blanks is refused before a connection is
    // tried.
    if (txtServer->text().trimmed().isEmpty()) {
        Ui::MsgBox(ConnectText(QStringLiteral("ErrTip1")), PublicText(QStringLiteral("Error")), Ui::Icon::Exclamation,
                   Ui::Buttons::Ok, this);
        return;
    }
    // Nothing is stored before the connection (and the initialisation, when ticked) worked, so a
    // failed OK leaves the program on the database it runs on.
    Status(ConnectText(QStringLiteral("Tip2")));
    // Tests exactly what StoreSettings would write, including the mode, so the stored values are
    // the ones that worked.
    const bool connected = TestMasterConnection(txtServer->text(), txtUser->text(), txtPassword->text(), Mode());
    frmMessage::CloseWait();
    if (!connected) {
        Status(ConnectText(QStringLiteral("ConnErr")));
        Ui::MsgBox(ConnectText(QStringLiteral("ConnErr")), PublicText(QStringLiteral("Error")), Ui::Icon::Exclamation,
                   Ui::Buttons::Ok, this);
        return;
    }
    // Start returns false when the operator declines or the build fails. The window then stays
    // open with nothing stored, and the boxes can be corrected.
    if (chkDataBase->isChecked() && !Start())
        return;
    // Must come before the restart and before the window closes, since what runs next works with
    // the new settings.
    StoreSettings();
    m_stored = true;
    accept();
    // From the menu the main window unloads and the road runs again once this handler returned;
    // on the start-up road the chooser runs it after this window has closed.
    if (m_road == Road::Menu)
        RestartProgramLater();
}

// Writes the settings to the ini file and then copies the same values to the shared variables,
// from which this dialog fills its boxes when it is opened again. User and password are stored
// under the system login too, so a later switch of mode finds them.
void frmConnect::StoreSettings()
{
    const QString section = QStringLiteral("DataBase");
    // Limits an existing file before the password goes in. The second call below covers a file
    // that the writes created or replaced.
    KeepIniPrivate();
    // "SQL" marks the server kind; frmDBSele writes "Access" here for the embedded database.
    WriteSetting(section, QStringLiteral("ConnectDatabase"), QStringLiteral("SQL"));
    WriteSetting(section, QStringLiteral("ServerName"), txtServer->text());
    WriteSetting(section, QStringLiteral("LogId"), txtUser->text());
    WriteSetting(section, QStringLiteral("LogPassword"), txtPassword->text());
    WriteSetting(section, QStringLiteral("ConnectMode"), Mode());
    KeepIniPrivate();
    gDbKind = QStringLiteral("SQL");
    gServerName = txtServer->text();
    gLoginId = txtUser->text();
    gLoginPassword = txtPassword->text();
    gConnectMode = Mode();
}

// Asks only when the lookup succeeds and finds the database. If it exists, Cancel returns false
// and OK builds; if it is absent, the build starts without a question.
bool frmConnect::Start()
{
    const ServerLogin login = TypedLogin();
    QString error;
    bool exists = false;
    if (ServerDatabaseExists(login, gServerDbName, &exists, &error) && exists
        && Ui::MsgBox(ConnectText(QStringLiteral("InitAsk")), PublicText(QStringLiteral("Error")), Ui::Icon::Exclamation,
                      Ui::Buttons::OkCancel, this) != Ui::Answer::Ok)
        return false;
    Status(ConnectText(QStringLiteral("Initing")));
    // A lookup error takes the place of the build result, so nothing is built while it is unknown
    // whether a database would be overwritten.
    const QString result = error.isEmpty() ? BuildServerDatabase(login, gServerDbName) : error;
    frmMessage::CloseWait();
    // "0" means success; any other text is the reason and is shown below the message.
    if (result != QLatin1String("0")) {
        Status(ConnectText(QStringLiteral("InitErr")));
        Ui::MsgBox(ConnectText(QStringLiteral("InitErr")) + QStringLiteral("\n\n") + result, PublicText(QStringLiteral("Error")),
                   Ui::Icon::Exclamation, Ui::Buttons::Ok, this);
        return false;
    }
    Status(ConnectText(QStringLiteral("InitOK")));
    Ui::MsgBox(ConnectText(QStringLiteral("InitOK")), PublicText(QStringLiteral("Success")), Ui::Icon::Information,
               Ui::Buttons::Ok, this);
    return true;
}

void frmConnect::cmdSQL2005DBCreate_Click()
{
    // Over the typed database login, whatever the mode buttons say; nothing is stored.
    ServerLogin login = TypedLogin();
    // Changes only this local copy; the mode buttons and a later OK keep the operator's choice.
    login.useLogin = true;
    QString error;
    bool exists = false;
    // Unlike Start, this road does not offer to replace an existing database: it reports it and
    // stops.
    if (ServerDatabaseExists(login, gServerDbName, &exists, &error) && exists) {
        Ui::MsgBox(ConnectText(QStringLiteral("DBExists")), PublicText(QStringLiteral("Error")), Ui::Icon::Exclamation,
                   Ui::Buttons::Ok, this);
        return;
    }
    // Same rule as in Start: a lookup error skips the build and is reported as its result.
    const QString result = error.isEmpty() ? BuildServerDatabase(login, gServerDbName) : error;
    if (result != QLatin1String("0")) {
        Ui::MsgBox(ConnectText(QStringLiteral("CreateErr")) + QStringLiteral("\n\n") + result,
                   PublicText(QStringLiteral("Error")), Ui::Icon::Exclamation, Ui::Buttons::Ok, this);
        return;
    }
    // The window stays open after the creation; the connection comes into use only through OK.
    Ui::MsgBox(ConnectText(QStringLiteral("CreateOK")), PublicText(QStringLiteral("Success")), Ui::Icon::Information,
               Ui::Buttons::Ok, this);
}

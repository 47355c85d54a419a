/*
 * Lists controllers for a given mode and, on OK or a double click, either opens that mode's
 * settings window for the current row or sends the controller a command. SetMode stores the mode
 * and runs Form_Load, which picks the select and the texts and fills the grid; cmdOK_Click later
 * branches on the same mode. HandOver and SendAction both take the controller from the current
 * grid row, and a RuntimeError they let through is shown by cmdOK_Click. The mode is cleared on
 * closing, so SetMode has to come before each showing.
 */
#include "controllers/frmPubMacSele.h"

#include "controllers/ControllerWindows.h"
#include "core/Database.h"
#include "core/ErrorReport.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "core/OperationLog.h"
#include "core/SchemaInfo.h"
#include "devicelib/pubOpterPublic.h"
#include "platform/NamedControl.h"
#include "platform/Ui.h"
#include "shell/CoolGrid.h"
#include "shell/WindowRegistry.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kPubMacSeleSection = QStringLiteral("frmPubMacSele");
// The joined select in Form_Load spells out the same six fields in the same order with the prefix
// M. Both must change together, along with the widths in FormatGrid, as the columns are told apart
// by position.
const QString kColumns = QStringLiteral("cMacId,cMacSn,vConnType,vIP,vCom,vExposition");
} // namespace

frmPubMacSele::frmPubMacSele(QWidget *parent) : QDialog(parent)
{
    setObjectName(kPubMacSeleSection);
    m_grid = new CoolGrid(this);
    m_grid->SetColBoolean(1, false);
    m_grid->SetEditableCols({});
    Text1 = NamedControl<QPlainTextEdit>("Text1", this);
    Text1->setReadOnly(true);
    Text1->setMaximumHeight(80);
    cmdOK = NamedControl<QPushButton>("cmdOK", this);
    cmdCancel = NamedControl<QPushButton>("cmdCancel", this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid, 1);
    layout->addWidget(Text1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons);
    // A double click does what the button does, so in the two command modes it sends the command
    // at once.
    connect(m_grid, &CoolGrid::cellDoubleClicked, this, [this] { cmdOK_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, &frmPubMacSele::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(CoolGrid::TwipsToPixels(11400), CoolGrid::TwipsToPixels(5000));
}

QString frmPubMacSele::Text(const QString &key) const { return LangText(kPubMacSeleSection, key); }

void frmPubMacSele::SetMode(const QString &mode)
{
    m_mode = mode;
    Form_Load();
}

// MacReStart and MacInit have no branch of their own in the first choice and take the last one:
// all controllers, no tip. An unknown mode gets the same list, but OK then does nothing.
void frmPubMacSele::Form_Load()
{
    QString tip;
    // Both variants leave out serials that begin with 04, and also null serials, for which the
    // comparison gives null. The left join keeps controllers that have no row in MJ_MoreTool.
    if (m_mode == QLatin1String("Return")) {
        // The per-controller options join once their table exists.
        m_listSql = TableExists(QStringLiteral("MJ_MoreTool"))
                        ? QStringLiteral("select M.cMacId,M.cMacSn,M.vConnType,M.vIP,M.vCom,M.vExposition from MJ_MacInfo as M "
                                         "left join MJ_MoreTool as MT on M.cMacId=MT.cMacId where substr(M.cMacSn,1,2)<>'04'")
                        : QStringLiteral("select %1 from MJ_MacInfo where substr(cMacSn,1,2)<>'04'").arg(kColumns);
        tip = Text(QStringLiteral("Tip1"));
    } else if (m_mode == QLatin1String("Locks")) {
        // Here the serials that begin with 01 are left out instead.
        m_listSql = QStringLiteral("select %1 from MJ_MacInfo where substr(cMacSn,1,2)<>'01'").arg(kColumns);
        tip = Text(QStringLiteral("Tip2")) + QLatin1Char('\n') + Text(QStringLiteral("Tip3")) + QLatin1Char('\n')
              + Text(QStringLiteral("Tip4"));
    } else {
        m_listSql = QStringLiteral("select %1 from MJ_MacInfo").arg(kColumns);
    }
    // The global receives the very select that LoadData runs next, so the two agree after each
    // SetMode.
    gListSql = m_listSql;
    Text1->setPlainText(tip);
    LoadData();
    setWindowTitle(Text(QStringLiteral("Caption")));
    cmdOK->setText(Text(QStringLiteral("Seeting")));
    cmdCancel->setText(Text(QStringLiteral("Close")));
    QString modeKey;
    if (m_mode == QLatin1String("MacReStart"))
        modeKey = QStringLiteral("RestartMac");
    else if (m_mode == QLatin1String("MacInit"))
        modeKey = QStringLiteral("InitMac");
    // Has to follow the general texts above, since it replaces the title and the button text for
    // the two command modes.
    if (!modeKey.isEmpty()) {
        setWindowTitle(Text(modeKey));
        cmdOK->setText(Text(modeKey));
    }
}

void frmPubMacSele::LoadData()
{
    try {
        m_data = ExecuteSql(m_listSql);
        m_grid->ClearRows();
        m_grid->LoadRecordset(m_data);
        FormatGrid();
        // Selecting the last record gives cmdOK_Click a current row without a click by the user.
        // An empty list skips this.
        if (m_data.RecordCount() > 0) {
            m_data.MoveLast();
            m_grid->SetRow(m_data.RecordCount());
        }
    } catch (const RuntimeError &e) {
        ShowErrorMessage(windowTitle(), QStringLiteral("LoadData"), e);
    }
}

void frmPubMacSele::FormatGrid()
{
    m_grid->SetCols(7);
    m_grid->SetColBoolean(1, false);
    m_grid->SetFormatString(Text(QStringLiteral("FormatString")));
    m_grid->SetRowHeightMin(300);
    // Widths for columns 1 to 6 in the order of the select, hence c - 1: column 6 takes the 3000
    // at index 5.
    const int widths[] = {1200, 1500, 1800, 1800, 1500, 3000};
    for (int c = 1; c <= 6; ++c)
        m_grid->SetColWidth(c, widths[c - 1]);
}

void frmPubMacSele::cmdOK_Click()
{
    // One row means the heading alone, and a current row below 1 is no controller; in both cases
    // nothing is opened or sent.
    if (m_grid->Rows() <= 1 || m_grid->Row() < 1)
        return;
    try {
        if (m_mode == QLatin1String("Locks"))
            HandOver(QStringLiteral("frmLocksInfo"), QStringLiteral("CardsSet"));
        else if (m_mode == QLatin1String("Return"))
            HandOver(QStringLiteral("frmReturnInfo"), QStringLiteral("ReturnSet"));
        else if (m_mode == QLatin1String("MacReStart"))
            SendAction(false);
        else if (m_mode == QLatin1String("MacInit"))
            SendAction(true);
    } catch (const RuntimeError &e) {
        ShowErrorMessage(windowTitle(), cmdOK->text(), e);
    }
}

// Opens the named window for the current controller and returns when it is closed. The controller
// travels as the properties MacId, MacSn, ConnType, MacPort and MacIp, which are set before the
// window is shown.
void frmPubMacSele::HandOver(const QString &window, const QString &titleKey)
{
    const ControllerAddress c = TargetOfRow(m_grid, m_grid->Row(), 1);
    // Read before the window is made, so a bad port opens nothing.
    const QString conn = c.connType.trimmed();
    int port = 0;
    QString ip;
    if (conn == QLatin1String("RS232/485") || conn == QLatin1String("TCP/IP") || conn == QLatin1String("NET"))
        port = c.PortNumber();
    // TCP/IP passes its stored address on, while NET passes what URL_TO_IP returns for it.
    // ConnType still says NET in that case.
    if (conn == QLatin1String("TCP/IP"))
        ip = c.address;
    else if (conn == QLatin1String("NET"))
        ip = m_exchange.Public().URL_TO_IP(c.address);
    // The pointer owns the window until it is shown or passed to a host. If no window is made for
    // the name, the method ends without a message.
    std::unique_ptr<QWidget> target(CreateRegisteredWindow(window));
    if (!target)
        return;
    target->setProperty("MacId", c.macId);
    target->setProperty("MacSn", c.serial);
    target->setProperty("ConnType", c.connType);
    // A serial connection gets the port alone; TCP/IP and NET get the port and the address.
    if (!conn.isEmpty() && c.HasKnownConnection()) {
        target->setProperty("MacPort", port);
        if (conn != QLatin1String("RS232/485"))
            target->setProperty("MacIp", ip);
    }
    // With id 5 and serial 0212 the title ends in [5-0212].
    target->setWindowTitle(Text(titleKey) + QLatin1Char('[') + c.macId + QLatin1Char('-') + c.serial + QLatin1Char(']'));
    if (auto *dialog = qobject_cast<QDialog *>(target.get())) {
        Ui::RunModal(dialog);
    } else {
        // A window that is no dialog is put into one so that it can be run modally. The layout
        // already belongs to the host, so addWidget makes the host the widget's parent, and the
        // host deletes it. That is why the pointer must release it: keeping it would delete the
        // window twice. After the release the title can be read only through the layout.
        QDialog host(this);
        host.setObjectName(window + QStringLiteral("Host"));
        auto *layout = new QVBoxLayout(&host);
        layout->addWidget(target.release());
        host.setWindowTitle(layout->itemAt(0)->widget()->windowTitle());
        Ui::RunModal(&host);
    }
}

// Sends 1F to initialise or 10 to restart, then reports the outcome with a text of that action.
void frmPubMacSele::SendAction(bool initialise)
{
    const ControllerAddress c = TargetOfRow(m_grid, m_grid->Row(), 1);
    // A connection of no known type sends nothing and reads no outcome of an earlier command.
    ExchangeOutcome outcome = ExchangeOutcome::NoAnswer;
    if (c.HasKnownConnection())
        outcome = m_exchange.ExchangeWithController(c, initialise ? QStringLiteral("1F") : QStringLiteral("10"));
    QString key;
    switch (outcome) {
    case ExchangeOutcome::DeviceError: key = initialise ? QStringLiteral("InitMacErr3") : QStringLiteral("RestartMacErr2"); break;
    case ExchangeOutcome::Ok: key = initialise ? QStringLiteral("InitMacOK") : QStringLiteral("RestartMacOK"); break;
    case ExchangeOutcome::NoAnswer: key = initialise ? QStringLiteral("InitMacErr2") : QStringLiteral("RestartMacErr1"); break;
    }
    if (outcome == ExchangeOutcome::Ok)
        ShowSuccess(Text(key));
    else
        ShowError(Text(key));
    // Initialising is logged whether it succeeds or not; a restart is not. The log uses
    // InitMacErr1 for both kinds of failure, while the message on screen tells a device error
    // (InitMacErr3) from no answer (InitMacErr2).
    if (initialise)
        WriteLog(QLatin1Char('[') + c.macId + QLatin1Char(',') + c.serial + QLatin1Char(']')
                 + Text(outcome == ExchangeOutcome::Ok ? QStringLiteral("InitMacOK") : QStringLiteral("InitMacErr1")));
}

// Both OK-style and cancelling closes of the dialog pass here. With the mode empty, cmdOK_Click
// matches no branch until SetMode is called again.
void frmPubMacSele::done(int result)
{
    m_mode.clear();
    QDialog::done(result);
}

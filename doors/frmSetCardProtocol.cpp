/*
 * Sends the chosen card protocol to the listed controllers one after another, then stores the
 * choice and asks for a restart. The constructor builds the widgets, puts the list query into the
 * global gListSql and calls LoadData to fill the upper grid; SendCardProtocol later walks that
 * grid row by row and adds the outcomes to the lower one. The order of send, store and restart
 * matters: the setting is written only after the pass has ended and the operator has accepted any
 * failures, so a pass that breaks off leaves the stored protocol as it was.
 */
#include "doors/frmSetCardProtocol.h"

#include "controllers/ControllerWindows.h"
#include "core/Database.h"
#include "core/ErrorReport.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "core/OperationLog.h"
#include "core/Settings.h"
#include "platform/NamedControl.h"
#include "platform/Ui.h"
#include "shell/CoolGrid.h"
#include "shell/DeviceResultLines.h"
#include "shell/ShellHooks.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
const QString kSetCardProtocolSection = QStringLiteral("frmSetCardProtocol");
// Listed in code order, so that the controllers are sent in the order the operator sees.
const QString kSetCardProtocolListSql
    = QStringLiteral("select cMacId,cMacSn,vConnType,vIP,vCom,vExposition from MJ_MacInfo order by cMacId");
} // namespace

frmSetCardProtocol::frmSetCardProtocol(QWidget *parent) : QDialog(parent)
{
    setObjectName(kSetCardProtocolSection);
    optSetCardProtocol_0 = NamedControl<QRadioButton>("optSetCardProtocol_0", this);
    optSetCardProtocol_1 = NamedControl<QRadioButton>("optSetCardProtocol_1", this);
    optSetCardProtocol_0->setText(QStringLiteral("WG26"));
    optSetCardProtocol_1->setText(QStringLiteral("WG34"));
    m_list = new CoolGrid(this); // "CoolGrid"
    m_results = new CoolGrid(this);
    m_results->setObjectName(QStringLiteral("CoolGrid1"));
    Label1 = NamedControl<QLabel>("Label1", this);
    Label1->setWordWrap(true);
    cmdOK = NamedControl<QPushButton>("cmdOK", this);
    cmdCancel = NamedControl<QPushButton>("cmdCancel", this);
    auto *options = new QHBoxLayout;
    options->addWidget(optSetCardProtocol_0);
    options->addWidget(optSetCardProtocol_1);
    options->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Label1, 1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(options);
    layout->addWidget(m_list, 3);
    layout->addWidget(m_results, 2);
    layout->addLayout(buttons);
    connect(cmdOK, &QPushButton::clicked, this, &frmSetCardProtocol::SendCardProtocol);
    connect(cmdCancel, &QPushButton::clicked, this, &frmSetCardProtocol::cmdCancel_Click);
    resize(CoolGrid::TwipsToPixels(12600), CoolGrid::TwipsToPixels(7200));

    // The window is reached only while the stored protocol is 34-bit, so that is the choice shown.
    optSetCardProtocol_1->setChecked(true);
    // LoadData runs whatever gListSql holds, so the query has to be in place before the call.
    gListSql = kSetCardProtocolListSql;
    LoadData();
    FormatGrids();
    setWindowTitle(Text(QStringLiteral("Caption")));
    Label1->setText(Text(QStringLiteral("Tip5")));
    cmdOK->setText(Text(QStringLiteral("OK")));
    cmdCancel->setText(Text(QStringLiteral("Close")));
}

QString frmSetCardProtocol::Text(const QString &key) const { return LangText(kSetCardProtocolSection, key); }

// A RuntimeError from the query or the fill is reported here and goes no further, so the
// constructor carries on and the window still opens.
void frmSetCardProtocol::LoadData()
{
    try {
        const Recordset rs = ExecuteSql(gListSql);
        FormatGrids(); // column 1 shows the controller code, not ticks
        m_list->ClearRows();
        m_list->LoadRecordset(rs);
        // Applied again once the rows are in, so that headings, widths and the read-only state
        // hold whatever the load did to them.
        FormatGrids();
        // Row 0 is the heading, so more than one row means at least one controller; the last one
        // becomes the current row.
        if (m_list->Rows() > 1)
            m_list->SetRow(m_list->Rows() - 1);
    } catch (const RuntimeError &e) {
        ShowErrorMessage(windowTitle(), QStringLiteral("LoadData"), e);
    }
}

// The six columns of the list query fill grid columns 1 to 6, and column 0 leads them, which makes
// seven. A column added to the query needs a new count, width and heading here.
void frmSetCardProtocol::FormatGrids()
{
    m_list->SetCols(7);
    m_list->SetColBoolean(1, false);
    m_list->SetEditableCols({});
    m_list->SetFormatString(Text(QStringLiteral("FormatString1")));
    const int listWidths[] = {1000, 2000, 2000, 2000, 2000, 3000};
    for (int c = 1; c <= 6; ++c)
        m_list->SetColWidth(c, listWidths[c - 1]);
    m_results->SetCols(5);
    m_results->SetColBoolean(1, false);
    m_results->SetEditableCols({});
    m_results->SetFormatString(Text(QStringLiteral("FormatString")));
    const int resultWidths[] = {250, 1500, 1500, 1500, 4000};
    for (int c = 0; c <= 4; ++c)
        m_results->SetColWidth(c, resultWidths[c]);
}

void frmSetCardProtocol::SendCardProtocol()
{
    // Two digits that follow the command code: 34-bit gives "01" and so the command "0F01". With
    // neither button checked the text stays empty and nothing is sent.
    QString data;
    if (optSetCardProtocol_0->isChecked())
        data = QStringLiteral("00");
    else if (optSetCardProtocol_1->isChecked())
        data = QStringLiteral("01");
    if (data.isEmpty() || m_sending)
        return;
    // One pass at a time: a click during a controller's wait starts no second pass.
    m_sending = true;
    cmdOK->setEnabled(false);
    // The destructor gives the button back on each return below. As it runs only when the method
    // ends, the guard also holds while the message boxes are open.
    struct Release {
        frmSetCardProtocol *w;
        ~Release() { w->m_sending = false; w->cmdOK->setEnabled(true); }
    } release{this};

    const QString okText = Text(QStringLiteral("SetCardProtocolOK"));
    const QString errText = Text(QStringLiteral("SetCardProtocolErr"));
    const QString caption = Text(QStringLiteral("SetCardProtocol"));
    int failed = 0;
    // With no controller listed the loop does nothing and failed stays 0, so the choice is still
    // stored and the restart follows.
    for (int row = 1; row < m_list->Rows(); ++row) {
        const ControllerAddress to = TargetOfRow(m_list, row, 1);
        ExchangeOutcome outcome = ExchangeOutcome::DeviceError;
        try {
            const ExchangeResult r = m_exchange.SendControllerCommand(to, QStringLiteral("0F") + data, false);
            outcome = ClassifyExchange(r.errCode, r.reply, true);
        } catch (const RuntimeError &e) {
            // A thrown error ends the whole pass, whereas a bad reply is only counted and the next
            // controller tried. Nothing is stored, though the rows before this one have already
            // been sent the command.
            ShowErrorMessage(windowTitle(), cmdOK->text(), e);
            WriteLog(DeviceOutcomeLine(errText, to.macId, to.serial));
            return;
        }
        const QString text = outcome == ExchangeOutcome::Ok ? okText : errText;
        if (outcome != ExchangeOutcome::Ok)
            ++failed;
        WriteLog(DeviceOutcomeLine(text, to.macId, to.serial));
        AddResultRow(m_results, caption, to.macId, text);
    }
    // Controllers left on the other protocol: the operator decides whether the program follows.
    if (failed > 0
        && Ui::MsgBox(Text(QStringLiteral("SetPartErr")).arg(failed), LangText(QStringLiteral("Public"), QStringLiteral("Error")),
                      Ui::Icon::Question, Ui::Buttons::YesNo, this)
               != Ui::Answer::Yes)
        return;
    // The setting holds one digit, not the two sent: "00" is stored as "0" and "01" as "1".
    if (!WriteSetting(QStringLiteral("SetCardProtocol"), QStringLiteral("Display"), data == QLatin1String("00") ? QStringLiteral("0") : QStringLiteral("1")))
        return; // the store's own report was shown; nothing restarts under a protocol not stored
    Ui::MsgBox(Text(QStringLiteral("SetOk")), LangText(QStringLiteral("Public"), QStringLiteral("Success")),
               Ui::Icon::Information, Ui::Buttons::Ok, this);
    accept();
    // The main window is unloaded once this dialog's showing has ended.
    RestartProgramLater();
}

void frmSetCardProtocol::cmdCancel_Click() { reject(); }

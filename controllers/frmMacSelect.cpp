/*
 * Shows the controllers in a grid and writes the one double-clicked into the properties of an open
 * calling window. The constructor loads the list; CallerName must be set before a choice, because
 * ChooseRow looks up the window by it. ChooseRow checks the connection first, then either fills
 * the window and closes, or goes through Refuse, which empties the window and leaves the picker
 * open.
 */
#include "controllers/frmMacSelect.h"
#include "shell/WindowRegistry.h"

#include "controllers/ControllerWindows.h"
#include "core/Database.h"
#include "core/ErrorReport.h"
#include "core/LangText.h"
#include "core/TextRules.h"
#include "platform/Ui.h"
#include "shell/CoolGrid.h"

#include <QVBoxLayout>

namespace {
const QString kMacSelectSection = QStringLiteral("frmMacSelect");
// A caller missing from this list gives no target in ChooseRow, and the picker then closes without
// handing anything over.
const QStringList kCallers = {QStringLiteral("frmEmployee"), QStringLiteral("frmRegLost"),
                              QStringLiteral("frmBakAddEmp"), QStringLiteral("frmCardTempManage")};
} // namespace

frmMacSelect::frmMacSelect(QWidget *parent) : QDialog(parent)
{
    setObjectName(kMacSelectSection);
    CoolGrid_ = new CoolGrid(this);
    CoolGrid_->SetColBoolean(1, false);
    CoolGrid_->SetEditableCols({});
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(CoolGrid_);
    // The signal counts data rows from 0 and ChooseRow from 1, so a double click on the first
    // controller passes 1.
    connect(CoolGrid_, &CoolGrid::cellDoubleClicked, this, [this](int row, int) { ChooseRow(row + 1); });
    resize(CoolGrid::TwipsToPixels(12600), CoolGrid::TwipsToPixels(4000));
    LoadData();
    setWindowTitle(Text(QStringLiteral("Caption")));
}

QString frmMacSelect::Text(const QString &key) const { return LangText(kMacSelectSection, key); }

void frmMacSelect::LoadData()
{
    try {
        m_data = ExecuteSql(QStringLiteral("select cMacId,cMacSn,vConnType,vIP,vCom,vExposition from MJ_MacInfo"));
        CoolGrid_->ClearRows();
        CoolGrid_->LoadRecordset(m_data);
        FormatGrid();
        // The last record becomes the current row: with 5 records the grid goes to row 5.
        if (m_data.RecordCount() > 0) {
            m_data.MoveLast();
            CoolGrid_->SetRow(m_data.RecordCount());
        }
    } catch (const RuntimeError &e) {
        ShowErrorMessage(windowTitle(), QStringLiteral("LoadData"), e);
    }
}

void frmMacSelect::FormatGrid()
{
    CoolGrid_->SetCols(7);
    CoolGrid_->SetColBoolean(1, false);
    CoolGrid_->SetFormatString(Text(QStringLiteral("FormatString")));
    CoolGrid_->SetRowHeightMin(300);
    CoolGrid_->SetColWidth(0, 300);
    for (int c = 1; c <= 6; ++c)
        CoolGrid_->SetColWidth(c, 2000);
}

void frmMacSelect::ChooseRow(int row)
{
    // Rows() includes the heading row: with 3 controllers it is 4, and rows 1 to 3 pass.
    if (row < 1 || row > CoolGrid_->Rows() - 1)
        return;
    QWidget *target = kCallers.contains(CallerName) ? FindOpenWindow(CallerName) : nullptr;
    if (target) {
        const ControllerAddress c = TargetOfRow(CoolGrid_, row, 1);
        const QString conn = c.connType.trimmed();
        // A controller reached through a host name cannot read cards. The caller then holds no
        // controller at all: it must not go on reading at the one chosen before.
        if (conn == QLatin1String("NET")) {
            Refuse(target, QStringLiteral("ErrTip1"));
            return;
        }
        // The port is read before any property is written, so an unreadable port ends in a refusal
        // and not in a half-filled window. A connection of unknown type skips the reading and is
        // handed over without a port.
        int port = 0;
        bool portOk = true;
        try {
            if (c.HasKnownConnection())
                port = c.PortNumber();
        } catch (const RuntimeError &) {
            portOk = false;
        }
        if (!portOk) {
            Refuse(target, QStringLiteral("ErrTip2"));
            return;
        }
        m_refused = false;
        target->setProperty("MacId", c.macId);
        target->setProperty("MacSn", c.serial);
        target->setProperty("ConnType", c.connType);
        if (conn == QLatin1String("RS232/485")) {
            target->setProperty("MacPort", port);
        } else if (conn == QLatin1String("TCP/IP")) {
            target->setProperty("MacIp", c.address);
            target->setProperty("MacPort", port);
        }
    }
    accept();
}

// Empties the window before the message appears, so it holds no controller while the box is open.
void frmMacSelect::Refuse(QWidget *target, const QString &key)
{
    m_refused = true;
    for (const char *name : {"MacId", "MacSn", "ConnType", "MacIp"})
        target->setProperty(name, QString());
    target->setProperty("MacPort", 0);
    Ui::MsgBox(Text(key), LangText(QStringLiteral("Public"), QStringLiteral("Error")), Ui::Icon::Exclamation);
}

// accept and reject both end here, so CallerName has to be set again before each showing.
// m_refused is kept, and the caller can still read Refused after the close.
void frmMacSelect::done(int result)
{
    CallerName.clear();
    QDialog::done(result);
}

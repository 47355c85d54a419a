#include "shell/frmUserManage.h"

#include "core/Database.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "core/OperationLog.h"
#include "core/Rights.h"
#include "platform/Ui.h"
#include "shell/ShellHooks.h"
#include "shell/WindowRegistry.h"
#include "shell/frmMessage.h"
#include "shell/frmUserNew.h"
#include "shell/frmUserPowerManage.h"

#include <QDialog>

namespace {
constexpr int kFunction = 52;
} // namespace

frmUserManage::frmUserManage(QWidget *parent) : ListWindow(QStringLiteral("frmUserManage"), kFunction, parent)
{
    AddCommand(QStringLiteral("cmdFind"), QStringLiteral("Find"), RightKind::Open, [this] { LoadData(); });
    AddCommand(QStringLiteral("cmdNew"), QStringLiteral("Add"), RightKind::Add, [this] { cmdNew_Click(); });
    AddCommand(QStringLiteral("cmdUpdate"), QStringLiteral("Update"), RightKind::Change, [this] { cmdUpdate_Click(); });
    AddCommand(QStringLiteral("cmdDelete"), QStringLiteral("Dele"), RightKind::Delete, [this] { cmdDelete_Click(); });
    AddCommand(QStringLiteral("cmdUserPower"), QStringLiteral("UserPower"), RightKind::Change, [this] { cmdUserPower_Click(); });
    AddCommand(QStringLiteral("cmdExcel"), QStringLiteral("Export"), RightKind::Export, [this] { cmdExcel_Click(); });
    AddCommand(QStringLiteral("cmdAll"), QStringLiteral("SeleAll"), 0, [this] { SelectAll(); });
    AddCommand(QStringLiteral("cmdAllDel"), QStringLiteral("DeleAll"), 0, [this] { ClearAll(); });
    AddCommand(QStringLiteral("cmdClose"), QStringLiteral("Close"), 0, [this] { CloseWindow(); });
    gListSql = QStringLiteral("select '',cUserName,iLevel,isStop,isPassword from Users order by cUserName");
    LoadData();
}

void frmUserManage::FormatGrid()
{
    CoolGrid *grid = Grid();
    grid->SetCols(6);
    grid->SetFormatString(Text(QStringLiteral("FormatString")));
    grid->SetRowHeightMin(300);
    const int widths[] = {250, 500, 2000, 1000, 1000, 1500};
    for (int c = 0; c < 6; ++c)
        grid->SetColWidth(c, widths[c]);
}

void frmUserManage::cmdFind_Click() { RunCommand(QStringLiteral("cmdFind")); }

QString frmUserManage::CurrentName() const
{
    const int row = Grid()->Row();
    return row > 0 ? Grid()->TextMatrix(row, 2).trimmed() : QString();
}

void frmUserManage::GridDoubleClicked(int) { RunCommand(QStringLiteral("cmdUpdate")); }

void frmUserManage::cmdNew_Click()
{
    frmUserNew editor(QString(), this);
    if (Ui::RunModal(&editor) == QDialog::Accepted)
        LoadData();
}

void frmUserManage::cmdUpdate_Click()
{
    const QString name = CurrentName();
    if (name.isEmpty())
        return;
    frmUserNew editor(name, this);
    if (Ui::RunModal(&editor) == QDialog::Accepted)
        LoadData();
}

void frmUserManage::cmdDelete_Click()
{
    const QVector<int> rows = Grid()->TickedRows();
    if (rows.isEmpty()) {
        Ui::MsgBox(Text(QStringLiteral("ErrTip1")), ErrorTitle(), Ui::Icon::Exclamation);
        return;
    }
    if (Ui::MsgBox(Text(QStringLiteral("DeleAsk")), LangText(QStringLiteral("Public"), QStringLiteral("Question")), Ui::Icon::Question, Ui::Buttons::YesNo)
        != Ui::Answer::Yes)
        return;
    QList<SqlStatement> deletes;
    QStringList names;
    for (int row : rows) {
        const QString name = Grid()->TextMatrix(row, 2).trimmed();
        // The operator at the keyboard is not deleted under his own feet.
        if (name == gUserId) {
            Ui::MsgBox(Text(QStringLiteral("ErrTip3")), ErrorTitle(), Ui::Icon::Exclamation);
            return;
        }
        deletes.append({QStringLiteral("delete from Users where cUserName=?"), {name}});
        names << name;
    }
    if (ExecuteBatch(deletes))
        WriteLog(Text(QStringLiteral("Dele")) + QLatin1Char(':') + names.join(QLatin1Char(',')));
    LoadData();
}

void frmUserManage::cmdUserPower_Click()
{
    const QString name = CurrentName();
    if (name.isEmpty())
        return;
    if (name == QLatin1String("admin")) {
        Ui::MsgBox(Text(QStringLiteral("TipErr2")), ErrorTitle(), Ui::Icon::Exclamation);
        return;
    }
    frmMessage::ShowWait(Text(QStringLiteral("Reading")));
    frmUserPowerManage editor(this);
    editor.EditUserName = name;
    editor.Form_Load();
    editor.CheckedDepart(name);
    // The wait window covers the reading only; the editor is what the operator looks at next.
    frmMessage::CloseWait();
    Ui::RunModal(&editor);
    if (editor.RestartRequested())
        RestartProgramLater();
}

void frmUserManage::cmdExcel_Click()
{
    RunExportWindow(this, QStringLiteral("frmUserManage"));
}

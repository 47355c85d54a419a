/*
 * Shows one bound query as a list and prints it. SetList stores the query and its values and calls
 * LoadData, which can be called again to reload them. PrintList runs the query afresh instead of
 * reading the grid, so a printout covers rows not yet fetched.
 */
#include "records/BoundListWindow.h"

#include "core/Database.h"
#include "core/ErrorReport.h"
#include "core/Globals.h"
#include "core/RuntimeError.h"
#include "platform/ACRptEngine.h"
#include "records/BoundListQuery.h"
#include "shell/StatusPanels.h"

#include <climits>

BoundListWindow::BoundListWindow(const QString &section, int functionId, QWidget *parent)
    : ListWindow(section, functionId, parent)
{
    ACRptEngine1 = new ACRptEngine(this);
    ACRptEngine1->setObjectName(QStringLiteral("ACRptEngine1"));
}

void BoundListWindow::SetList(const QString &sql, const QVariantList &params)
{
    gListSql = sql;
    m_params = params;
    LoadData();
}

void BoundListWindow::LoadData()
{
    QString error;
    const qint64 rows = BoundListQuery::LoadInto(Grid(), gListSql, m_params, &error);
    // Runs after a failed load too, as LoadInto clears the rows before it opens the query.
    FormatGrid();
    if (rows < 0) {
        ShowErrorMessage(windowTitle(), QStringLiteral("LoadData"), error);
        return;
    }
    // The engine's count gives the full total even while the grid holds only its first page.
    SetStatusPanelText(2, CountText(int(qMin<qint64>(rows, INT_MAX))));
    if (Grid()->Rows() > 1)
        Loaded();
}

void BoundListWindow::PrintList(const QString &dataSet)
{
    // A RuntimeError from the query or the report engine ends in a message here, leaving the
    // window open.
    try {
        ACRptEngine1->Init();
        ACRptEngine1->AddDataSet(dataSet, ExecuteSql(gListSql, m_params));
        ACRptEngine1->SetReportFile(gAppPath + QStringLiteral("Reports/") + gLanguage + QLatin1Char('/') + dataSet
                                    + QStringLiteral(".apt"));
        ACRptEngine1->Preview(this);
    } catch (const RuntimeError &e) {
        ShowErrorMessage(windowTitle(), QStringLiteral("cmdPrint_Click"), e);
    }
}

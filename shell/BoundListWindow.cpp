/*
 * Keeps a list's query and bound values together, so that SetList, a later reload and printing all
 * work with the same pair although gListSql is shared.
 */
#include "shell/BoundListWindow.h"

#include "core/Globals.h"
#include "reports/ACRptEngine.h"
#include "shell/RecordListPrint.h"

BoundListWindow::BoundListWindow(const QString &section, int functionId, QWidget *parent)
    : ListWindow(section, functionId, parent)
{
    ACRptEngine1 = new ACRptEngine(this);
    ACRptEngine1->setObjectName(QStringLiteral("ACRptEngine1"));
}

void BoundListWindow::SetList(const QString &sql, const QVariantList &params)
{
    gListSql = sql;
    m_sql = sql;
    m_params = params;
    LoadData();
}

void BoundListWindow::LoadData()
{
    // Another list may have replaced gListSql since, so the window's own query is put back before
    // each load.
    if (!m_sql.isEmpty())
        gListSql = m_sql;
    LoadDataWith(m_params);
    if (Grid()->Rows() > 1)
        Loaded();
}

void BoundListWindow::PrintList(const QString &dataSet)
{
    PrintRecordList(this, ACRptEngine1, dataSet, m_sql.isEmpty() ? gListSql : m_sql, m_params);
}

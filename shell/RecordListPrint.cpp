/*
 * Reads a list's query into memory in full and then hands it to the report engine for preview. A
 * count is run first, only to give the progress bar its scale; then the rows are read, with a
 * pause every g_readStep rows to show progress and notice a Stop. The engine is not touched until
 * the reading has ended, so a stopped or failed read leaves it as it was.
 */
#include "shell/RecordListPrint.h"

#include "core/Database.h"
#include "core/ErrorReport.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "core/RuntimeError.h"
#include "reports/ACRptEngine.h"
#include "shell/ListQuery.h"

#include <QCoreApplication>
#include <QProgressDialog>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {
int g_readStep = 2000;
}

// At least 1, because the reading loop takes the row count modulo this step and zero would be a
// division by zero.
void SetPrintReadStep(int rows) { g_readStep = qMax(1, rows); }

bool PrintRecordList(QWidget *window, ACRptEngine *engine, const QString &dataSet, const QString &sql,
                     const QVariantList &params, const QString &templateName, const QList<ReportVariable> &variables)
{
    QSqlQuery count(SharedDb());
    // Stays -1 when the count cannot be prepared or run. Printing goes on all the same, with the
    // bar left at 0.
    qint64 total = -1;
    if (count.prepare(ListQuery::CountSql(sql))) {
        for (const QVariant &v : params)
            count.addBindValue(BindableValue(v));
        if (count.exec() && count.next())
            total = count.value(0).toLongLong();
    }
    count.finish();

    QSqlQuery query(SharedDb());
    // The rows are read once from first to last, so the driver need not keep those already passed.
    query.setForwardOnly(true);
    bool ok = query.prepare(sql);
    for (int i = 0; ok && i < params.size(); ++i)
        query.bindValue(i, BindableValue(params.at(i)));
    if (!ok || !query.exec()) {
        ShowErrorMessage(window->windowTitle(), QStringLiteral("cmdPrint_Click"), query.lastError().text());
        return false;
    }

    QProgressDialog progress(LangText(QStringLiteral("Public"), QStringLiteral("PrintReading")),
                             LangText(QStringLiteral("Public"), QStringLiteral("PrintStop")), 0, 100, window);
    progress.setObjectName(QStringLiteral("PrintProgress"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    // Otherwise the dialog would reset itself on reaching its maximum; here it is closed
    // explicitly after the loop.
    progress.setAutoReset(false);
    progress.setValue(0);

    ReportDataSet data;
    const QSqlRecord record = query.record();
    for (int f = 0; f < record.count(); ++f)
        data.fields << record.fieldName(f);
    while (query.next()) {
        QVector<QVariant> row(record.count());
        for (int f = 0; f < row.size(); ++f)
            row[f] = query.value(f);
        data.rows.append(row);
        if (data.rows.size() % g_readStep == 0) {
            // With 8000 rows counted and 2000 read this shows 25. It is held at 99 because rows
            // may have been added since the count, and 100 is left for the end of the reading.
            if (total > 0)
                progress.setValue(int(qMin<qint64>(99, data.rows.size() * 100 / total)));
            // Lets the click on Stop arrive. With a step of 2000, a list of 5000 rows is checked
            // at 2000 and 4000, and one of 1500 not at all.
            QCoreApplication::processEvents();
            if (progress.wasCanceled())
                return false;
        }
    }
    progress.setValue(100);
    progress.close();
    try {
        // Init comes before anything is given to the engine, and the variables, data and template
        // are all in place before the preview.
        engine->Init();
        for (const ReportVariable &v : variables)
            engine->AddSysVariable(v.first, v.second);
        engine->AddDataSet(dataSet, data);
        engine->SetReportFile(gAppPath + QStringLiteral("Reports/") + gLanguage + QLatin1Char('/')
                              + (templateName.isEmpty() ? dataSet : templateName) + QStringLiteral(".apt"));
        engine->Preview(window);
    } catch (const RuntimeError &e) {
        ShowErrorMessage(window->windowTitle(), QStringLiteral("cmdPrint_Click"), e);
        return false;
    }
    return true;
}

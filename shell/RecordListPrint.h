// Printing a record report's list: the list's query is read again row by row, with its progress
// shown and a Stop, then previewed through the report's template. A list of millions of rows is
// not snapshotted in one call the operator cannot end.
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVariantList>

class ACRptEngine;
class QWidget;

// A report variable: name and value, given to the engine right after Init.
using ReportVariable = QPair<QString, QString>;

// Reads `sql` with `params` bound into data set `dataSet` and previews Reports/<language>/<template>.apt
// (the template named after the data set when `templateName` is empty), with the report variables
// `variables`. False when the operator stopped the reading or the query failed (reported under
// `window`'s title).
bool PrintRecordList(QWidget *window, ACRptEngine *engine, const QString &dataSet, const QString &sql,
                     const QVariantList &params, const QString &templateName = QString(),
                     const QList<ReportVariable> &variables = {});

// Rows read between two looks at the progress and the Stop (tests shorten it).
void SetPrintReadStep(int rows);

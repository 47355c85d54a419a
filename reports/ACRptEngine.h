// The report engine every printing window holds: it is given system variables, named data sets
// and the relations between them, reads a template Reports/<language>/<name>.apt (format in
// app/Reports/README.md), and shows a modal print preview from which the operator prints or
// saves a PDF. Call order: Init, AddSysVariable*, AddDataSet*, AddDataSetRelation*,
// SetReportFile, Preview.
#pragma once

#include "core/Recordset.h"
#include "reports/ReportLines.h"
#include "reports/ReportTemplate.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

class QPagedPaintDevice;
class QWidget;

class ACRptEngine : public QObject {
    Q_OBJECT
public:
    explicit ACRptEngine(QObject *parent = nullptr);

    // Forgets variables, data sets, relations and the template.
    void Init();
    void AddSysVariable(const QString &name, const QString &value);
    // Takes a snapshot of the recordset's rows; a closed recordset raises RuntimeError.
    void AddDataSet(const QString &name, const Recordset &recordset);
    // The same from rows the caller has read.
    void AddDataSet(const QString &name, const ReportDataSet &data);
    // `relation` pairs a master field with a detail field, e.g. "vLayerId=vLayerId".
    void AddDataSetRelation(const QString &master, const QString &detail, const QString &relation);
    // Reads the template; false when it is missing or malformed (the reason is in LastError).
    bool SetReportFile(const QString &path);

    // The modal print preview; a report that cannot be made is reported in a message box.
    void Preview(QWidget *parent = nullptr);
    // Renders straight to a PDF file; false with LastError when the report cannot be made.
    bool RenderToPdf(const QString &path);

    QString LastError() const { return m_error; }
    int LastPageCount() const { return m_pages; }
    // The cells of the last render that did not stand on one line in their column (see
    // ReportPainter::wrappedCells).
    QStringList LastWrappedCells() const { return m_wrapped; }
    // Of those, the cells in which a line ends inside a word.
    QStringList LastBrokenWordCells() const { return m_brokenWords; }

private:
    bool buildLines(QList<ReportLine> *lines);
    // Column captions may hold {Name} of a system variable; a column whose caption comes out
    // empty is left out.
    void applyCaptionVariables();
    bool render(QPagedPaintDevice *device, bool setPageLayout);
    void reportFailure(QWidget *parent) const;

    QMap<QString, QString> m_variables;       // by lower-cased name
    QMap<QString, ReportDataSet> m_dataSets;  // by lower-cased name
    QList<ReportRelation> m_relations;
    ReportTemplate m_template;
    QString m_reportFile;
    bool m_templateOk = false;
    QString m_error;
    int m_pages = 0;
    QStringList m_wrapped;
    QStringList m_brokenWords;
};

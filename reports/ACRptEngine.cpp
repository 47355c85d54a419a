/*
 * Turns caller-supplied data and a template into printed pages, shown in a modal preview or
 * written to a PDF. The setters only collect state in the members; the joining of data sets
 * happens later in buildLines, which Preview, RenderToPdf and render call afresh. From there a
 * ReportLineBuilder makes a flat list of lines and a ReportPainter lays them out on the device.
 * Failures travel as a false result with the reason in m_error, which reportFailure shows to the
 * operator.
 */
#include "reports/ACRptEngine.h"

#include <QRegularExpression>

#include "core/LangText.h"
#include "reports/ReportPainter.h"
#include "platform/Ui.h"

#include <QAction>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QToolBar>

ACRptEngine::ACRptEngine(QObject *parent) : QObject(parent) {}

// Needed before the same engine makes another report: relations are appended rather than replaced,
// and data sets of the previous report would otherwise still be found by name.
void ACRptEngine::Init()
{
    m_variables.clear();
    m_dataSets.clear();
    m_relations.clear();
    m_template = ReportTemplate();
    m_reportFile.clear();
    m_templateOk = false;
    m_error.clear();
    m_pages = 0;
    m_wrapped.clear();
    m_brokenWords.clear();
}

void ACRptEngine::AddSysVariable(const QString &name, const QString &value)
{
    m_variables.insert(name.toLower(), value);
}

// The lower-cased name is the key that the line builder looks bands up by; a second set under the
// same name replaces the first.
void ACRptEngine::AddDataSet(const QString &name, const Recordset &recordset)
{
    ReportDataSet set;
    set.fields = recordset.FieldNames();
    set.rows = recordset.Rows();
    m_dataSets.insert(name.toLower(), set);
}

void ACRptEngine::AddDataSet(const QString &name, const ReportDataSet &data) { m_dataSets.insert(name.toLower(), data); }

void ACRptEngine::AddDataSetRelation(const QString &master, const QString &detail, const QString &relation)
{
    ReportRelation r;
    r.master = master;
    r.detail = detail;
    // A text that Parse refuses adds no relation at all, not even the pairs read before the bad
    // part. If a detail band needs it, the build fails later.
    if (!ReportRelation::Parse(relation, &r.pairs)) {
        m_error = QStringLiteral("the relation \"%1\" pairs no fields").arg(relation);
        return;
    }
    m_relations << r;
}

bool ACRptEngine::SetReportFile(const QString &path)
{
    m_reportFile = path;
    m_templateOk = ReportTemplate::Load(path, &m_template, &m_error);
    // Captions take their variables here, once, so a variable added afterwards no longer reaches
    // them. The title and the page lines are expanded at painting time and still see it.
    if (m_templateOk)
        applyCaptionVariables();
    return m_templateOk;
}

// Works on the loaded copy of the template. An unknown name expands to nothing: with Door1 unset,
// "{Door1}" comes out empty and its column goes, while "In {Door1}" leaves "In" and the column
// stays.
void ACRptEngine::applyCaptionVariables()
{
    static const QRegularExpression name(QStringLiteral("\\{(\\w+)\\}"));
    for (ReportBand &band : m_template.bands) {
        // Backwards, so that removing a column does not shift those still to be visited.
        for (int c = band.columns.size() - 1; c >= 0; --c) {
            ReportColumn &col = band.columns[c];
            if (!col.caption.contains(QLatin1Char('{')))
                continue;
            QString out;
            int last = 0;
            for (auto it = name.globalMatch(col.caption); it.hasNext();) {
                const auto m = it.next();
                out += col.caption.mid(last, m.capturedStart() - last) + m_variables.value(m.captured(1).toLower());
                last = m.capturedEnd();
            }
            out += col.caption.mid(last);
            if (!out.trimmed().isEmpty()) {
                col.caption = out;
                continue;
            }
            // A column headed by variables the caller left empty is not printed, nor its totals.
            const QString field = col.field;
            band.columns.removeAt(c);
            for (int t = band.totals.size() - 1; t >= 0; --t)
                if (band.totals[t].field.compare(field, Qt::CaseInsensitive) == 0)
                    band.totals.removeAt(t);
        }
    }
}

bool ACRptEngine::buildLines(QList<ReportLine> *lines)
{
    // An error already recorded, such as the reason the template failed to load, is kept rather
    // than covered by the general one.
    if (!m_templateOk) {
        if (m_error.isEmpty())
            m_error = QStringLiteral("no report template was set");
        return false;
    }
    ReportLineBuilder builder(m_template, m_dataSets, m_relations);
    return builder.build(lines, &m_error);
}

bool ACRptEngine::render(QPagedPaintDevice *device, bool setPageLayout)
{
    QList<ReportLine> lines;
    if (!buildLines(&lines))
        return false;
    ReportPainter painter(m_template, lines, m_variables);
    if (setPageLayout)
        painter.preparePage(device);
    // Zero pages means that painting could not begin, as the painter makes at least one page even
    // for a report without rows.
    m_pages = painter.paint(device);
    m_wrapped = painter.wrappedCells();
    m_brokenWords = painter.brokenWordCells();
    if (m_pages == 0) {
        m_error = QStringLiteral("the report could not be painted");
        return false;
    }
    return true;
}

bool ACRptEngine::RenderToPdf(const QString &path)
{
    {
        QList<ReportLine> lines;
        if (!buildLines(&lines)) // nothing is written for a report that cannot be made
            return false;
    }
    QPdfWriter writer(path);
    writer.setTitle(m_template.title);
    writer.setCreator(QStringLiteral("Velmora"));
    return render(&writer, true);
}

void ACRptEngine::reportFailure(QWidget *parent) const
{
    Ui::MsgBox(LangText(QStringLiteral("ACRptEngine"), QStringLiteral("ReportErr")) + QStringLiteral("\r\n") + m_error,
               LangText(QStringLiteral("Public"), QStringLiteral("Error")), Ui::Icon::Exclamation, Ui::Buttons::Ok,
               parent);
}

void ACRptEngine::Preview(QWidget *parent)
{
    QList<ReportLine> lines;
    if (!buildLines(&lines)) {
        reportFailure(parent);
        return;
    }
    // The lines above were built only to find errors before a window opens and to set up the page;
    // each paint request builds its own.
    QPrinter printer(QPrinter::HighResolution);
    // The template's page once, before the preview: a page set-up the operator makes there stays.
    ReportPainter(m_template, lines, m_variables).preparePage(&printer);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("ACRptPreview"));
    dialog.setWindowTitle(LangText(QStringLiteral("ACRptEngine"), QStringLiteral("Caption")));
    // Passes false so that painting again keeps the page layout the operator chose in the preview.
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter *p) { render(p, false); });

    // The preview's own toolbar gets one more button: save the report as a PDF file.
    if (QToolBar *bar = dialog.findChild<QToolBar *>()) {
        QAction *save = bar->addAction(LangText(QStringLiteral("ACRptEngine"), QStringLiteral("SavePdf")));
        save->setObjectName(QStringLiteral("actSavePdf"));
        connect(save, &QAction::triggered, &dialog, [this, &dialog]() {
            Ui::FileDialogRequest req;
            req.save = true;
            req.title = LangText(QStringLiteral("ACRptEngine"), QStringLiteral("SavePdf"));
            req.filter = QStringLiteral("PDF (*.pdf)");
            req.defaultSuffix = QStringLiteral("pdf");
            const QString path = Ui::ChooseFile(req, &dialog);
            if (path.isEmpty())
                return;
            // The PDF is rendered separately on the template's own page, so a page set-up made in
            // the preview does not carry over to it.
            if (!RenderToPdf(path))
                reportFailure(&dialog);
        });
    }
    Ui::RunModal(&dialog);
}

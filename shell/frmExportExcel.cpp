#include "shell/frmExportExcel.h"

#include "core/ErrorReport.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "core/Rights.h"
#include "core/TextRules.h"
#include "platform/NamedControl.h"
#include "platform/Ui.h"
#include "platform/XlsxSheetWriter.h"
#include "shell/CoolGrid.h"
#include "shell/ListWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kSection = QStringLiteral("frmExportExcel");

QString Text(const QString &key) { return LangText(kSection, key); }
QString PublicText(const QString &key) { return LangText(QStringLiteral("Public"), key); }

// The callers: key in CallerName, the window (its objectName), the grid control read, and the
// function whose export right is tested. Each window that exports adds its line here.
struct ExportCaller {
    const char *key;
    const char *window;
    const char *grid;
    int functionId; // 0: the window tells its own through its property "FunctionId"
};

const ExportCaller kCallers[] = {
    {"frmFileRelation", "frmFileRelation", "CoolGrid", 0},
    {"frmUserManage", "frmUserManage", "CoolGrid", 52},
    {"frmEmployee", "frmEmployee", "CoolGrid", 3},
    {"frmMacInfo", "frmMacInfo", "CoolGrid", 4},
};

QWidget *OpenWindow(const QString &name)
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->objectName() == name)
            return top;
        if (QWidget *w = top->findChild<QWidget *>(name))
            return w;
    }
    return nullptr;
}

// Grid cell alignments 0-2 and 9 write left, 3-5 centre, 6-8 right; anything else leaves it unset.
Qt::Alignment SheetAlignment(int gridAlignment)
{
    switch (gridAlignment) {
    case 0: case 1: case 2: case 9: return Qt::AlignLeft;
    case 3: case 4: case 5: return Qt::AlignHCenter;
    case 6: case 7: case 8: return Qt::AlignRight;
    default: return {};
    }
}

} // namespace

frmExportExcel::frmExportExcel(QWidget *parent) : QDialog(parent)
{
    setObjectName(kSection);
    const auto label = [this](const char *name) { return NamedControl<QLabel>(name, this); };
    Label1 = label("Label1");
    lblCount = label("lblCount");
    Label2 = label("Label2");
    lblIndex = label("lblIndex");
    ProcBar = NamedControl<QProgressBar>("ProcBar", this);
    ProcBar->setRange(0, 100);
    ProcBar->setValue(0);
    const auto button = [this](const char *name) { return NamedControl<QPushButton>(name, this); };
    cmdStartExport = button("cmdStartExport");
    cmdStop = button("cmdStop");
    cmdClose = button("cmdClose");

    auto *counts = new QGridLayout;
    counts->addWidget(Label1, 0, 0);
    counts->addWidget(lblCount, 0, 1);
    counts->addWidget(Label2, 1, 0);
    counts->addWidget(lblIndex, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdStartExport);
    buttons->addWidget(cmdStop);
    buttons->addWidget(cmdClose);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(counts);
    layout->addWidget(ProcBar); // spans the window's inner width
    layout->addLayout(buttons);

    connect(cmdStartExport, &QPushButton::clicked, this, [this] { cmdStartExport_Click(); });
    connect(cmdStop, &QPushButton::clicked, this, [this] { cmdStop_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { close(); });
    LoadCaption();
}

void frmExportExcel::LoadCaption()
{
    setWindowTitle(Text(QStringLiteral("Caption")));
    Label1->setText(Text(QStringLiteral("TotalCount")));
    Label2->setText(Text(QStringLiteral("CurrentIndex")));
    cmdStartExport->setText(Text(QStringLiteral("StartExport")));
    cmdStop->setText(Text(QStringLiteral("StopExport")));
    cmdClose->setText(Text(QStringLiteral("Close")));
}

CoolGrid *frmExportExcel::CallerGrid(const QString &key, int *functionId)
{
    for (const ExportCaller &c : kCallers) {
        if (key != QLatin1String(c.key))
            continue;
        QWidget *window = OpenWindow(QLatin1String(c.window));
        if (!window)
            return nullptr;
        int id = c.functionId;
        if (id == 0) {
            const QVariant own = window->property("FunctionId");
            if (own.isValid())
                id = own.toInt();
            else if (auto *list = qobject_cast<ListWindow *>(window))
                id = list->FunctionId();
        }
        if (functionId)
            *functionId = id;
        return window->findChild<CoolGrid *>(QLatin1String(c.grid));
    }
    return nullptr;
}

void frmExportExcel::cmdStartExport_Click()
{
    if (m_running)
        return;
    m_running = true;
    int functionId = 0;
    CoolGrid *grid = CallerGrid(CallerName, &functionId);
    if (!grid) {
        Ui::MsgBox(Text(QStringLiteral("ErrTip3")), PublicText(QStringLiteral("Error")), Ui::Icon::Exclamation,
                   Ui::Buttons::Ok, this);
        m_running = false;
        return;
    }
    // The export right of the calling window's function, tested here once for every caller.
    if (!HasRight(gUserRights, functionId, RightKind::Export)) {
        ShowNoRight(RightKind::Export, QString::number(functionId));
        m_running = false;
        return;
    }

    Ui::FileDialogRequest req;
    req.save = true;
    req.title = windowTitle();
    req.filter = Text(QStringLiteral("Filter")) + QStringLiteral(" (*.xlsx)");
    req.defaultSuffix = QStringLiteral("xlsx");
    const QString path = Ui::ChooseFile(req, this);
    if (path.isEmpty()) {
        m_running = false;
        return;
    }
    if (QFileInfo::exists(path)
        && Ui::MsgBox(Text(QStringLiteral("ErrTip1")), PublicText(QStringLiteral("Error")), Ui::Icon::Exclamation,
                      Ui::Buttons::OkCancel, this)
               != Ui::Answer::Ok) {
        m_running = false;
        return;
    }
    if (GridToExcel(grid, path))
        Ui::MsgBox(Text(QStringLiteral("ExportSuccess")) + QStringLiteral("\r\n") + path,
                   PublicText(QStringLiteral("Success")), Ui::Icon::Information, Ui::Buttons::Ok, this);
    m_running = false;
}

bool frmExportExcel::GridToExcel(CoolGrid *grid, const QString &path)
{
    XlsxSheetWriter sheet(path);
    const auto fail = [this, &sheet] {
        m_running = false;
        ShowErrorMessage(windowTitle(), QStringLiteral("GridToExcel"), sheet.error());
        return false;
    };
    if (!sheet.open())
        return fail();
    // Header row: sheet row 1, with the grid's column widths (twips / 100, halves to even).
    for (int c = 1; c < grid->Cols(); ++c) {
        QCoreApplication::processEvents();
        sheet.setColumnWidth(c - 1, double(RoundHalfEven(grid->ColWidth(c) / 100.0)));
        if (!sheet.writeText(0, c - 1, grid->TextMatrix(0, c), 12, SheetAlignment(grid->ColAlignment(c))))
            return fail();
    }
    const int rows = grid->Rows();
    lblCount->setText(QString::number(rows - 1));
    for (int i = 2; i <= rows; ++i) {
        if (!m_running) // Stop: the unfinished workbook is dropped; an old file stays as it was
            return false;
        lblIndex->setText(QString::number(i - 1));
        QCoreApplication::processEvents();
        for (int c = 1; c < grid->Cols(); ++c) {
            QCoreApplication::processEvents();
            // A cell the workbook cannot hold ends the export with a message, never a blank cell.
            if (!sheet.writeText(i - 1, c - 1, grid->TextMatrix(i - 1, c), 10, SheetAlignment(grid->ColAlignment(c))))
                return fail();
        }
        ProcBar->setValue(qMin(100, int((i + 1) * 100.0 / rows)));
        repaint();
    }
    if (!sheet.commit())
        return fail();
    m_running = false;
    return true;
}

void frmExportExcel::cmdStop_Click() { m_running = false; }

bool frmExportExcel::RefuseCloseWhileRunning()
{
    if (!m_running)
        return false;
    Ui::MsgBox(Text(QStringLiteral("ErrTip2")), PublicText(QStringLiteral("Error")), Ui::Icon::Exclamation,
               Ui::Buttons::Ok, this);
    return true;
}

void frmExportExcel::closeEvent(QCloseEvent *event)
{
    if (RefuseCloseWhileRunning())
        event->ignore();
    else
        QDialog::closeEvent(event);
}

void frmExportExcel::reject()
{
    if (!RefuseCloseWhileRunning())
        QDialog::reject();
}

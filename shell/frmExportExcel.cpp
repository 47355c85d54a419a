/*
 * Exports the grid of an open window to an xlsx workbook, with progress and a way to stop.
 * CallerName has to be set before the start: cmdStartExport_Click looks up the grid with it, asks
 * for a path and has GridToExcel write the file. The export runs on the GUI thread and calls
 * processEvents so that clicks still arrive. m_running ties the parts together: it blocks a second
 * start, makes both ways of closing refuse, and ends the export once cmdStop_Click clears it.
 */
#include "shell/frmExportExcel.h"
#include "shell/WindowRegistry.h"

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
#include <QRegularExpression>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kExportExcelSection = QStringLiteral("frmExportExcel");

QString ExportExcelText(const QString &key) { return LangText(kExportExcelSection, key); }

// The callers: key in CallerName, the window (its objectName) and the grid control read. Each
// window that exports adds its line here. The export window tests no right: each caller tests
// the one its own command needs before showing it.
struct ExportCaller {
    const char *key;
    const char *window;
    const char *grid;
};

// The key equals the window name where a window exports one grid under that name. A window with
// several grids has one key for each: "frmMacTimeCoolGrid1" leads to window frmMacTime and its
// grid CoolGrid1.
const ExportCaller kCallers[] = {
    {"frmFileRelation", "frmFileRelation", "CoolGrid"},
    {"frmUserManage", "frmUserManage", "CoolGrid"},
    {"frmEmployee", "frmEmployee", "CoolGrid"},
    {"frmMacInfo", "frmMacInfo", "CoolGrid"},
    {"frmViewANReport", "frmViewANReport", "CoolGrid"},
    {"frmViewJBReport", "frmViewJBReport", "CoolGrid"},
    {"frmViewDoorInOutPeopleReport", "frmViewDoorInOutPeopleReport", "CoolGrid"},
    {"frmMacTimeCoolGrid", "frmMacTime", "CoolGrid"},
    {"frmMacTimeCoolGrid1", "frmMacTime", "CoolGrid1"},
    {"frmMacTimeCoolGrid2", "frmMacTime", "CoolGrid2"},
    {"frmMJHolidayManage", "frmMJHolidayManage", "CoolGrid"},
    {"frmCardTempPower", "frmCardTempPower", "CoolGrid"},
    {"frmCardTempManage", "frmCardTempManage", "CoolGrid"},
    {"frmMacPower", "frmMacPower", "CoolGrid"},
    {"frmMoreShift", "frmMoreShift", "CoolGrid"},
    {"frmMoreShiftRule", "frmMoreShiftRule", "CoolGrid"},
    {"frmMoreShiftSchcme", "frmMoreShiftSchcme", "CoolGrid"},
    {"frmMeetingAddrAdd", "frmMeetingAddrAdd", "CoolGrid"},
    {"frmMeetingMain", "frmMeetingMain", "CoolGrid"},
    {"frmMeetingStatisticsCoolGrid11", "frmMeetingStatistics", "CoolGrid1_1"},
    {"frmMeetingStatisticsCoolGrid12", "frmMeetingStatistics", "CoolGrid1_2"},
    {"frmMeetingStatisticsCoolGrid13", "frmMeetingStatistics", "CoolGrid1_3"},
    {"frmMeetingStatisticsCoolGrid14", "frmMeetingStatistics", "CoolGrid1_4"},
    {"frmMeetingStatisticsCoolGrid15", "frmMeetingStatistics", "CoolGrid1_5"},
    {"frmMeetingStatisticsCoolGrid2", "frmMeetingStatistics", "CoolGrid2"},
    {"frmMealReport", "frmMealReport", "CoolGrid"},
    {"frmMealTotalCoolGrid1", "frmMealTotal", "CoolGrid1"},
    {"frmMealTotalCoolGrid", "frmMealTotal", "CoolGrid"},
    {"frmViewLog", "frmViewLog", "CoolGrid"},
    {"frmLiftPowerInfo", "frmLiftPowerInfo", "CoolGrid"},
    {"frmLiftReportDetail", "frmLiftReportDetail", "CoolGrid1"},
    {"frmLiftBJReportDetail", "frmLiftBJReportDetail", "CoolGrid1"},
    {"frmPatrolRoute", "frmPatrolRoute", "CoolGrid"},
    {"frmPatrolTask", "frmPatrolTask", "CoolGrid"},
    {"frmPatrolReport", "frmPatrolReport", "CoolGrid"},
    {"frmPatrolStatistics", "frmPatrolStatistics", "CoolGrid"},
    {"frmRegleave", "frmRegleave", "CoolGrid"},
    {"frmSignCard", "frmSignCard", "CoolGrid"},
    {"frmViewReport", "frmViewReport", "CoolGrid"},
    {"frmWorkReport", "frmWorkReport", "CoolGrid"},
    {"frmWorkReportInfo", "frmWorkReportInfo", "CoolGrid"},
};

// A number cell is written only for a plain decimal that keeps its value and meaning: no leading
// zeros ("00012" stays a code), no sign but "-", no exponent, at most 15 significant digits.
bool PlainNumber(const QString &text, double *value)
{
    static const QRegularExpression plain(QStringLiteral("^-?(0|[1-9][0-9]*)(\\.[0-9]+)?$"));
    if (!plain.match(text).hasMatch())
        return false;
    // Every digit counts here, a leading zero too: "0.123456789012345" has 16 and stays text. A
    // double keeps any decimal of up to 15 digits exactly enough to give it back.
    int digits = 0;
    for (const QChar c : text)
        digits += c.isDigit() ? 1 : 0;
    if (digits > 15)
        return false;
    bool ok = false;
    *value = text.toDouble(&ok);
    return ok;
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

// One row less than a sheet can hold, because each sheet starts with a header row.
frmExportExcel::frmExportExcel(QWidget *parent) : QDialog(parent), m_rowsPerSheet(XlsxSheetWriter::MaxRows - 1)
{
    setObjectName(kExportExcelSection);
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
    cmdStartExport->setDefault(true);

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
    setWindowTitle(ExportExcelText(QStringLiteral("Caption")));
    Label1->setText(ExportExcelText(QStringLiteral("TotalCount")));
    Label2->setText(ExportExcelText(QStringLiteral("CurrentIndex")));
    cmdStartExport->setText(ExportExcelText(QStringLiteral("StartExport")));
    cmdStop->setText(ExportExcelText(QStringLiteral("StopExport")));
    cmdClose->setText(ExportExcelText(QStringLiteral("Close")));
}

// Returns nullptr for an unknown key, a window that is not open, or a window without that grid;
// the start handler shows the same message for all three. The grid belongs to its window and is
// read live, so that window has to stay open during the export.
CoolGrid *frmExportExcel::CallerGrid(const QString &key)
{
    for (const ExportCaller &c : kCallers) {
        if (key != QLatin1String(c.key))
            continue;
        QWidget *window = FindOpenWindow(QLatin1String(c.window));
        return window ? window->findChild<CoolGrid *>(QLatin1String(c.grid)) : nullptr;
    }
    return nullptr;
}

void frmExportExcel::cmdStartExport_Click()
{
    if (m_running)
        return;
    // Set before the first dialog opens, so a second start or a close is refused from here on.
    // Each early return below has to clear it again, or the window could neither export nor close
    // any more.
    m_running = true;
    CoolGrid *grid = CallerGrid(CallerName);
    if (!grid) {
        Ui::MsgBox(ExportExcelText(QStringLiteral("ErrTip3")), PublicText(QStringLiteral("Error")), Ui::Icon::Exclamation,
                   Ui::Buttons::Ok, this);
        m_running = false;
        return;
    }

    Ui::FileDialogRequest req;
    req.save = true;
    req.title = windowTitle();
    req.filter = ExportExcelText(QStringLiteral("Filter")) + QStringLiteral(" (*.xlsx)");
    req.defaultSuffix = QStringLiteral("xlsx");
    const QString path = Ui::ChooseFile(req, this);
    if (path.isEmpty()) {
        m_running = false;
        return;
    }
    if (QFileInfo::exists(path)
        && Ui::MsgBox(ExportExcelText(QStringLiteral("ErrTip1")), PublicText(QStringLiteral("Question")), Ui::Icon::Question,
                      Ui::Buttons::OkCancel, this)
               != Ui::Answer::Ok) {
        m_running = false;
        return;
    }
    // Only success is announced here. A failure has already shown its own message, and a stopped
    // export ends without one.
    if (GridToExcel(grid, path))
        Ui::MsgBox(ExportExcelText(QStringLiteral("ExportSuccess")) + QStringLiteral("\r\n") + path,
                   PublicText(QStringLiteral("Success")), Ui::Icon::Information, Ui::Buttons::Ok, this);
    m_running = false;
}

bool frmExportExcel::GridToExcel(CoolGrid *grid, const QString &path)
{
    XlsxSheetWriter sheet(path);
    // Clears m_running before the message appears, so the window can be closed again, and returns
    // false so that callers can write return fail().
    const auto fail = [this, &sheet] {
        m_running = false;
        ShowErrorMessage(windowTitle(), QStringLiteral("GridToExcel"), sheet.error());
        return false;
    };
    if (!sheet.open())
        return fail();
    // The columns the grid shows: a hidden column holds the row's keys, not a value of the list.
    QVector<int> shown;
    // Starts at 1, so grid column 0 is not exported. The list closes the gaps: with column 2 of
    // four hidden, grid columns 1 and 3 become sheet columns 0 and 1.
    for (int c = 1; c < grid->Cols(); ++c)
        if (!grid->isColumnHidden(c))
            shown << c;
    // Header row: sheet row 1, with the grid's column widths (twips / 100, halves to even); every
    // further sheet of a long list starts with the same.
    const auto writeHeader = [&] {
        for (int s = 0; s < shown.size(); ++s) {
            const int c = shown[s];
            QCoreApplication::processEvents();
            // A grid width of 1450 gives 14.5 and rounds to 14, while 1550 gives 15.5 and rounds
            // to 16.
            sheet.setColumnWidth(s, double(RoundHalfEven(grid->ColWidth(c) / 100.0)));
            if (!sheet.writeText(0, s, grid->TextMatrix(0, c), 12, SheetAlignment(grid->ColAlignment(c))))
                return false;
        }
        return true;
    };
    if (!writeHeader())
        return fail();
    const int rows = grid->Rows();
    lblCount->setText(QString::number(rows - 1));
    // A column whose every filled cell is a plain number is written as numbers; any other
    // value in it keeps the whole column text, so a column never mixes the two.
    QVector<bool> numeric(grid->Cols(), true);
    // Column 0 is not exported, so it is left out of the count. Once stillNumeric reaches 0 no
    // column can become text any more, and the scan ends early.
    numeric[0] = false;
    int stillNumeric = grid->Cols() - 1;
    for (int r = 1; r < rows && stillNumeric > 0; ++r) {
        // The scan comes before the first row is written and can be long, so every 4096 rows it
        // lets events in and looks for a Stop.
        if ((r & 4095) == 0) {
            QCoreApplication::processEvents();
            if (!m_running)
                return false;
        }
        for (int c = 1; c < grid->Cols(); ++c) {
            double value = 0;
            if (numeric[c]) {
                const QString text = grid->TextMatrix(r, c);
                // Empty cells do not count against a column. With "12", "" and "7" the column
                // stays numeric; with "12" and "A7" both cells are written as text.
                if (!text.isEmpty() && !PlainNumber(text, &value)) {
                    numeric[c] = false;
                    --stillNumeric;
                }
            }
        }
    }
    for (int i = 2; i <= rows; ++i) {
        if (!m_running) // Stop: the unfinished workbook is dropped; an old file stays as it was
            return false;
        lblIndex->setText(QString::number(i - 1));
        // Lets a click on Stop or Close through. Stop only clears m_running, so the current row is
        // still finished and the flag is tested at the top of the loop.
        QCoreApplication::processEvents();
        // i counts grid rows from 1, with the header as row 1, so data starts at i = 2 and is read
        // from grid row i - 1. With 3 rows per sheet, i = 2 to 4 fill sheet rows 1 to 3, and i = 5
        // gives row 1 again, which opens a new sheet. The test i > 2 keeps the first data row on
        // the sheet that is already open.
        const int sheetRow = (i - 2) % m_rowsPerSheet + 1;
        if (sheetRow == 1 && i > 2 && (!sheet.addSheet() || !writeHeader()))
            return fail();
        for (int s = 0; s < shown.size(); ++s) {
            const int c = shown[s];
            QCoreApplication::processEvents();
            // A cell the workbook cannot hold ends the export with a message, never a blank cell.
            const QString text = grid->TextMatrix(i - 1, c);
            const Qt::Alignment align = SheetAlignment(grid->ColAlignment(c));
            double value = 0;
            // PlainNumber runs again because the scan kept no values. It also rejects the empty
            // cells of a numeric column, which are then written as empty text instead of 0.
            const bool written = numeric[c] && PlainNumber(text, &value)
                                     ? sheet.writeNumber(sheetRow, s, value, 10, align)
                                     : sheet.writeText(sheetRow, s, text, 10, align);
            if (!written)
                return fail();
        }
        // Painted once per percent: a list of a million rows is not held up by a million paints.
        const int percent = qMin(100, int((i + 1) * 100.0 / rows));
        // i + 1 runs one row ahead, so qMin caps the result: with 2 grid rows, 3 * 100 / 2 gives
        // 150 and shows as 100. repaint draws at once instead of waiting for the next round of
        // events.
        if (percent != ProcBar->value()) {
            ProcBar->setValue(percent);
            repaint();
        }
    }
    if (!sheet.commit())
        return fail();
    // The file is complete at this point, so the window may be closed from here on.
    m_running = false;
    return true;
}

// Ends nothing by itself; GridToExcel sees the cleared flag at its next test and returns false
// without a commit.
void frmExportExcel::cmdStop_Click() { m_running = false; }

// Returns true when the close was refused. Closing in the middle of an export would take the
// window away while GridToExcel still updates its labels and progress bar.
bool frmExportExcel::RefuseCloseWhileRunning()
{
    if (!m_running)
        return false;
    Ui::MsgBox(ExportExcelText(QStringLiteral("ErrTip2")), PublicText(QStringLiteral("Error")), Ui::Icon::Exclamation,
               Ui::Buttons::Ok, this);
    return true;
}

// Covers the title bar and cmdClose, which calls close().
void frmExportExcel::closeEvent(QCloseEvent *event)
{
    if (RefuseCloseWhileRunning())
        event->ignore();
    else
        QDialog::closeEvent(event);
}

// Esc makes QDialog call reject() directly without a close event, so the same test is needed here.
void frmExportExcel::reject()
{
    if (!RefuseCloseWhileRunning())
        QDialog::reject();
}

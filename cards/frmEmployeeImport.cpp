/*
 * Reads a sheet of an Excel workbook into memory, shows it in a grid and writes its rows to the
 * database as employees, shift schedules or temporary cards, as m_importType says. OpenWorkbook
 * and FillCoolGrid fill m_sheet through ReadBook; cmdStartImport_Click then walks it from row 1.
 * Rows reach DoRow in batches (RunBatch) or alone (OneRow), sharing one BulkWriter that
 * CommitChunk commits and drops. The row functions check against lookups read by LoadLookups and
 * keep these in step with their own writes. Events are handled during reads and runs, so m_reading
 * and m_running bar a second start.
 */
#include "cards/frmEmployeeImport.h"

#include "cards/ImportLog.h"
#include "controllers/ControllerExchange.h"
#include "core/BulkWriter.h"
#include "core/CardNumber.h"
#include "core/ColumnLengths.h"
#include "core/Database.h"
#include "core/ErrorReport.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "core/RuntimeError.h"
#include "core/TextRules.h"
#include "core/WorkstationClock.h"
#include "shell/PersonnelUi.h"
#include "platform/NamedControl.h"
#include "platform/SplitPanel.h"
#include "platform/TextChars.h"
#include "platform/Ui.h"
#include "rights/CardChange.h"
#include "rights/RightCommands.h"
#include "shell/CoolGrid.h"
#include "shell/CoolGridModel.h"
#include "shell/GridRowStore.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QPointer>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollBar>
#include <QToolBar>
#include <QVBoxLayout>

using namespace Personnel;

namespace {
const QString kEmployeeImportSection = QStringLiteral("frmEmployeeImport");
const QString kEmployee = QStringLiteral("Employee");
const QString kShift = QStringLiteral("ShiftScheme");
const QString kTempCard = QStringLiteral("frmCardTempManage");

// The sheet's rows handed to the grid a page at a time.
class SheetRows : public GridRowSource {
public:
    // Keeps a pointer, not a copy: the sheet must outlive this source and keep its address while
    // the grid may still fetch.
    explicit SheetRows(const SheetRange *sheet) : m_sheet(sheet) {}
    // Adds up to `rows` more rows and tells whether some are left. A sheet of 450 rows asked for
    // 200 at a time gives 200, 200 and 49, and the third call returns false.
    bool Fetch(GridRowStore &store, int rows) override
    {
        for (int n = 0; n < rows && m_next < m_sheet->rows; ++n, ++m_next) {
            store.BeginRow();
            for (int c = 0; c < m_sheet->cols; ++c)
                store.AddCell(m_sheet->At(m_next, c));
            store.EndRow();
        }
        return m_next < m_sheet->rows;
    }

private:
    const SheetRange *m_sheet;
    int m_next = 1; // row 0 is the heading row
};

// Where `text` holds a character no text column stores on every engine, or -1: a NUL (a server
// refuses the whole statement) or half of a surrogate pair standing alone.
int UnstorableAt(const QString &text)
{
    const qsizetype nul = text.indexOf(QChar(0));
    const qsizetype lone = LoneSurrogateAt(text);
    // The earlier of the two positions, so that the refusal names the first bad character. With
    // neither found the result is negative.
    return static_cast<int>(nul < 0 ? lone : lone < 0 ? nul : qMin(nul, lone));
}

// A time that only grows, for the 50 ms between two yields.
qint64 MonotonicMs()
{
    // Started by the first call, so the value means nothing by itself; only the difference between
    // two calls counts.
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}

// A trimmed day text as the stored date; invalid when it is no date.
QDate DateOf(const QString &text) { return TextToDate(text.trimmed()); }

// A validity cell read: its begin and end, each left out only when nothing stands for it.
struct Validity {
    // The date of a part left out is not to be used; the caller puts its own default there, as the
    // flags tell.
    QDate begin, end;
    bool beginOut = false, endOut = false;
};

// What may stand between a validity's two dates; a date is written with "-", "/" or ".".
bool IsValiditySeparator(QChar c)
{
    // The last three are the full-width comma, semicolon and tilde. "-" and "/" also stand inside
    // a date, so one run of separators is not yet the place to cut; ReadValidity tries each run in
    // turn.
    static const QString marks = QStringLiteral(",;~/-\uFF0C\uFF1B\uFF5E");
    return c.isSpace() || marks.contains(c);
}

// A date alone is both ends; else the cell is a begin, a run of separators and an end, and a
// part is left out only when nothing is there ("2026-01-01," or ",2026-12-31"). Anything else
// there must be a date: false, with `endWrong` telling which part is not.
bool ReadValidity(const QString &cell, Validity *out, bool *endWrong)
{
    // Tried before any cutting, because a single date such as "2026-01-01" holds separators
    // itself.
    const QDate one = TextToDate(cell);
    if (one.isValid()) {
        out->begin = out->end = one;
        return true;
    }
    // Decides which part gets the blame. In "2026-01-01,abc" the first ten characters are a date,
    // so the end is reported as wrong; in "abc,2026-12-31" no head reads as a date and the begin
    // is.
    bool beginRead = TextToDate(cell.left(10)).isValid();
    // Tries each run of separators as the cut, from left to right. "2026-01-01-2026-12-31" has
    // runs at 4, 7, 10, 15 and 18, and the cut at 10 leaves a date on either side.
    for (int from = 0; from < cell.size();) {
        if (!IsValiditySeparator(cell.at(from))) {
            ++from;
            continue;
        }
        int to = from;
        while (to < cell.size() && IsValiditySeparator(cell.at(to)))
            ++to;
        const QString head = cell.left(from), tail = cell.mid(to);
        const QDate begin = TextToDate(head), end = TextToDate(tail);
        beginRead = beginRead || begin.isValid();
        // Both sides empty is no validity: a cell holding just "," fails here and is reported as a
        // wrong begin.
        if ((head.isEmpty() || begin.isValid()) && (tail.isEmpty() || end.isValid()) && !(head.isEmpty() && tail.isEmpty())) {
            *out = {begin, end, head.isEmpty(), tail.isEmpty()};
            return true;
        }
        from = to;
    }
    *endWrong = beginRead;
    return false;
}
} // namespace

// What differs between the three kinds of import.
struct frmEmployeeImport::Kind {
    // Compared with m_importType. The other texts are language keys looked up by Text, except
    // `separator`, which is put into the progress line as it stands.
    QString type;
    const char *title, *start, *noFile;
    // A sheet with fewer columns is not imported at all; `fewCols` is the message for it.
    int leastCols;
    const char *fewCols, *success, *progressLabel, *progressFile, *separator;
    int idColumn; // the column the progress line names a row by (its label's)
};

// Returns a pointer into a static table, or null when the type is none of the three. RowEnded and
// ReportEnd use the result unchecked, because cmdStartImport_Click starts no run without a kind.
const frmEmployeeImport::Kind *frmEmployeeImport::CurrentKind() const
{
    static const Kind kinds[] = {
        {kEmployee, "Caption1", "Tip1", "ErrTip1", 20, "ErrTip2", "ImportEmpInfoOk", "EmpId", "EmpFile", " [", 0},
        {kShift, "Caption2", "Tip2", "ErrTip3", 5, "ErrTip4", "ImportShiftOk", "EmpId", "ShiftFile", "[", 1},
        {kTempCard, "Caption3", "Tip3", "ErrTip6", 16, "Tip4", "ImportCardTempOK", "Tip5", "CardTempFile", " [", 1},
    };
    for (const Kind &k : kinds)
        if (k.type == m_importType)
            return &k;
    return nullptr;
}

frmEmployeeImport::frmEmployeeImport(QWidget *parent) : QDialog(parent)
{
    setObjectName(kEmployeeImportSection);
    setModal(true);
    ToolBarFrm = NamedControl<QToolBar>("ToolBarFrm", this);
    ToolBarFrm->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Each toolbar button with its handler; a null handler means close. The keys become object
    // names, by which LoadCaption finds the actions again.
    const struct {
        const char *key;
        void (frmEmployeeImport::*run)();
    } buttons[] = {
        {"cmdOpenFile", &frmEmployeeImport::cmdOpenFile_Click},
        {"cmdStartImport", &frmEmployeeImport::cmdStartImport_Click},
        {"cmdStopImport", &frmEmployeeImport::cmdStopImport_Click},
        {"cmdClose", nullptr},
    };
    for (const auto &b : buttons) {
        QAction *a = ToolBarFrm->addAction(QString());
        a->setObjectName(QLatin1String(b.key));
        // Copied for the lambda, since `b` refers to an array that is gone once the constructor
        // returns.
        const auto run = b.run;
        // reject() ends in done(), so the close button also stops a run or a read.
        connect(a, &QAction::triggered, this, [this, run] {
            if (run)
                (this->*run)();
            else
                reject();
        });
    }
    Frame1 = NamedControl<QGroupBox>("Frame1", this);
    Label1 = NamedControl<QLabel>("Label1", Frame1);
    txtConsumeFilePath = NamedControl<QLineEdit>("txtConsumeFilePath", Frame1);
    txtConsumeFilePath->setReadOnly(true);
    Label2 = NamedControl<QLabel>("Label2", Frame1);
    cmbWorkSheet = NamedControl<QComboBox>("cmbWorkSheet", Frame1);
    cmbWorkSheet->setMinimumWidth(CoolGrid::TwipsToPixels(2500));
    auto *file = new QGridLayout(Frame1);
    file->addWidget(Label1, 0, 0);
    file->addWidget(txtConsumeFilePath, 0, 1);
    file->addWidget(Label2, 0, 2);
    file->addWidget(cmbWorkSheet, 0, 3);
    file->setColumnStretch(1, 1);

    txtTip = NamedControl<QPlainTextEdit>("txtTip", this);
    txtTip->setReadOnly(true);
    ProPercent = NamedControl<QProgressBar>("ProPercent", this);
    ProPercent->setRange(0, 100);
    ProPercent->setValue(0);
    CoolGrid_ = NamedControl<CoolGrid>("CoolGrid", this);
    CoolGrid_->SetEditableCols({});
    CoolGrid_->SetRows(1);
    CoolGrid_->SetCols(1);
    SplitPanel2 = NamedControl<SplitPanel>("SplitPanel2", this);
    SplitPanel2->setHorizontalSplit(false);
    SplitPanel2->setControl1(ProPercent);
    SplitPanel2->setControl2(CoolGrid_);
    SplitPanel2->setSplitPercent(5);
    SplitPanel1 = NamedControl<SplitPanel>("SplitPanel1", this);
    SplitPanel1->setHorizontalSplit(true);
    SplitPanel1->setControl1(txtTip);
    SplitPanel1->setControl2(SplitPanel2);
    SplitPanel1->setSplitPercent(25);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ToolBarFrm);
    layout->addWidget(Frame1);
    layout->addWidget(SplitPanel1, 1);
    // `activated` comes from a choice by the user, not from setCurrentIndex, so OpenWorkbook can
    // fill the list without the sheet being read a second time.
    connect(cmbWorkSheet, &QComboBox::activated, this, [this] { FillCoolGrid(); });
    LoadCaption();
    resize(CoolGrid::TwipsToPixels(12000), CoolGrid::TwipsToPixels(8000));
}

frmEmployeeImport::~frmEmployeeImport() = default;

QString frmEmployeeImport::Text(const QString &key) const { return LangText(kEmployeeImportSection, key); }

// To be called before an import: until a known type is set, the start button does nothing. The
// captions are loaded again because the window title depends on the type.
void frmEmployeeImport::setImportType(const QString &type)
{
    m_importType = type;
    LoadCaption();
}

void frmEmployeeImport::LoadCaption()
{
    if (const Kind *k = CurrentKind())
        setWindowTitle(Text(QLatin1String(k->title)));
    Label1->setText(Text(QStringLiteral("File")));
    Label2->setText(Text(QStringLiteral("WorkSheet")));
    const char *keys[][2] = {{"cmdOpenFile", "OpenFile"}, {"cmdStartImport", "StartImport"}, {"cmdStopImport", "StopImport"}, {"cmdClose", "Close"}};
    for (const auto &k : keys)
        if (QAction *a = ToolBarFrm->findChild<QAction *>(QLatin1String(k[0])))
            a->setText(Text(QLatin1String(k[1])));
}

void frmEmployeeImport::done(int result)
{
    // Closing during a run stops it at its next row, as Stop does; a read stops at its next turn.
    m_running = false;
    // Read by the function ReadBook hands to the reader. The next ReadBook clears it, so a window
    // shown again can read again.
    m_closed = true;
    QDialog::done(result);
}

// Turns the reader's fault into one message box. Nothing of the current sheet is touched here.
void frmEmployeeImport::RefuseBook(SheetReader::Fault fault)
{
    // A limit is named with its figure.
    const struct {
        SheetReader::Fault fault;
        const char *key;
        qint64 limit;
    } reasons[] = {
        {SheetReader::Fault::Missing, "BookMissing", 0},
        {SheetReader::Fault::NotWorkbook, "BookNotWorkbook", 0},
        {SheetReader::Fault::Password, "BookPassword", 0},
        {SheetReader::Fault::NoSheets, "BookNoSheets", 0},
        {SheetReader::Fault::TooLarge, "BookTooLarge", SheetReader::MostPartBytes / (1024 * 1024)},
        {SheetReader::Fault::TooManyCells, "BookTooManyCells", SheetReader::kMostCells},
        {SheetReader::Fault::CellTooLong, "BookCellTooLong", SheetReader::kMostCellText},
        {SheetReader::Fault::TooMuchText, "BookTooMuchText", SheetReader::kMostText},
        {SheetReader::Fault::NoXlsReader, "BookNoXlsReader", 0},
    };
    // Stands for every fault the table does not list.
    QString reason = Text(QStringLiteral("BookDamaged"));
    // A limit of 0 means the text takes no figure; otherwise the figure fills its placeholder. The
    // size limit is shown in units of 1024 * 1024 bytes.
    for (const auto &r : reasons)
        if (r.fault == fault)
            reason = r.limit ? Text(QLatin1String(r.key)).arg(r.limit) : Text(QLatin1String(r.key));
    ErrorBox(Text(QStringLiteral("BadBook")) + QLatin1Char('\n') + reason, Ui::Icon::Exclamation, Ui::Buttons::Ok, this);
}

void frmEmployeeImport::cmdOpenFile_Click()
{
    if (m_running || m_reading)
        return;
    Ui::FileDialogRequest request;
    request.folder = gAppPath;
    request.filter = QStringLiteral("Excel (*.xls *.xlsx)");
    request.defaultSuffix = QStringLiteral("xls");
    request.title = Text(QStringLiteral("OpenFile"));
    const QString path = Ui::ChooseFile(request, this);
    if (path.isEmpty())
        return; // cancelled: path, sheets and grid stay
    OpenWorkbook(path);
}

void frmEmployeeImport::OpenWorkbook(const QString &path)
{
    // Replacing m_sheet during a run would change the rows under DoRow, and a second read would
    // share m_reading and m_closed with the first.
    if (m_running || m_reading)
        return;
    // Everything is read first: a bad workbook changes nothing. The window answers meanwhile,
    // but starts nothing else.
    SheetReader reader;
    SheetRange sheet;
    if (!ReadBook(reader, path, 0, &sheet))
        return;
    // Kept for FillCoolGrid, which opens the same file again when another sheet is chosen.
    m_bookPath = path;
    txtConsumeFilePath->setText(path);
    cmbWorkSheet->clear();
    cmbWorkSheet->addItems(reader.SheetNames());
    cmbWorkSheet->setCurrentIndex(0);
    m_sheet = std::move(sheet);
    ShowSheet(reader, 0);
}

// Loads the sheet chosen in the list. No reader is kept between calls, so the workbook is opened
// anew and must still be at m_bookPath.
void frmEmployeeImport::FillCoolGrid()
{
    if (m_running || m_reading)
        return;
    // No entry is current until a workbook has been opened.
    if (cmbWorkSheet->currentIndex() < 0) {
        cmbWorkSheet->setFocus();
        return;
    }
    SheetReader reader;
    SheetRange sheet;
    if (!ReadBook(reader, m_bookPath, cmbWorkSheet->currentIndex(), &sheet))
        return;
    // Replaced after a full read, so a failed one leaves the rows in memory as they were.
    m_sheet = std::move(sheet);
    ShowSheet(reader, cmbWorkSheet->currentIndex());
}

// Opens the book and reads one sheet by its index in SheetNames. False means `sheet` is not to be
// used, and the user has been told unless the read was stopped by closing.
bool frmEmployeeImport::ReadBook(SheetReader &reader, const QString &path, int index, SheetRange *sheet)
{
    // The event loop runs during the read, so anything may close meanwhile: this window (the read
    // stops) or the window that owns it, deleting this one (then nothing of it is touched).
    const QPointer<frmEmployeeImport> alive(this);
    m_closed = false;
    // Captures the guarded pointer instead of `this`, so the question can still be answered after
    // the window is deleted: a null pointer means the read is no longer wanted.
    reader.SetWanted([alive] { return alive && !alive->m_closed; });
    m_reading = true;
    const bool read = reader.Open(path) && reader.ReadSheet(index, sheet);
    // Must come before any member is used, m_reading included, since the object may be gone by
    // now.
    if (!alive)
        return false;
    m_reading = false;
    // A stop is the user's own closing of the window and needs no message.
    if (!read && reader.Why() != SheetReader::Fault::Stopped)
        RefuseBook(reader.Why());
    return read;
}

// Rebuilds the grid from m_sheet, so m_sheet must be set before the call; both parameters are
// unused.
bool frmEmployeeImport::ShowSheet(SheetReader &, int)
{
    CoolGrid_->ClearRows();
    // An empty sheet still gets one column, with a blank heading.
    CoolGrid_->SetCols(qMax(1, m_sheet.cols));
    CoolGrid_->SetColBoolean(1, false); // the sheet's second column is text like the rest
    // Row 0 of the sheet becomes the grid's heading row; columns the sheet lacks get an empty
    // heading.
    for (int c = 0; c < CoolGrid_->Cols(); ++c)
        CoolGrid_->SetTextMatrix(0, c, m_sheet.rows > 0 && c < m_sheet.cols ? m_sheet.At(0, c) : QString());
    // The grid pulls the rows from m_sheet through the source. A sheet with a heading alone has
    // nothing to load.
    if (m_sheet.rows > 1)
        CoolGrid_->LoadRows(std::make_unique<SheetRows>(&m_sheet), m_sheet.cols - 1, 200);
    AdjustColWidth(this, CoolGrid_, -1, 0);
    return true;
}

// Sets each column to its widest text among the rows measured, plus `extra` and a margin of 100
// twips.
void frmEmployeeImport::AdjustColWidth(QWidget *form, CoolGrid *grid, int flag, int extra)
{
    Q_UNUSED(flag);
    const QFontMetrics metrics(form->font());
    // The first screens of a long sheet decide: measuring every row of a large sheet would hold
    // the window for seconds.
    const int rows = qMin(grid->Rows(), 500);
    for (int c = 0; c < grid->Cols(); ++c) {
        // A width of 0 marks a hidden column, which must not come back into view.
        if (grid->ColWidth(c) == 0)
            continue;
        int widest = 0;
        for (int r = 0; r < rows; ++r)
            widest = qMax(widest, metrics.horizontalAdvance(grid->TextMatrix(r, c)));
        grid->SetColWidth(c, CoolGrid::PixelsToTwips(widest) + extra + 100);
    }
}

// Just clears the flag. The loops look at it between rows, after Yield, so the row in hand is
// finished and what was done so far is committed.
void frmEmployeeImport::cmdStopImport_Click() { m_running = false; }

// The trimmed text, or a null string for a column or row beyond the sheet, so the row functions
// can ask for any column without a check of their own.
QString frmEmployeeImport::Cell(int row, int col) const
{
    return col < m_sheet.cols && row < m_sheet.rows ? m_sheet.At(row, col).trimmed() : QString();
}

// Lets the window answer during a run. Clicks on Stop or Close are handled in here, so a caller
// must look at m_running afterwards.
void frmEmployeeImport::Yield()
{
    // At most every 50 ms: a large sheet runs at the speed of its rows, not of the screen.
    const qint64 now = MonotonicMs();
    if (now - m_lastYield < 50)
        return;
    // Stamped before the events are handled, so the time they take counts towards the next 50 ms.
    m_lastYield = now;
    QCoreApplication::processEvents();
}

// Executes one statement through the writer, which must exist. A failure becomes an exception, so
// the row functions need no checks and OneRow or RunBatch undoes the work.
bool frmEmployeeImport::Run(const QString &sql, const QVariantList &values)
{
    if (!m_writer->Run(sql, values))
        throw RuntimeError(ErrNo::UpdateFailed, m_writer->Error());
    return true;
}

// Like Run, but for inserts that may be gathered into larger statements; a bad row may therefore
// show up later, when the batch ends.
void frmEmployeeImport::Insert(const QString &sql, const QVariantList &values)
{
    if (!m_writer->Insert(sql, values))
        throw RuntimeError(ErrNo::UpdateFailed, m_writer->Error());
}

// Ends the current transaction. It returns true or throws, and either way the writer is gone and
// the row count is 0; the next row makes a new writer. Without a writer there is nothing to
// commit.
bool frmEmployeeImport::CommitChunk()
{
    if (!m_writer)
        return true;
    const bool ok = m_writer->Commit();
    // Copied now, because the writer holding the text is destroyed on the next line.
    const QString error = m_writer->Error();
    m_writer.reset();
    m_rowsInChunk = 0;
    if (!ok)
        throw RuntimeError(ErrNo::UpdateFailed, error);
    return true;
}

// Made on first use, so an import that changes no card makes no controller link. The link comes
// first, as the sender is built on a reference to it.
RightSender &frmEmployeeImport::Sender()
{
    if (!m_sender) {
        m_link = std::make_unique<ControllerExchange>();
        m_sender = std::make_unique<RightSender>(*m_link);
    }
    return *m_sender;
}

ControllerExchange &frmEmployeeImport::Exchange()
{
    // Called for its effect: it creates m_link when there is none yet.
    Sender();
    return *m_link;
}

// Checks one text against the column it goes to. On false the refusal is already logged, so the
// caller returns Rejected without a message of its own.
bool frmEmployeeImport::Fits(int row, int col, const QString &text, const char *table, const char *column)
{
    const int unstorable = UnstorableAt(text);
    if (unstorable >= 0) {
        // The character is shown as four hexadecimal digits: a NUL as 0000, half a pair as, for
        // example, d83d.
        Refuse(row, col, Text(QStringLiteral("Unstorable")).arg(uint(text.at(unstorable).unicode()), 4, 16, QLatin1Char('0')));
        return false;
    }
    const int most = ColumnTextLength(QLatin1String(table), QLatin1String(column));
    // A negative length means no limit is known for the column, and the text passes.
    if (most < 0 || CharacterCount(text) <= most)
        return true;
    Refuse(row, col, Text(QStringLiteral("TooLong")).arg(most));
    return false;
}

// Logs the reason and keeps it in m_rowWhy for the progress line of RowEnded. It returns Rejected,
// so a check can refuse and leave in one statement.
frmEmployeeImport::RowEnd frmEmployeeImport::Refuse(int row, int col, const QString &why)
{
    m_log->Rejected(row, col, why);
    m_rowWhy = why;
    return RowEnd::Rejected;
}

void frmEmployeeImport::Progress(int row)
{
    // Row numbers start at 0 with the heading. In a sheet of 201 rows, row 99 gives 100 * 100 /
    // 201 = 49 and the last row, 200, gives 100. The product is taken in 64 bits so that a long
    // sheet cannot overflow it.
    const int percent = qMin(100, int(qint64(row + 1) * 100 / qMax(1, m_sheet.rows)));
    ProPercent->setValue(percent);
}

// Counts the row, moves the bar and, with showTip, adds a line to the tip box. It must be called
// once for each finished row, or the totals of ReportEnd are wrong.
void frmEmployeeImport::RowEnded(int row, RowEnd end, bool showTip)
{
    ++(end == RowEnd::Imported ? m_stored : m_refused);
    Progress(row);
    if (!showTip)
        return;
    // m_progressLabel already ends in an opening bracket, so row 12 for employee 1001 reads
    // "[12,1]", the label, then "[1001]".
    const QString head = QStringLiteral("[%1,1]").arg(row) + m_progressLabel + Cell(row, CurrentKind()->idColumn) + QLatin1Char(']');
    txtTip->appendPlainText(head + QLatin1Char(' ') + (end == RowEnd::Imported ? m_progressFile : Text(QStringLiteral("RowRefused")).arg(m_rowWhy)));
    ClearFullTip();
}

// Writes the totals to the log and shows them, with the plain success text kept for a run without
// refusals. With 8 rows stored and 2 refused the box is a warning that names both counts. m_log
// must still be open.
void frmEmployeeImport::ReportEnd()
{
    const Kind *kind = CurrentKind();
    const QString summary = (m_refused == 0 ? Text(QLatin1String(kind->success)) : Text(QStringLiteral("SomeRefused"))) + QLatin1Char(' ')
                            + Text(QStringLiteral("RowCounts")).arg(m_stored).arg(m_refused);
    m_log->Line(summary);
    // Where the refused rows are told only when there are some.
    const QString logAt = Text(m_refused == 0 ? QStringLiteral("LogAtAll") : QStringLiteral("LogAt"));
    const QString text = summary + QLatin1Char('\n') + logAt.arg(QDir::toNativeSeparators(m_log->Path()));
    if (m_refused == 0)
        SuccessBox(text, this);
    else
        Ui::MsgBox(text, windowTitle(), Ui::Icon::Exclamation, Ui::Buttons::Ok, this);
}

void frmEmployeeImport::ClearFullTip()
{
    // Clears the whole box, the line just added included, once it holds more than 1024 characters,
    // so the box stays short on a long sheet.
    if (txtTip->document()->characterCount() > 1024)
        txtTip->clear();
}

// Reads what the row checks need into memory, so that a row does not query for each check. It runs
// at the start and again after an undone batch, whose entries would otherwise still be in the
// lookups.
void frmEmployeeImport::LoadLookups()
{
    m_cards = CardHolders();
    m_departs.clear();
    m_rootDepart.clear();
    m_tempRights.clear();
    // A card is refused that an employee or a temporary card holds.
    if (m_importType != kShift)
        m_cards.Load();
    else
        m_cards.employees.Load();
    if (m_importType == kTempCard) {
        Recordset rights = ExecuteSql(QStringLiteral("select distinct Id from CardTempPower where Id is not null"), QVariantList(), true);
        // A recordset that is not open is a failed query. Taken for an empty one, it would hide
        // the missing rights, so the import ends instead.
        if (!rights.IsOpen())
            throw RuntimeError(ErrNo::ObjectClosed, QStringLiteral("select Id from CardTempPower"));
        // The card numbers that have rights; TempCardRow logs a note when the card behind such a
        // number changes.
        for (; !rights.Eof(); rights.MoveNext())
            m_tempRights.insert(rights.Value(0).toInt());
        return;
    }
    // A shift import checks employees alone, which are loaded by now.
    if (m_importType != kEmployee)
        return;
    Recordset departs = ExecuteSql(QStringLiteral("select vDepart from Depart"), QVariantList(), true);
    if (!departs.IsOpen())
        throw RuntimeError(ErrNo::ObjectClosed, QStringLiteral("select vDepart from Depart"));
    for (; !departs.Eof(); departs.MoveNext())
        m_departs.insert(departs.Text(0));
    // New departments hang under it, so it stays the same for the whole run.
    Recordset root = ExecuteSql(QStringLiteral("select vDepart from Depart where vUpDepartId='' order by ")
                                    + Dialect::ByCharacters(QStringLiteral("vDepart")),
                                QVariantList(), true);
    if (!root.IsOpen())
        throw RuntimeError(ErrNo::ObjectClosed, QStringLiteral("select vDepart from Depart"));
    // Of several departments without a parent, the first in character order is the root. With
    // none, EmployeeRow refuses a department it does not know.
    m_hasRoot = !root.Eof();
    if (m_hasRoot)
        m_rootDepart = root.Text(0);
}

bool frmEmployeeImport::NeedsOwnRow(int r) const
{
    // Only an employee whose card goes or changes: the controllers are told at once, which no
    // undo of a batch could take back.
    if (m_importType != kEmployee)
        return false;
    // Empty for an unknown employee as for one without a card: a first card needs no word to the
    // controllers and may go in a batch.
    const QString oldHex = m_cards.employees.HexOf(Cell(r, 0));
    if (oldHex.isEmpty())
        return false;
    const QString entry = Cell(r, 2);
    if (entry.isEmpty())
        return true;
    CardFault fault = CardFault::None;
    const CardForms card = IsDecimalDigits(entry) ? CardFormsFromEntry(entry, &fault) : CardForms();
    // A faulty entry, or the card already held, needs no row of its own: EmployeeRow refuses it
    // before anything reaches a controller.
    return fault == CardFault::None && !card.hex.isEmpty() && card.hex != oldHex;
}

frmEmployeeImport::RowEnd frmEmployeeImport::DoRow(int r)
{
    // Anything that is neither employee nor shift counts as a temporary card; cmdStartImport_Click
    // has let no fourth type through.
    return m_importType == kEmployee ? EmployeeRow(r) : m_importType == kShift ? ShiftRow(r) : TempCardRow(r);
}

// Runs one row between BeginRow and EndRow. An exception undoes the row and goes on to the caller;
// a refused row is ended normally, so a department it added stays.
frmEmployeeImport::RowEnd frmEmployeeImport::OneRow(int r)
{
    if (!m_writer)
        m_writer = std::make_unique<BulkWriter>();
    if (!m_writer->BeginRow())
        throw RuntimeError(ErrNo::UpdateFailed, m_writer->Error());
    RowEnd end = RowEnd::Rejected;
    try {
        end = DoRow(r);
    } catch (...) {
        // EmployeeRow may have committed within the row, and a failed commit leaves no writer to
        // undo with.
        if (m_writer)
            m_writer->UndoRow();
        throw;
    }
    // After a card change this is not the writer from above but the one EmployeeRow made, with its
    // row already begun.
    if (m_writer && !m_writer->EndRow())
        throw RuntimeError(ErrNo::UpdateFailed, m_writer->Error());
    ++m_rowsInChunk;
    return end;
}

// Runs rows from *next and moves *next past the last one finished. False means the user stopped
// the run; the finished rows still wait for the caller's commit.
bool frmEmployeeImport::RunBatch(int *next)
{
    // Rows up to the chunk's end go under one savepoint, their writes gathered and their log lines
    // held. Should anything fail, the batch is undone and its rows run again one at a time, so
    // that each row ends exactly as it would alone.
    const int first = *next;
    // The end is cut to what the chunk still takes, and to the sheet. Were kBatchRows 100 and
    // ChunkRows 1000, a batch starting at row 971 with 970 rows in the chunk would stop before row
    // 1001. At least one row is taken.
    const int last = qMin(m_sheet.rows, first + qMin(kBatchRows, qMax(1, ChunkRows - m_rowsInChunk)));
    if (!m_writer)
        m_writer = std::make_unique<BulkWriter>();
    if (!m_writer->BeginRow())
        throw RuntimeError(ErrNo::UpdateFailed, m_writer->Error());
    // The counts as they stood before the batch, to go back to when it is undone.
    const int chunkRows = m_rowsInChunk, stored = m_stored, refused = m_refused;
    m_log->Hold();
    // Makes EmployeeRow throw instead of touching a controller, should a card change reach it
    // within a batch.
    m_inBatch = true;
    // Declared outside the try block because the handler needs the row that failed.
    int r = first, failedAt = -1;
    bool stopped = false, failed = false;
    try {
        for (; r < last; ++r) {
            // For the first row the caller has just yielded, looked at m_running and asked
            // NeedsOwnRow. Skipping that here also makes sure that each call gets at least one row
            // done.
            if (r > first) {
                Yield();
                if (!m_running) {
                    stopped = true;
                    break;
                }
                // Asked right before the row, not for the batch in advance, because earlier rows
                // count: if row 5 gives an employee a first card and row 9 another one, row 9
                // needs its own turn just because row 5 ran.
                if (NeedsOwnRow(r))
                    break;
            }
            m_rowWhy.clear();
            RowEnded(r, DoRow(r));
            ++m_rowsInChunk;
        }
        // Reached after a break too, so the rows before a stop are kept. A failure here comes from
        // the batch as a whole, and failedAt stays -1.
        failed = !m_writer->EndRow();
    } catch (...) {
        failed = true;
        failedAt = r;
        if (m_writer)
            m_writer->UndoRow();
    }
    m_inBatch = false;
    if (!failed) {
        // The held log lines become final now that the writes behind them hold.
        m_log->Keep();
        *next = r;
        return !stopped;
    }
    // The rows run again below and write their log lines anew; keeping these would list them
    // twice.
    m_log->Drop();
    // A writer that is gone or no longer in order cannot carry the second run, so the import ends.
    if (!m_writer || !m_writer->Ok())
        throw RuntimeError(ErrNo::UpdateFailed, m_writer ? m_writer->Error() : QString());
    m_rowsInChunk = chunkRows;
    m_stored = stored;
    m_refused = refused;
    LoadLookups(); // back to what the rows before the batch left
    // With a batch from 201 that threw at row 207, rows 201 to 207 run again and the next batch
    // starts at 208. When the end of a batch of rows 201 to 300 failed, r is 301 and all hundred
    // run again. If a row throws once more, the import ends there with the rows before it kept.
    const int lastRun = failedAt >= 0 ? failedAt : r - 1;
    // The batch showed these rows' progress lines already: they end here as they did there.
    for (int q = first; q <= lastRun; ++q)
        RowEnded(q, OneRow(q), false);
    *next = lastRun + 1;
    // A stop seen in the batch takes effect after its rows have been run again.
    return !stopped;
}

// Checks that a run can start, then takes the sheet row by row until its end, a stop or an error.
// Each way out must clear m_running and drop m_log.
void frmEmployeeImport::cmdStartImport_Click()
{
    const Kind *kind = CurrentKind();
    if (!kind)
        return;
    if (m_reading)
        return;
    // The toolbar stays alive during a run, so a second click arrives here from within Yield.
    if (m_running) {
        ErrorBox(Text(QStringLiteral("StopFirst")), Ui::Icon::Exclamation, Ui::Buttons::Ok, this);
        return;
    }
    if (txtConsumeFilePath->text().isEmpty()) {
        ErrorBox(Text(QLatin1String(kind->noFile)), Ui::Icon::Exclamation, Ui::Buttons::Ok, this);
        return;
    }
    // No row is imported without a log, since that is where refusals are listed.
    m_log = std::make_unique<ImportLog>();
    if (!m_log->Open()) {
        ErrorBox(Text(QStringLiteral("LogErr")) + QLatin1Char('\n') + m_log->Path(), Ui::Icon::Exclamation, Ui::Buttons::Ok, this);
        m_log.reset();
        return;
    }
    m_running = true;
    ProPercent->setValue(0);
    m_log->Line(Text(QLatin1String(kind->start)));
    // A log that opened may still fail to take a line; this is found out before the first row is
    // touched.
    if (!m_log->Ok()) {
        m_running = false;
        m_log.reset();
        ErrorBox(Text(QStringLiteral("LogErr")), Ui::Icon::Exclamation, Ui::Buttons::Ok, this);
        return;
    }
    if (m_sheet.cols < kind->leastCols) {
        ErrorBox(Text(QLatin1String(kind->fewCols)), Ui::Icon::Exclamation, Ui::Buttons::Ok, this);
        m_running = false;
        m_log.reset();
        return;
    }
    m_progressLabel = Text(QLatin1String(kind->progressLabel)) + QLatin1String(kind->separator);
    m_progressFile = Text(QLatin1String(kind->progressFile));
    m_lastYield = MonotonicMs();
    m_stored = m_refused = 0;
    try {
        LoadLookups();
        // Row 0 holds the headings.
        int r = 1;
        while (r < m_sheet.rows) {
            Yield();
            // On a stop the finished rows are committed and no summary is shown.
            if (!m_running) {
                CommitChunk();
                m_log.reset();
                return;
            }
            if (NeedsOwnRow(r)) {
                m_rowWhy.clear();
                RowEnded(r, OneRow(r));
                ++r;
            } else if (!RunBatch(&r)) {
                CommitChunk();
                m_log.reset();
                return;
            }
            // RunBatch does not go past the chunk's end, and a row of its own adds one, so the
            // count meets ChunkRows exactly.
            if (m_rowsInChunk >= ChunkRows)
                CommitChunk();
        }
        CommitChunk();
    } catch (const RuntimeError &e) {
        // The rows before stay; the row in hand was undone.
        try {
            // Stores the rows already finished. A second failure is dropped, so that the first
            // error, the one that ended the run, is shown.
            CommitChunk();
        } catch (const RuntimeError &) {
        }
        m_running = false;
        m_log.reset();
        ShowErrorMessage(objectName(), QStringLiteral("cmdStartImport_Click"), e);
        return;
    }
    // m_running is still set while the box waits, so no new run can start behind it, and the log
    // is dropped after ReportEnd has used it.
    ReportEnd();
    m_log.reset();
    m_running = false;
}

// ---- employees ----

frmEmployeeImport::RowEnd frmEmployeeImport::EmployeeRow(int r)
{
    // Checks the columns from left to right and refuses the row at the first fault. The employee
    // is written after the last check; until then only a new department may have been stored.
    const auto reject = [this, r](int col, const QString &text) { return Refuse(r, col, text); };
    const QString empId = Cell(r, 0);
    if (empId.isEmpty())
        return reject(0, Text(QStringLiteral("EmpIdNull")));
    if (!Fits(r, 0, empId, "Employee", "vEmp_id"))
        return RowEnd::Rejected;
    const QString name = Cell(r, 1);
    if (!Fits(r, 1, name, "Employee", "vEmp_name"))
        return RowEnd::Rejected;
    // The card: digits of at most 32 bits, in the forms the editors give it; no card when empty.
    CardForms card;
    const QString entry = Cell(r, 2);
    if (!entry.isEmpty()) {
        CardFault fault = CardFault::None;
        // Anything but digits is no card and does not get as far as the conversion.
        if (IsDecimalDigits(entry))
            card = CardFormsFromEntry(entry, &fault);
        else
            fault = CardFault::NotCard;
        if (fault == CardFault::NotCard)
            return reject(2, Text(QStringLiteral("CardNoErr")));
        if (fault != CardFault::None)
            return reject(2, CardFaultText(fault));
        // Held by anyone, the employee of this row included.
        const CardHolderKind holder = m_cards.TakenBy(card.display, card.hex);
        // Two texts, so the user can tell a card held by an employee from one held by a temporary
        // card.
        if (holder != CardHolderKind::None)
            return reject(2, Text(holder == CardHolderKind::Employee ? QStringLiteral("CardNoExist") : QStringLiteral("ErrTip11")));
    }
    const QString depart = Cell(r, 3);
    if (depart.isEmpty())
        return reject(3, Text(QStringLiteral("DepartNull")));
    if (!Fits(r, 3, depart, "Depart", "vDepart"))
        return RowEnd::Rejected;
    if (!m_departs.contains(depart)) {
        if (!m_hasRoot)
            return reject(3, Text(QStringLiteral("DepartNotExist")));
        // The new department stays even when a later column rejects the row.
        Run(QStringLiteral("insert into Depart(vDepart,vUpDepartId) values(?,?)"), {depart, m_rootDepart});
        // Later rows naming the same department must find it here, or they would insert it again.
        m_departs.insert(depart);
    }
    QString password = Cell(r, 4);
    if (password.isEmpty())
        return reject(4, Text(QStringLiteral("DoorPwdNull")));
    if (!IsDecimalDigits(password))
        return reject(4, Text(QStringLiteral("DoorPwdDigits")));
    if (password.size() > 6)
        return reject(4, Text(QStringLiteral("DoorPwdErr")));
    // The password is stored with six digits: "123" becomes "000123".
    password = password.rightJustified(6, QLatin1Char('0'));
    const QString validity = Cell(r, 5);
    if (validity.isEmpty())
        return reject(5, Text(QStringLiteral("DateNull")));
    const QDateTime now = WorkstationNow();
    Validity parts;
    bool endWrong = false;
    if (!ReadValidity(validity, &parts, &endWrong))
        return reject(5, Text(endWrong ? QStringLiteral("ErrTip13") : QStringLiteral("ErrTip12")));
    // A begin left out is 1 January 2000, so ",2026-12-31" runs from then to the end of 2026.
    const QDate begin = parts.beginOut ? QDate(2000, 1, 1) : parts.begin;
    // An end left out is twenty years from today, as a new employee's card is.
    const QDate end = parts.endOut ? now.date().addYears(20) : parts.end;
    if (end < begin)
        return reject(5, Text(QStringLiteral("EndBeforeBegin")));
    // The columns checked for length alone. Columns 8, 16 and 17 are dates and 19 is the
    // attendance flag, all read below.
    const struct {
        int col;
        const char *column;
    } plain[] = {{6, "vEmpSex"}, {7, "vEmpPosition"}, {9, "vEmpEduBackground"}, {10, "vEmpPoliticalBackground"},
                 {11, "vEmpNation"}, {12, "vEmpProvinceName"}, {13, "vEmpIdentifyCode"}, {14, "vEmpPhoneNO"},
                 {15, "vEmpAddress"}, {18, "EmpMemo"}};
    QHash<int, QString> text;
    for (const auto &p : plain) {
        const QString t = Cell(r, p.col);
        if (!Fits(r, p.col, t, "Employee", p.column))
            return RowEnd::Rejected;
        text.insert(p.col, t);
    }
    // These three dates do not refuse the row. One that cannot be read becomes today's moment for
    // the birthday and the start of work, and twenty years from now for the end of work.
    const QDate birth = DateOf(Cell(r, 8));
    const QDate workIn = DateOf(Cell(r, 16));
    const QDate workOut = DateOf(Cell(r, 17));
    // A boolean cell of an .xls reads as 0 or 1, of an .xlsx as FALSE or TRUE.
    const QString flag = Cell(r, 19).toUpper();
    // Attendance is on unless the cell says otherwise: an empty cell or any other text counts as
    // 1.
    const int attend = flag == QLatin1String("FALSE") || flag == QLatin1String("0") ? 0 : 1;

    // Both are asked before the writes below, since Set replaces the old card in the lookup.
    const bool exists = m_cards.employees.HasEmployee(empId);
    const QString oldHex = m_cards.employees.HexOf(empId);

    // `columns` and `values` go together by position, here and where the card columns or the id
    // are added. A change to one needs the same change to the other.
    QStringList columns{QStringLiteral("vEmp_name"), QStringLiteral("vDepart"), QStringLiteral("vDoorPassword"),
                        QStringLiteral("dBeginDate"), QStringLiteral("dEndDate"), QStringLiteral("vEmpSex"), QStringLiteral("vEmpPosition"),
                        QStringLiteral("dEmpBirthday"), QStringLiteral("vEmpEduBackground"), QStringLiteral("vEmpPoliticalBackground"),
                        QStringLiteral("vEmpNation"), QStringLiteral("vEmpProvinceName"), QStringLiteral("vEmpIdentifyCode"),
                        QStringLiteral("vEmpPhoneNO"), QStringLiteral("vEmpAddress"), QStringLiteral("dEmpWorkIn"),
                        QStringLiteral("dEmpWorkOut"), QStringLiteral("EmpMemo"), QStringLiteral("bWorkAttend")};
    QVariantList values{name, depart, password, begin, end, text[6], text[7],
                        birth.isValid() ? QVariant(birth) : QVariant(now), text[9], text[10], text[11], text[12], text[13],
                        text[14], text[15], workIn.isValid() ? QVariant(workIn) : QVariant(now),
                        workOut.isValid() ? QVariant(workOut) : QVariant(now.addYears(20)), text[18], attend};
    // Text from a missing column is null; it is replaced so that an empty text is bound, not a
    // null one.
    for (QVariant &v : values)
        if (v.typeId() == QMetaType::QString && v.toString().isNull())
            v = QStringLiteral("");
    // A card moving from one card to another goes through the one card change, with the rights.
    const bool cardMoves = exists && !oldHex.isEmpty() && !card.hex.isEmpty() && card.hex != oldHex;
    // When the card moves, the row keeps its old card for now, and ChangeEmployeeCard does the
    // replacing.
    if (!cardMoves) {
        columns << QStringLiteral("vCardNo") << QStringLiteral("vCardNoD") << QStringLiteral("vCardNoH");
        values << QVariant(card.display.isNull() ? QStringLiteral("") : card.display)
               << QVariant(card.decimal.isNull() ? QStringLiteral("") : card.decimal)
               << QVariant(card.hex.isNull() ? QStringLiteral("") : card.hex);
    }
    if (m_inBatch && (cardMoves || (!oldHex.isEmpty() && card.hex.isEmpty())))
        throw RuntimeError(ErrNo::UpdateFailed, QStringLiteral("card change in a batch")); // runs again on its own
    if (exists) {
        if (!oldHex.isEmpty() && card.hex.isEmpty()) {
            // The card goes: its rights leave the controllers as when the employee is deleted.
            QStringList failed;
            // The sender deals with the controllers, and the statements it returns are run within
            // this row, together with the update that empties the card.
            for (const SqlStatement &s : RemoveCardRights(Sender(), oldHex, &failed))
                Run(s.sql, s.params);
            // Logged without Refuse, so the row goes on and still counts as imported.
            if (!failed.isEmpty())
                m_log->Rejected(r, 2, Text(QStringLiteral("PowerNotDeleted")) + QLatin1Char('[') + failed.join(QLatin1Char(',')) + QLatin1Char(']'));
        }
        QStringList sets;
        for (const QString &c : columns)
            sets << c + QStringLiteral("=?");
        // The id comes last, for the mark in the where clause.
        Run(QStringLiteral("update Employee set ") + sets.join(QLatin1Char(',')) + QStringLiteral(" where vEmp_id=?"), values + QVariantList{empId});
    } else {
        columns.prepend(QStringLiteral("vEmp_id"));
        values.prepend(empId);
        const QStringList marks(columns.size(), QStringLiteral("?"));
        Insert(QStringLiteral("insert into Employee(") + columns.join(QLatin1Char(',')) + QStringLiteral(") values(") + marks.join(QLatin1Char(','))
                   + QLatin1Char(')'),
               values);
    }
    // From here on a later row with the same card is refused, and one with the same id becomes an
    // update.
    if (!cardMoves)
        m_cards.employees.Set(empId, card.display, card.hex);
    RowEnd rowEnd = RowEnd::Imported;
    if (cardMoves) {
        // The rows so far are stored first: the card change runs its own transaction.
        m_writer->EndRow();
        CommitChunk();
        // Unattended: the change's warning goes to the row's log line, never to a box that waits.
        const CardChangeResult change = ChangeEmployeeCard(Sender(), empId, card, this, {}, CardChangeWarning::ResultOnly);
        const QString warning = change.warning.simplified();
        // A change that did not go through makes the row count as refused; one that did, but with
        // a warning, stays imported and has the warning in the log.
        if (change.refused || !change.stored)
            rowEnd = Refuse(r, 2, warning);
        else if (!warning.isEmpty())
            m_log->Rejected(r, 2, warning);
        // The card is read back from the table, so the lookup holds what is really stored,
        // whichever way the change ended.
        Recordset now = ExecuteSql(QStringLiteral("select vCardNo,vCardNoH from Employee where vEmp_id=?"), {empId}, true);
        if (!now.IsOpen())
            throw RuntimeError(ErrNo::ObjectClosed, QStringLiteral("select vEmp_id from Employee"));
        if (!now.Eof())
            m_cards.employees.Set(empId, now.Text(0).trimmed(), now.Text(1).trimmed());
        // CommitChunk dropped the writer, and OneRow will end a row on it after this returns, so a
        // new one must stand ready with its row begun.
        m_writer = std::make_unique<BulkWriter>();
        m_writer->BeginRow();
    }
    return rowEnd;
}

// ---- shift schedules ----

frmEmployeeImport::RowEnd frmEmployeeImport::ShiftRow(int r)
{
    // Column 1 names the employee, column 3 the month, and the headings of the later columns the
    // days. An unknown employee refuses the whole row.
    const QString empId = Cell(r, 1);
    if (!m_cards.employees.HasEmployee(empId)) {
        return Refuse(r, 1, QLatin1Char('[') + empId + QLatin1Char(']') + Text(QStringLiteral("ErrTip5")));
    }
    const QString month = r < m_sheet.rows && m_sheet.cols > 3 ? m_sheet.At(r, 3) : QString();
    // The last column is not read: with 35 columns j runs from 3 to 33. The month's own column is
    // passed too and drops out when its heading makes no date.
    for (int j = 3; j <= m_sheet.cols - 2; ++j) {
        const QString day = Cell(r, j);
        if (day.isEmpty())
            continue;
        // The month "2026-02" and the heading "05" make "2026-02-05". A heading such as "30" makes
        // no date in that month, and its cell is skipped without refusing the row.
        const QDate date = TextToDate(month + QLatin1Char('-') + Cell(0, j));
        if (!date.isValid())
            continue;
        const qint64 shift = RoundHalfEven(Val(day));
        // Shift numbers must fit 16 signed bits. A larger one is not a refused row: it ends the
        // import, after the batch's earlier rows have been run again and kept.
        if (shift < -32768 || shift > 32767)
            throw RuntimeError(ErrNo::Overflow, QStringLiteral("[%1,%2] ").arg(r).arg(j) + day);
        // Gathered with the batch's other days into statements of many rows.
        Insert(QStringLiteral("insert into MoreShiftSchcme(vEmp_ID,EmpShiftDate,MoreShiftID) values(?,?,?) "
                              "on conflict (vEmp_ID,EmpShiftDate) do update set MoreShiftID=excluded.MoreShiftID"),
               {empId, date, int(shift)});
    }
    // A row without a single usable day also counts as imported.
    return RowEnd::Imported;
}

// ---- temporary cards ----

frmEmployeeImport::RowEnd frmEmployeeImport::TempCardRow(int r)
{
    // Checks each column in turn and writes at the end, so a refused row leaves nothing in the
    // database. Column 0 is not read.
    const auto reject = [this, r](int col, const QString &why) { return Refuse(r, col, why); };
    const QString idText = Cell(r, 1);
    if (idText.isEmpty())
        return reject(1, Text(QStringLiteral("ErrTip7")));
    // A whole number from 0 to 99: "12.5" names no card.
    if (!IsDecimalDigits(idText) || idText.size() > 3 || idText.toInt() > 99)
        return reject(1, Text(QStringLiteral("ErrTip8")));
    // At most three digits get here, so the conversion cannot overflow; "7" and "007" both name
    // card 7.
    const int id = idText.toInt();
    const QString visitor = Cell(r, 2), name = Cell(r, 3);
    if (!Fits(r, 2, visitor, "CardTempManage", "vEmpId") || !Fits(r, 3, name, "CardTempManage", "vEmpName"))
        return RowEnd::Rejected;
    const QString entry = Cell(r, 4);
    // Unlike an employee, a temporary card cannot do without a card number.
    if (entry.isEmpty())
        return reject(4, Text(QStringLiteral("ErrTip9")));
    CardFault fault = CardFault::None;
    CardForms card;
    if (IsDecimalDigits(entry))
        card = CardFormsFromEntry(entry, &fault);
    else
        fault = CardFault::NotCard;
    if (fault == CardFault::NotCard)
        return reject(4, Text(QStringLiteral("ErrTip10")));
    if (fault != CardFault::None)
        return reject(4, CardFaultText(fault));
    // Held by anyone, the temporary card of this row included.
    const CardHolderKind holder = m_cards.TakenBy(card.display, card.hex);
    if (holder != CardHolderKind::None)
        return reject(4, Text(holder == CardHolderKind::Employee ? QStringLiteral("CardNoExist") : QStringLiteral("ErrTip11")));
    const QString depart = Cell(r, 5), visited = Cell(r, 6);
    if (!Fits(r, 5, depart, "CardTempManage", "VisitDepart") || !Fits(r, 6, visited, "CardTempManage", "VisitEmployee"))
        return RowEnd::Rejected;
    // The validity is stored as the date-time the check read, never as raw text.
    // A date alone begins at the start of that day and ends at its end.
    // A time the local clock skips that day (a change to summer time) is refused as such, not as no date.
    const QDateTime from = TextToDateTime(Cell(r, 7));
    if (!from.isValid())
        return reject(7, Text(IsSkippedLocalTime(Cell(r, 7)) ? QStringLiteral("TimeSkipped") : QStringLiteral("ErrTip12")));
    const QDateTime to = TextToPeriodEnd(Cell(r, 8));
    if (!to.isValid())
        return reject(8, Text(IsSkippedLocalTime(Cell(r, 8)) ? QStringLiteral("TimeSkipped") : QStringLiteral("ErrTip13")));
    // The same day in both columns passes, as it runs from the start of that day to its end.
    if (to < from)
        return reject(8, Text(QStringLiteral("EndBeforeBegin")));
    const struct {
        int col;
        const char *column;
    } plain[] = {{9, "EmpCompany"}, {10, "EmpSex"}, {12, "vEmpIdentyCode"}, {13, "vEmpAddree"}, {14, "VisitCause"}, {15, "VisitMemo"}};
    QHash<int, QString> text;
    for (const auto &p : plain) {
        const QString t = Cell(r, p.col);
        if (!Fits(r, p.col, t, "CardTempManage", p.column))
            return RowEnd::Rejected;
        text.insert(p.col, t);
    }
    const QDate birth = DateOf(Cell(r, 11));
    // The card lookup knows the slot by its text, m_tempRights by its number.
    const QString key = QString::number(id);
    const QStringList columns{QStringLiteral("vEmpId"), QStringLiteral("vEmpName"), QStringLiteral("vCardNo"), QStringLiteral("vCardNoD"),
                              QStringLiteral("vCardNoH"), QStringLiteral("dBeginDate"), QStringLiteral("dEndDate"),
                              QStringLiteral("EmpCompany"), QStringLiteral("VisitEmployee"), QStringLiteral("VisitDepart"),
                              QStringLiteral("EmpSex"), QStringLiteral("dBirthday"), QStringLiteral("vEmpIdentyCode"),
                              QStringLiteral("vEmpAddree"), QStringLiteral("VisitCause"), QStringLiteral("VisitMemo"),
                              QStringLiteral("VisitInfo")};
    // In the order of `columns`. A birthday that cannot be read becomes today, and VisitInfo has
    // no column in the sheet and is stored empty.
    QVariantList values{visitor, name, card.display, card.decimal, card.hex,
                        from, to,
                        text[9], visited, depart, text[10], birth.isValid() ? birth : WorkstationToday(), text[12], text[13],
                        text[14], text[15], QString()};
    for (QVariant &v : values)
        if (v.typeId() == QMetaType::QString && v.toString().isNull())
            v = QStringLiteral("");
    // A number in use is overwritten with the new visitor; a free one is inserted.
    if (m_cards.tempCards.Has(key)) {
        const QString oldHex = m_cards.tempCards.HexOf(key);
        // The rights rows stay with the card number: the controllers keep the old card until the
        // temporary-card rights are uploaded again.
        if (!oldHex.isEmpty() && oldHex != card.hex && m_tempRights.contains(id))
            m_log->Rejected(r, 4, Text(QStringLiteral("PowerStay")));
        QStringList sets;
        for (const QString &c : columns)
            sets << c + QStringLiteral("=?");
        Run(QStringLiteral("update CardTempManage set ") + sets.join(QLatin1Char(',')) + QStringLiteral(" where Id=?"), values + QVariantList{id});
    } else {
        // One mark more than the columns, for the Id put in front.
        const QStringList marks(columns.size() + 1, QStringLiteral("?"));
        Insert(QStringLiteral("insert into CardTempManage(Id,") + columns.join(QLatin1Char(',')) + QStringLiteral(") values(")
                   + marks.join(QLatin1Char(',')) + QLatin1Char(')'),
               QVariantList{id} + values);
    }
    // Lets the following rows see this card: the same card again is refused, and the same number
    // again becomes an update.
    m_cards.tempCards.Set(key, card.display, card.hex);
    return RowEnd::Imported;
}

// The workbook import: the operator picks an .xls or .xlsx workbook and a worksheet, whose used
// range the grid shows; Start walks the rows below the heading row, checks each and writes it,
// or logs why not in the day's log. One window serves three kinds, set by the caller in
// ImportType: employees ("Employee"), shift schedules ("ShiftScheme") and temporary cards
// ("frmCardTempManage").
#pragma once

#include "core/CardTables.h"
#include "platform/SheetReader.h"

#include <QDialog>
#include <QSet>
#include <QString>
#include <memory>

class BulkWriter;
class CoolGrid;
class ImportLog;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QToolBar;
class RightSender;
class ControllerExchange;
class SplitPanel;

class frmEmployeeImport : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString ImportType READ importType WRITE setImportType)
    Q_PROPERTY(bool ImportRunning READ importRunning)
    Q_PROPERTY(bool Reading READ reading)
public:
    explicit frmEmployeeImport(QWidget *parent = nullptr);
    ~frmEmployeeImport() override;

    QString importType() const { return m_importType; }
    void setImportType(const QString &type);
    bool importRunning() const { return m_running; }
    // A workbook is being read (the window answers meanwhile but starts nothing).
    bool reading() const { return m_reading; }

    Q_INVOKABLE void cmdOpenFile_Click();
    // Opens the workbook at `path` as the file dialog's choice would.
    Q_INVOKABLE void OpenWorkbook(const QString &path);
    Q_INVOKABLE void FillCoolGrid();
    Q_INVOKABLE void cmdStartImport_Click();
    Q_INVOKABLE void cmdStopImport_Click();
    // Widths of `grid`'s columns from their widest text (measured with `form`'s font) + extra.
    static void AdjustColWidth(QWidget *form, CoolGrid *grid, int flag, int extra);

    // The sheet as read (the grid shows it): cell (row, col) of the used range.
    const SheetRange &Sheet() const { return m_sheet; }
    // Rows handed over per chunk before a commit (tests make it small).
    int ChunkRows = 1000;
    // The exchange the card rows' rights go through.
    ControllerExchange &Exchange();

    QGroupBox *Frame1;
    QLabel *Label1, *Label2;
    QLineEdit *txtConsumeFilePath;
    QComboBox *cmbWorkSheet;
    CoolGrid *CoolGrid_;
    QPlainTextEdit *txtTip;
    QProgressBar *ProPercent;
    QToolBar *ToolBarFrm;
    SplitPanel *SplitPanel1, *SplitPanel2;

    void done(int result) override;

private:
    struct Kind;
    enum class RowEnd { Imported, Rejected };
    const Kind *CurrentKind() const;
    QString Text(const QString &key) const;
    void LoadCaption();
    // Reads sheet `index` of the workbook at `path`; false when it did not (a bad workbook is told),
    // when the read stopped because this window closed, or when this window is gone.
    bool ReadBook(SheetReader &reader, const QString &path, int index, SheetRange *sheet);
    bool ShowSheet(SheetReader &reader, int index);
    void RefuseBook(SheetReader::Fault fault);
    void Yield();
    void Progress(int row);
    // A row has ended: counted, and its progress line says read, or refused and why.
    void RowEnded(int row, RowEnd end, bool showTip = true);
    // Refuses the row: why goes to the log line for (row, col) and to the row's progress line.
    RowEnd Refuse(int row, int col, const QString &why);
    void ClearFullTip();
    // What rows are checked against, read at Start and kept up to date by the run's own rows.
    void LoadLookups();
    bool NeedsOwnRow(int row) const;
    RowEnd DoRow(int row);
    // One row under its own savepoint, its log lines written at once.
    RowEnd OneRow(int row);
    // The end of a whole run: stored and refused rows and where the log is, in a box and the log.
    void ReportEnd();
    // Rows from *next on, up to a batch; false when the operator stopped the run.
    bool RunBatch(int *next);
    bool CommitChunk();
    QString Cell(int row, int col) const;
    // A text longer than its column, or holding a character no text column stores: logged for
    // (row, col); true when it fits.
    bool Fits(int row, int col, const QString &text, const char *table, const char *column);

    RowEnd EmployeeRow(int row);
    RowEnd ShiftRow(int row);
    RowEnd TempCardRow(int row);
    bool Run(const QString &sql, const QVariantList &values);
    void Insert(const QString &sql, const QVariantList &values);
    RightSender &Sender();

    QString m_importType;
    bool m_running = false;
    bool m_reading = false;
    bool m_closed = false; // closed since the read in hand began
    QString m_bookPath;
    SheetRange m_sheet;
    std::unique_ptr<BulkWriter> m_writer;
    std::unique_ptr<ImportLog> m_log;
    std::unique_ptr<ControllerExchange> m_link;
    std::unique_ptr<RightSender> m_sender;
    qint64 m_lastYield = 0;
    int m_rowsInChunk = 0;
    static constexpr int kBatchRows = 500;
    bool m_inBatch = false;
    QString m_progressLabel, m_progressFile;
    int m_stored = 0, m_refused = 0; // rows of the run so far
    QString m_rowWhy;                // why the row in hand was refused
    CardHolders m_cards; // employees and temporary cards, with their cards
    QSet<QString> m_departs;
    QString m_rootDepart;
    bool m_hasRoot = false;
    QSet<int> m_tempRights; // temporary cards with rights rows
};

// The one export window: the caller sets CallerName to its key and shows the window modally; the
// window writes the caller's grid, exactly as it stands, into an .xlsx workbook (header in row 1,
// data from row 2; a column of plain numbers as number cells, every other cell text), with
// progress and Stop. It tests no right: the caller has tested its own export right.
#pragma once

#include <QDialog>
#include <QString>

class CoolGrid;
class QLabel;
class QProgressBar;
class QPushButton;

class frmExportExcel : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString CallerName MEMBER CallerName)
public:
    explicit frmExportExcel(QWidget *parent = nullptr);

    QString CallerName;

    // Writes the grid (column 0 left out) into a new workbook at `path`; the file appears only
    // when the workbook is complete. False when stopped or when writing failed (reported).
    bool GridToExcel(CoolGrid *grid, const QString &path);

    void cmdStartExport_Click();
    void cmdStop_Click();
    bool IsRunning() const { return m_running; }
    // Data rows a sheet takes below its header before the list goes on in a further sheet with
    // the same header (a sheet's last row by default; tests make it smaller).
    void SetRowsPerSheet(int rows) { m_rowsPerSheet = qMax(1, rows); }

    // The caller's grid for a key of the caller table; nullptr for an unknown key or a window
    // that is not open.
    static CoolGrid *CallerGrid(const QString &key);

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void LoadCaption();
    bool RefuseCloseWhileRunning();

    QLabel *Label1, *lblCount, *Label2, *lblIndex;
    QProgressBar *ProcBar;
    QPushButton *cmdStartExport, *cmdStop, *cmdClose;
    bool m_running = false;
    int m_rowsPerSheet;
};

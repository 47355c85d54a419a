// Imports a record text file into the record tables, then frees the door-record tables of an
// upgraded database from duplicate rows.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class frmDataInRecord final : public QDialog {
    Q_OBJECT
public:
    explicit frmDataInRecord(QWidget *parent = nullptr);

    void Command1_Click();
    void cmdDataIn_Click();
    void cmdClose_Click();
    // Lines per stored batch (tests shorten it); 0, the import's own.
    void SetBatchLines(int lines) { m_batchLines = lines; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void LoadCaption();
    void Rebuild();

    QLineEdit *txtRecordPath;
    QPushButton *Command1, *cmdDataIn, *cmdClose;
    QLabel *Label23, *lbProcedureMsg, *lbTotalRecord, *lbCurrentTotal, *TotalRecordMsg, *correctRecordMsg,
        *lbFreshRecord, *lbStoredRecord, *lbSetAside;
    bool m_running = false;
    bool m_stop = false;
    int m_batchLines = 0;
};

// The temporary-card list: the visitor cards, filtered by visited department or by a number,
// name or card prefix; add and change through the editor, delete ticked cards, print, export,
// import from a workbook, and give the listed visitors cards swiped at a controller's reader,
// row by row downward.
#pragma once

#include "controllers/HandedController.h"
#include "shell/ListWindow.h"

#include <QString>
#include <QVariantList>
#include <memory>

class ACRptEngine;
class CardReading;
struct CardForms;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class frmCardTempManage : public ListWindow, public HandedController {
    Q_OBJECT
    HANDED_CONTROLLER_PROPERTIES
public:
    explicit frmCardTempManage(QWidget *parent = nullptr);
    ~frmCardTempManage() override;

    Q_INVOKABLE void cmdFind_Click();
    Q_INVOKABLE void cmdNew_Click();
    Q_INVOKABLE void LoadData() override;
    Q_INVOKABLE void cmdUpdate_Click();
    Q_INVOKABLE void cmdDelete_Click();
    Q_INVOKABLE void cmdRead_Click();
    Q_INVOKABLE void cmdStop_Click();
    Q_INVOKABLE void cmdPrint_Click();
    Q_INVOKABLE void cmdFrom_Click();
    Q_INVOKABLE void cmdExcel_Click();
    Q_INVOKABLE void CmdBrowse_Click();

    // Writes a card read at the controller into the temporary card of the grid's current row.
    void WriteCardToRow(const QString &card, const QString &decimal, const QString &hex);
    CardReading &Reading() { return *m_reading; }
    QString PrintSql() const { return m_printSql; }

    QGroupBox *Frame1;
    QComboBox *cmbDepart;
    QLineEdit *txtEmpId;
    QPushButton *CmdBrowse, *cmdMessage;
    ACRptEngine *ACRptEngine1;

protected:
    void FormatGrid() override;
    void GridDoubleClicked(int row) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void LoadDepartments();
    bool TestRight(int position);
    bool HasRows() const;
    void HandCard(const CardForms &card, const QString &shown);
    void FinishReading();
    // The controllers keep the rights of these card slots until the temporary-card rights go up again.
    void TellRightsStay(const QStringList &ids);

    QLabel *Label3, *Label4;
    QString m_printSql;
    QVariantList m_listParams;
    QString m_listSqlOfParams;
    bool m_closeWhenDone = false;
    std::unique_ptr<CardReading> m_reading;
};

// The employee list: search by number, name or card prefix or by department, add and change
// through the employee editor, delete ticked employees, print, export, and hand out cards by
// reading them at the desk reader or at a controller in card-reading mode.
#pragma once

#include "controllers/HandedController.h"
#include "shell/ListWindow.h"

#include <QPointer>
#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>

class ACRptEngine;
class CardReading;
struct CardForms;
class CPIC;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class frmEmployee : public ListWindow, public HandedController {
    Q_OBJECT
    Q_PROPERTY(bool ViewWorkOut MEMBER ViewWorkOut)
    HANDED_CONTROLLER_PROPERTIES
    Q_PROPERTY(int ReadingFlag READ ReadingFlag)
public:
    explicit frmEmployee(QWidget *parent = nullptr);
    ~frmEmployee() override;

    bool ViewWorkOut = false; // list only employees who have left
    Q_INVOKABLE void cmdFind_Click();
    Q_INVOKABLE void cmdNew_Click();
    Q_INVOKABLE void LoadData() override;
    Q_INVOKABLE void OpenEmployeeForEdit();
    Q_INVOKABLE void DeleteEmployees();
    Q_INVOKABLE void cmdPrint_Click();
    Q_INVOKABLE void ExportEmployeeList();
    Q_INVOKABLE void CmdBrowse_Click();
    Q_INVOKABLE void OpenBatchEnrolment();
    Q_INVOKABLE void OpenEmployeeImport();
    Q_INVOKABLE void OpenLostCardWindow();

    // Card reading.
    Q_INVOKABLE void cmdRead_Click();
    Q_INVOKABLE void StopCardReading();
    // Gives the current row's employee the card in its three forms (the one routine every
    // reading road calls); false when the change was refused (and reported).
    bool ReplaceEmployeeCard(const QString &display, const QString &decimal, const QString &hex);
    int ReadingFlag() const { return m_readingFlag; }
    CardReading &Reading() { return *m_reading; }
    // How often the loops yield between polls (ms); tests shorten it.
    int PollPauseMs = 0;

    QLineEdit *txtEmpId;
    QComboBox *cmbDepart;
    QPushButton *cmdMessage;
    ACRptEngine *ACRptEngine1;

protected:
    void FormatGrid() override;
    void GridDoubleClicked(int row) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void FormatEmployeeGrid();
    void LoadDepartments();
    void LoadCaption();
    bool TestRight(int position);
    bool HasRows() const;
    QString ListSelect() const;

    // Card reading roads and their steps.
    void ReadCardsDesk();
    void SetUpControllerReading();
    void EnterReadingState(const QString &text);
    void LeaveReadingState();
    void ShowPanel(const QString &text);
    void FinishReading();
    void AfterReading();
    enum class Step { Next, Done };
    Step AssignCard(const QString &display, const QString &decimal, const QString &hex, bool controllerRoad);
    // Shows why a card read cannot be given to the current row (panel text); false when it can.
    bool CardRefused(const QString &display, const QString &decimal, const QString &hex);
    QString ShownForm(const QString &display, const QString &decimal) const;
    void ControllerRoadCard(const CardForms &card);

    QGroupBox *Frame1;
    QLabel *Label3;
    QLabel *Label4;
    QPushButton *CmdBrowse;
    QVariantList m_listParams; // the bound values of gListSql as this window built it
    QString m_listSqlOfParams;

    int m_readingFlag = 0;
    int m_loopDepth = 0;       // > 0 while a reading loop runs
    bool m_closeWhenDone = false;
    QString ReadingText;
    std::unique_ptr<CardReading> m_reading;
};

// What the leave and sign-card entry windows share: the document number, the main employee with
// his search and look-up, the date range, the reason, the further employees collected by the
// employee chooser with their ticks, and the three buttons save-and-next, save and close.
// A window derives from it, adds its own time and type boxes and its save.
#pragma once

#include <QDialog>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class CoolGrid;
class QDateEdit;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class EntryEditor : public QDialog {
    Q_OBJECT
public:
    // `section`: the window's name and language section. `noEmployeeKey`: its message for a
    // missing main employee.
    EntryEditor(const QString &section, const QString &noEmployeeKey, QWidget *parent = nullptr);

    QLineEdit *txtId, *txtEmpId, *txtName, *txtDepart;
    QPushButton *CmdBrowse;
    QDateEdit *txtBeginDate, *txtEndDate;
    QPlainTextEdit *txtCause;
    QGroupBox *Frame;
    CoolGrid *Grid; // objectName "CoolGrid": the employee chooser fills it
    QPushButton *cmdChoose, *cmdAllYES, *cmdAllNO, *cmdAddGoOn, *cmdOK, *cmdCancel;

    // True once a save through cmdAddGoOn closed the window: the list opens the next entry.
    bool GoOn = false;

    void CmdBrowse_Click();
    void cmdChoose_Click();
    void cmdOK_Click();
    void cmdAddGoOn_Click();
    // Fills name and department of the main employee (within the operator's departments).
    void LookUpEmployee();

protected:
    virtual bool SaveDB() = 0;

    QString Text(const QString &key) const;
    // The window's message `key` with the error title; the save then returns false.
    bool Refuse(const QString &key);
    // Whether the trimmed main employee number names an employee of the operator's departments.
    bool MainEmployeeKnown() const;
    // Column 2 (the number, as the chooser wrote it) of the ticked further employees, top down.
    QStringList TickedEmployees() const;
    // The labelled rows of the form: subclasses add theirs between the dates and the reason.
    QLabel *AddLabel(const QString &name, const QString &key);
    // Lays the window out with `rows` (label, control) after the date row.
    void LayOut(QWidget *dateRow, const QList<QPair<QLabel *, QWidget *>> &rows);
    // The window's caption and the captions of the shared controls.
    void LoadCaption(const QString &numberKey, const QString &dateKey, const QString &causeKey,
                     const QString &frameKey, const QString &chooseKey);

    QString m_section;
    QString m_noEmployeeKey;
    QLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label8;
};

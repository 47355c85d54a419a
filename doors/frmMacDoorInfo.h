// The doors and readers of one door controller: per door its name, open delay, display and buzzer
// flags and area; per reader its direction, attendance flag and card-plus-password flag. Saves to
// the door, reader and area-link tables and sends nothing (the controller list's parameter
// upload carries the values). Setting MacId loads the window; closing reloads the open
// controller list.
#pragma once

#include "core/Database.h"

#include <QDialog>
#include <QList>
#include <QString>

class CoolGrid;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class frmMacDoorInfo : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString MacId READ MacId WRITE SetMacId)
public:
    explicit frmMacDoorInfo(QWidget *parent = nullptr);

    QString MacId() const { return m_macId; }
    void SetMacId(const QString &macId);

    Q_INVOKABLE void Form_Load();
    Q_INVOKABLE void cmdOK_Click();
    Q_INVOKABLE void cmdCancel_Click();

protected:
    void done(int result) override;

private:
    void SetUpGrids();
    void LoadDoors();
    void LoadReaders();
    QString AreaList() const;
    // Each gives false when the save must stop (a message or an error report was shown).
    bool CheckDoorRow(int row);
    bool CheckReaderRow(int row);
    // The statements that store door row `row` (none for a door no longer stored); false when a
    // lookup failed (its report was shown).
    bool AddDoorStatements(int row, QList<SqlStatement> *statements);
    SqlStatement ReaderStatement(int row) const;
    void Refuse(const QString &key);
    QString Text(const QString &key) const;

    QString m_macId;
    CoolGrid *m_doors;   // "CoolGrid"
    CoolGrid *m_readers; // "CoolGrid1"
    QGroupBox *Frame1;
    QLabel *Label1, *Label2, *Label3;
    QLineEdit *Text1;
    QPushButton *cmdOK, *cmdCancel;
};

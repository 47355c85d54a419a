// The department editor: adds a department below the one chosen in the department window, or
// renames the chosen department together with its sub-departments' parent links and its employees.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

class frmDepartAdd : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString Mode MEMBER Mode)
    Q_PROPERTY(QString DepartId MEMBER DepartId)
public:
    explicit frmDepartAdd(QWidget *parent = nullptr);

    QString Mode;     // "new" or "update"; emptied when the dialog closes
    QString DepartId; // "new": the parent's name ("" for a root); "update": the current name

    QLineEdit *txtDepart;

    Q_INVOKABLE void cmdOK_Click();
    Q_INVOKABLE void cmdCancel_Click();

    void done(int result) override;

private:
    void LoadCaption();
    QString Text(const QString &key) const;
    bool InsertDepartment(const QString &name);
    bool RenameDepartment(const QString &name);

    QLabel *Label1;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;
};

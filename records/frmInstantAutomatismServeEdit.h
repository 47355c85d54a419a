// Adds one timed task: a time of day and a task type.
#pragma once

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

class frmInstantAutomatismServeEdit : public QDialog {
    Q_OBJECT
public:
    explicit frmInstantAutomatismServeEdit(QWidget *parent = nullptr);

    // Validates and stores the task; closes the dialog and gives true only when the row was stored.
    bool SaveDB();

public slots:
    void cmdOK_Click();
    void cmdAddGoOn_Click();

private:
    QString Text(const QString &key) const;
    void Refuse(const QString &key);

    QLineEdit *dTime;
    QComboBox *cmbServerType;
    QLabel *Label1, *Label2, *Label3;
    QPushButton *cmdOK, *cmdAddGoOn, *cmdCancel;
};

// The folder into which the timed service writes its automatic database backups.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class frmAutoBackUpPath final : public QDialog {
    Q_OBJECT
public:
    explicit frmAutoBackUpPath(QWidget *parent = nullptr);

    void CmdBrowse_Click();
    void cmdReBrowse_Click();
    void cmdConfirm_Click();

private:
    void LoadCaption();

    QLineEdit *txtOldPath, *txtNewPath;
    QPushButton *CmdBrowse, *cmdReBrowse, *cmdConfirm, *cmdClose;
    QLabel *Label1, *Label2, *Label3;
};

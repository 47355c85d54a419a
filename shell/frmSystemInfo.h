// The seven settings that give the program its look (title, version text, icon, background
// picture, web address, telephone, contact): saved or restored to defaults, and applied to the
// running main window at once.
#pragma once

#include <QDialog>
#include <QVector>

class QLineEdit;
class QPushButton;

class frmSystemInfo : public QDialog {
    Q_OBJECT
public:
    explicit frmSystemInfo(QWidget *parent = nullptr);

    void CmdBrowse_Click();
    void cmdBrowseBGPic_Click();
    void cmdSave_Click();
    void cmdRecover_Click();

private:
    // The seven settings: key in section "CompanyName", the box that edits it, the shared value.
    struct Setting {
        const char *key;
        QLineEdit *box;
        QString *shared;
    };
    QVector<Setting> Settings() const;
    void LoadCaption();
    QString ChooseFile(const QString &filter);

    QLineEdit *txtSysName, *txtSysVersion, *txtCompanyIco, *txtBGPic, *txtLinkWeb, *txtLinkTel, *txtContact;
    QPushButton *CmdBrowse, *cmdBrowseBGPic, *cmdSave, *cmdRecover, *cmdCancel;
};

// The company record: code, names, telephone, person in charge, address, fax, introduction and the
// path of a company picture, kept as the one row of table ComPany.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

class frmCompanyInfo : public QDialog {
    Q_OBJECT
public:
    explicit frmCompanyInfo(QWidget *parent = nullptr);

    void cmdLoadPic_Click();
    void cmdClearPic_Click();
    void cmdConfirm_Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void LoadRecord();
    void LoadCaption();
    void ShowPicture();

    QLineEdit *txtCompanyID, *txtCompanyNameCHN, *txtCompanyNameEN, *txtCompanyTel, *txtCompanyOwner,
        *txtCompanyAddress, *txtCompanyPic, *txtCompanyFax;
    QPlainTextEdit *txtCompanyIntroduction;
    QLabel *picPhoto;
    QTabWidget *SSTab1;
    QPushButton *cmdLoadPic, *cmdClearPic, *cmdConfirm, *cmdClose;
};

// The operator editor: a new operator (empty name) or a change of one.
#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;

class frmUserNew : public QDialog {
    Q_OBJECT
public:
    // An empty `userName` makes a new operator.
    explicit frmUserNew(const QString &userName, QWidget *parent = nullptr);
    void cmdOK_Click();

private:
    QString m_user;
    int m_storedLevel = 0;
    QLineEdit *m_name;
    QComboBox *m_level;
    QCheckBox *m_stop;
    QCheckBox *m_mayChangePassword;
    QLineEdit *m_password;
    QLineEdit *m_confirm;
};

// The module switches: one tick per feature switch, written as settings, then a restart.
#pragma once

#include <QDialog>
#include <QHash>

class QCheckBox;

class frmSysHileTool : public QDialog {
    Q_OBJECT
public:
    explicit frmSysHileTool(QWidget *parent = nullptr);
    void cmdOK_Click();

private:
    QHash<QString, QCheckBox *> m_ticks;
    QHash<QString, bool> m_read;
};

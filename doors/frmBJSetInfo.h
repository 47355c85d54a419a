// The advanced options of one extension-board output, edited for the open frmBJSet: the
// forced-entry hold (Check1) and the two ways of clearing a held-open alarm (Option2, Option3;
// at most one set, both may be clear). Nothing reaches the table before the OK of frmBJSet.
#pragma once

#include <QDialog>

class QCheckBox;
class QPushButton;
class QRadioButton;

class frmBJSetInfo : public QDialog {
    Q_OBJECT
    Q_PROPERTY(int PortIndex READ PortIndex WRITE SetPortIndex)
public:
    // `owner` is the frmBJSet whose PortOptions1 to PortOptions4 this dialog reads and writes.
    explicit frmBJSetInfo(QWidget *owner = nullptr);

    int PortIndex() const { return m_portIndex; }
    // Setting the output shows its options.
    void SetPortIndex(int index);
    void cmdOK_Click();

private:
    QByteArray OptionsProperty() const;

    QWidget *m_owner;
    int m_portIndex = 0;
    QCheckBox *Check1;
    QRadioButton *Option2, *Option3;
    QPushButton *cmdOK, *cmdCancel;
};

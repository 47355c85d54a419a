// The choice of database when the start-up road cannot open the configured one: the embedded
// file, or a PostgreSQL server (whose settings frmConnect takes).
#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;

class frmDBSele final : public QDialog {
    Q_OBJECT
public:
    enum class Choice { None, Embedded, Server };

    explicit frmDBSele(QWidget *parent = nullptr);

    void cmdConfirm_Click();
    Choice choice() const { return m_choice; }

private:
    void LoadCaption();

    QComboBox *cmbDBSele;
    QPushButton *cmdConfirm;
    QLabel *Label23, *lblServerName;
    Choice m_choice = Choice::None;
};

// The start-up road's chooser: frmDBSele, then frmConnect for a server. True when a complete
// choice was stored, so that the road runs again once both windows have closed.
bool ShowDatabaseChooser();

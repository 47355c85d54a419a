// The alarm settings of every controller: its duress password (shown only as set or not) and its
// door-open overtime, with the overtime change ("36"), the alarm reset (duress password back to
// the reset value with "23", then every stored extension-board output cleared with "26"), and the
// duress-password and extension-board windows for the selected controller.
#pragma once

#include "controllers/ControllerExchange.h"
#include "shell/ListWindow.h"

class QLabel;
class QWidget;

class frmBJPassword : public ListWindow {
    Q_OBJECT
public:
    explicit frmBJPassword(QWidget *parent = nullptr);

    Q_INVOKABLE void LoadData() override;
    // Sends the reset value as the duress password; true when the controller took it and the
    // table holds it. `code` becomes the code as the table stores it.
    bool ResetBJPassword(QString &code);
    void cmdBJReset_Click();
    void cmdOverTimeOpen_Click();
    void cmdBJSet_Click();
    void cmdBJChangPassword_Click();
    ControllerExchange &Exchange() { return m_exchange; }

    // The reset value: setting BJReset/Password when it is a duress password, else 481937.
    static QString ResetPassword();

protected:
    void FormatGrid() override;
    void GridDoubleClicked(int row) override;

private:
    // The selected row's controller; false when the list has no row (or, with `needCode`, the
    // row has no controller code).
    bool SelectedController(ControllerAddress *to, bool needCode) const;

    ControllerExchange m_exchange;
    QWidget *Picture1;
    QLabel *Label1, *Label2;
};

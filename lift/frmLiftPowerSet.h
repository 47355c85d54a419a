// Floor-right assignment: by lift controller (one lift, many employees) or by employee (one card,
// many lifts), the unassigned and assigned partners of the chosen subject side by side, the floors
// and the time id a grant gives. Grants and withdrawals, with or without the lift controllers; one
// run at a time, and every way out of it is idle again.
#pragma once

#include "controllers/ControllerExchange.h"
#include "rights/RightCommands.h"
#include "rights/RunFrame.h"

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

class frmLiftPowerSet : public QDialog {
    Q_OBJECT
public:
    explicit frmLiftPowerSet(QWidget *parent = nullptr);

    // The stored right of the card (8 hex digits) on the lift to its controller ("1D"), or off it
    // ("1E"); true when the controller confirmed.
    bool cmdUpPower(const QString &card, const QString &macId);
    bool cmdDelePower(const QString &macId, const QString &card);

    void optSetType_Click(int index);
    void cmdFind_Click();
    void CmdBrowse_Click();
    void ListView1_Click();
    void ListView3_Click();
    void cmdSet_Click();
    void cmdSelectAll_Click();
    void cmdDeleteAll_Click();
    void cmdAllFrom_Click();
    void cmdAllFrom1_Click();
    void cmdOneFrom_Click();
    void cmdOneFrom1_Click();
    void cmdAllTo_Click();
    void cmdAllTo1_Click();
    void cmdOneTo_Click();
    void cmdOneTo1_Click();
    void cmdStop_Click();
    void cmdConfirm_Click();

    bool IsRunning() const { return m_run.Active(); }
    ControllerExchange &Exchange() { return m_exchange; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum Mode { None = -1, ByMac = 0, ByEmployee = 1 };
    // One pair the lists name: the lift and the card, and the entry's own text.
    struct Pair {
        QString macId, card, shown;
    };

    QString Text(const QString &key) const;
    void LoadCaption();
    Mode CurrentMode() const;
    void SetColumns(QTreeWidget *list, const QStringList &keys, const QList<int> &widths = {});
    void FillList(QTreeWidget *list, const QString &sql, const QVariantList &params);
    QString CardColumn() const;
    void LoadDistributedList();
    void LoadUnDistributedList();
    void WriteCounts();
    // The pair of an unassigned (`assigned` false) or assigned entry with the chosen subject.
    Pair PairOf(const QTreeWidgetItem *entry, bool assigned) const;
    // The assigned entry a grant adds, and the unassigned entry a withdrawal gives back.
    QTreeWidgetItem *AssignedEntry(const QTreeWidgetItem *from, const QString &mask, int timeId) const;
    QTreeWidgetItem *UnassignedEntry(const QTreeWidgetItem *from) const;
    bool ListStartsWith(const QTreeWidget *list, int count, const QString &text) const;
    // The checks before a grant: the time id and, with upload, the upload right.
    bool GrantChecks(bool upload, int *timeId);
    bool WithdrawRight();
    // Yes/No after a pair that failed; true for Yes.
    // "[first]-[second]" + the text of `key`, and the database's reason on a line of its own.
    bool AskGoOn(const QString &first, const QString &second, const char *key, const QString &reason = QString());
    void Message(const QString &text);
    QString PairMessage(const QString &first, const QString &second, const char *key, const QString &reason) const;
    void SetProgress(int done, int total);
    bool StopFirst();

    ControllerExchange m_exchange;
    RightSender m_sender{m_exchange};
    RunFrame m_run;

    QGroupBox *Frame1, *Frame2, *Frame3;
    QRadioButton *optSetType_0, *optSetType_1;
    QLabel *Label1, *Label2, *Label4, *Label6, *Label7, *Label8, *LV1Count, *LV2Count, *LV3Count;
    QLineEdit *txtEmpId;
    QComboBox *cmbDepart, *cmbSelectType, *cmbLayerStart, *cmbLayerEnd, *cmbTimeId;
    QPushButton *CmdBrowse, *cmdFind, *cmdConfirm, *cmdSet, *cmdSelectAll, *cmdDeleteAll, *cmdStop;
    QPushButton *cmdAllFrom, *cmdOneFrom, *cmdOneTo, *cmdAllTo, *cmdAllFrom1, *cmdOneFrom1, *cmdOneTo1, *cmdAllTo1;
    QTreeWidget *ListView1, *ListView2, *ListView3;
    QListWidget *ListView4;
    QProgressBar *ProcBar;
};

// Temporary-card rights assignment: by door (temporary cards moved between the door's cards
// without and with a right) or by card (doors moved likewise). Every completed move is in
// CardTempPower at once; nothing goes to a controller from here (the rights list uploads).
#pragma once

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

class frmCardTempPowerSet : public QDialog {
    Q_OBJECT
public:
    explicit frmCardTempPowerSet(QWidget *parent = nullptr);

    // One right (door, temporary card Id, its hex card): the row of the pair is written or added.
    bool SaveTempPower(const QString &door, const QString &id, const QString &card);
    bool DelTempPower(const QString &door, const QString &id);
    // Whether the door's controller holds its last temporary-card right already: the "41" index
    // of a controller's rights stays below kTempPowerLimit.
    static bool TempPowerFull(const QString &door);
    static constexpr int kTempPowerLimit = 100;

    bool ByCard() const;

public slots:
    void optSetType_Click(int index);
    void cmdFind_Click();
    void ListView1_Click();
    void cmdOneFrom_Click();
    void cmdAllFrom_Click();
    void cmdOneTo_Click();
    void cmdAllTo_Click();
    void CmdBrowse_Click();
    void cmdConfirm_Click();

private:
    void Form_Load();
    void LoadCaption();
    QString Text(const QString &key) const;
    void SetHeaders(QTreeWidget *list, const QList<QPair<QString, int>> &columns);
    void LoadDoorList(const QString &sql, const QVariantList &params);
    void LoadCardList(const QString &sql, const QVariantList &params);
    void LoadSelectedList();
    void LoadUnSeleList();
    void SetCounts();
    // The door and the card (Id, hex) of the right a moved entry stands for.
    bool RightOf(const QTreeWidgetItem *moved, QString *door, QString *id, QString *card) const;
    bool RemovalAllowed();

    QRadioButton *optSetType_0, *optSetType_1;
    QLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label6, *Label7;
    QComboBox *cmbLayerId, *cmbDoor;
    QLineEdit *txtEmpId;
    QPushButton *CmdBrowse, *cmdFind, *cmdConfirm;
    QGroupBox *Frame1;
    QTreeWidget *ListView1, *ListView2, *ListView3;
    QLabel *LV1Count, *LV2Count, *LV3Count;
    QPushButton *cmdOneFrom, *cmdAllFrom, *cmdOneTo, *cmdAllTo;
};

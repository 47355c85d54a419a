// The rights editor of one operator: function rights, visible departments and visible doors.
#pragma once

#include <QDialog>
#include <QString>
#include <QVector>

class CoolGrid;
class QLabel;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

class frmUserPowerManage : public QDialog {
    Q_OBJECT
public:
    explicit frmUserPowerManage(QWidget *parent = nullptr);

    QString EditUserName;

    // The load sequence; the opener calls it once EditUserName is set.
    void Form_Load();
    void LoadData();
    void SetDepart();
    void CheckedDepart(const QString &name);
    void LoadDoors();

    void cmdSelectAll_Click(int index);
    void cmdDelAll_Click(int index);
    void cmdOneFrom2_Click();
    void cmdAllFrom2_Click();
    void cmdOneTo2_Click();
    void cmdAllTo2_Click();
    void cmdSave_Click();

    // The three texts a save writes, from the window as it stands.
    QString RightsText() const;
    QString DepartText() const;
    QString DoorText() const;
    // Whether the stored rights string could not be read (reported by LoadData; Save keeps it).
    bool RightsUnreadable() const { return m_rightsUnreadable; }
    // The administrator asked for the restart after a good save.
    bool RestartRequested() const { return m_restart; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FitNameColumn();
    void ChooseItem(QTreeWidgetItem *item);
    void GiveBackItem(QTreeWidgetItem *item);
    void OnTreeTick(QTreeWidgetItem *item);
    QString StoredField(const QString &name, const char *field) const;

    QTabWidget *m_tabs;
    CoolGrid *m_grid;
    QTreeWidget *m_tree;
    QTreeWidget *m_list1;
    QTreeWidget *m_list2;
    QLabel *m_user;
    QVector<QTreeWidgetItem *> m_nodes; // departments in the order they were added
    bool m_programTicks = false;
    bool m_restart = false;
    // The stored rights string could not be read: it is shown unticked, locked, and never saved over.
    bool m_rightsUnreadable = false;
};

// The leave types (table RegleaveType): added, renamed and deleted by name. A type's position in
// ID order names its leave column, so the table holds at most 19 of them.
#pragma once

#include <QDialog>

class QListWidget;
class QToolBar;

class frmRegleaveType final : public QDialog {
    Q_OBJECT
public:
    explicit frmRegleaveType(QWidget *parent = nullptr);

    void LoadTypeList();
    void AddLeaveType();
    void UpdateLeaveType();
    void DeleteLeaveType();

private:
    QString SelectedName() const;
    bool NameExists(const QString &name) const;
    void Tell(const char *key);

    QToolBar *ToolBarFrm;
    QListWidget *ListView1;
};

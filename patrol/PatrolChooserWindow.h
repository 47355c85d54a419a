// The guard and checkpoint windows: the two-list chooser with a title over each list, OK saves
// the chosen list in one transaction and closes, Close leaves without writing.
#pragma once

#include "core/Database.h"
#include "doors/CardChooser.h"

#include <QDialog>

// The guard chooser's rules of window `section` (guards and task planning): no limit, a search by
// card prefix, "choose all" comparing only the rows the target held before; `searchCondition`
// narrows the search (" and ..." over Employee).
CardChooserRules PatrolGuardRules(const QString &section, const QString &searchCondition = QString());

class QLabel;
class QPushButton;

class PatrolChooserWindow : public QDialog {
    Q_OBJECT
public:
    CardChooser *Chooser;
    QPushButton *cmdSave, *cmdCancel;

    void cmdSave_Click();

protected:
    // `titles`: the names and language keys of the two labels over the lists.
    PatrolChooserWindow(const CardChooserRules &rules, const char *leftName, const char *leftKey, const char *rightName,
                        const char *rightKey, QWidget *parent);
    // The statements that replace the rows the operator may see by the chosen list.
    virtual QList<SqlStatement> SaveStatements() const = 0;

    QString m_section;
};

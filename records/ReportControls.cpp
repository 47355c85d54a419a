/*
 * Makes the filter controls and the pane layout that record reports share, and builds the SQL
 * condition for the people chosen in them. The condition starts with " and ", so it can only
 * extend an existing where clause, and its values are appended to the caller's list in the order
 * of its marks.
 */
#include "records/ReportControls.h"

#include "core/Globals.h"
#include "shell/frmQFind.h"
#include "platform/SplitPanel.h"
#include "shell/ColumnLimit.h"
#include "shell/ListWindow.h"
#include "shell/VisibleLists.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

QComboBox *AddDepartBox(QWidget *parent, const QString &allText)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QStringLiteral("cmbDepart"));
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    FillDepartBox(box, allText);
    return box;
}

QLineEdit *AddEmployeeBox(QWidget *parent, const QString &column)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(QStringLiteral("txtEmpId"));
    LimitToColumn(box, QStringLiteral("Employee"), column);
    // Wide enough for ten digits in the box's font; the length that can be typed is set by
    // LimitToColumn.
    box->setMinimumWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("0000000000")));
    return box;
}

QPushButton *AddBrowseButton(QWidget *parent, const QString &name)
{
    auto *button = new QPushButton(QStringLiteral("..."), parent);
    button->setObjectName(name);
    button->setFixedWidth(32);
    return button;
}

void BrowseInto(QLineEdit *box, const QString &mode, QWidget *parent)
{
    const QString chosen = QuickFind(mode, parent);
    // An empty result leaves what was typed in place.
    if (!chosen.isEmpty())
        box->setText(chosen);
}

QString PersonCondition(const QComboBox *cmbDepart, const QLineEdit *txtEmpId, const QString &employee, const QString &depart,
                        QVariantList *params)
{
    QString sql;
    // The operator's department limit is added whatever is chosen below, so an employee number
    // typed in cannot reach past it.
    if (!gUserDeparts.isEmpty()) {
        sql += QStringLiteral(" and ") + depart + gDepartFilter.sql;
        *params += gDepartFilter.params;
    }
    // A number wins over the department: with both given, only the employee condition is added.
    // Blanks alone count as no number.
    if (!txtEmpId->text().trimmed().isEmpty()) {
        sql += QStringLiteral(" and ") + employee + QStringLiteral("=?");
        *params << txtEmpId->text();
    } else if (cmbDepart->currentIndex() > 0) {
        // Index 0 is the entry for all departments and -1 is no selection; neither adds a
        // condition.
        sql += QStringLiteral(" and ") + depart + QStringLiteral("=?");
        *params << cmbDepart->currentText();
    }
    return sql;
}

ReportPanes PlaceReportPanes(ListWindow *window, QWidget *filter, int gridPercent)
{
    ReportPanes panes;
    panes.listAllReader = new QListWidget(window);
    panes.listAllReader->setObjectName(QStringLiteral("listAllReader"));
    panes.SplitPanel1 = new SplitPanel(window);
    panes.SplitPanel1->setObjectName(QStringLiteral("SplitPanel1"));
    panes.SplitPanel1->setHorizontalSplit(true);
    panes.SplitPanel1->setControl1(window->Grid());
    panes.SplitPanel1->setControl2(panes.listAllReader);
    panes.SplitPanel1->setSplitPercent(gridPercent);
    if (auto *box = qobject_cast<QVBoxLayout *>(window->layout())) {
        // Position 1 puts the filter below the layout's first widget; the split panel follows with
        // stretch 1 to take the spare height.
        box->insertWidget(1, filter);
        box->addWidget(panes.SplitPanel1, 1);
    }
    return panes;
}

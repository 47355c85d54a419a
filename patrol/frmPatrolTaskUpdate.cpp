/*
 * Shows one patrol task for editing and writes the changed guard, route and time back to its row
 * in PatrolTask. Typing or choosing in either combo box looks the entry up in the database and
 * puts the name found into the label beside it. Those labels are also the state that saving relies
 * on: an empty label means that no match was found. The save then checks that the task row still
 * exists, updates it, and closes the dialog only when the update succeeded.
 */
#include "patrol/frmPatrolTaskUpdate.h"

#include "core/Database.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "core/TextRules.h"
#include "platform/NamedControl.h"
#include "platform/Ui.h"
#include "shell/ColumnLimit.h"
#include "shell/TimeTextBox.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Serves both as the dialog's object name and as the section in which its texts are looked up, so
// changing it affects both.
const QString kPatrolTaskUpdateSection = QStringLiteral("frmPatrolTaskUpdate");
QString PatrolTaskUpdateText(const char *key) { return LangText(kPatrolTaskUpdateSection, QLatin1String(key)); }
} // namespace

// Build must come first, because LoadLists and the connections use the controls it creates. The
// task number is left empty here; it has to be put into txtTaskId before a save, which finds the
// row by it.
frmPatrolTaskUpdate::frmPatrolTaskUpdate(QWidget *parent) : QDialog(parent)
{
    setObjectName(kPatrolTaskUpdateSection);
    Build();
    LoadLists();
    // A changed text makes the shown name stale, so this lookup clears it first. Picking a list
    // entry also raises activated, even when the same entry is picked again and the text does not
    // change; that lookup only refreshes the name.
    connect(cmbEmp, &QComboBox::editTextChanged, this, [this] { LookUpEmployee(true); });
    connect(cmbEmp, &QComboBox::activated, this, [this] { LookUpEmployee(false); });
    connect(cmbPatrolRoute, &QComboBox::editTextChanged, this, [this] { LookUpRoute(true); });
    connect(cmbPatrolRoute, &QComboBox::activated, this, [this] { LookUpRoute(false); });
    connect(cmdSave, &QPushButton::clicked, this, &frmPatrolTaskUpdate::cmdSave_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void frmPatrolTaskUpdate::Build()
{
    setWindowTitle(PatrolTaskUpdateText("Caption"));
    const char *labels[] = {"Label1", "Label2", "Label3", "Label4"};
    const char *keys[] = {"TaskNO", "PatrolMan", "PatrolRoute", "PatrolTime"};
    QLabel *caption[4];
    for (int i = 0; i < 4; ++i) {
        caption[i] = NamedControl<QLabel>(labels[i], this);
        caption[i]->setText(PatrolTaskUpdateText(keys[i]));
    }
    txtTaskId = NamedControl<QLineEdit>("txtTaskId", this);
    txtTaskId->setReadOnly(true);
    cmbEmp = NamedControl<QComboBox>("cmbEmp", this);
    cmbEmp->setEditable(true);
    LimitToColumn(cmbEmp, QStringLiteral("PatrolTask"), QStringLiteral("vEmp_Id"));
    cmbPatrolRoute = NamedControl<QComboBox>("cmbPatrolRoute", this);
    cmbPatrolRoute->setEditable(true);
    lblEmpName = NamedControl<QLabel>("lblEmpName", this);
    lblPatrolRoute = NamedControl<QLabel>("lblPatrolRoute", this);
    dtpDate = NamedControl<QDateEdit>("dtpDate", this);
    dtpDate->setCalendarPopup(true);
    dtpDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    txtTime = NamedControl<TimeTextBox>("txtTime", this);
    cmdSave = NamedControl<QPushButton>("cmdSave", this);
    cmdCancel = NamedControl<QPushButton>("cmdCancel", this);
    cmdSave->setDefault(true);
    cmdSave->setText(PatrolTaskUpdateText("OK"));
    cmdCancel->setText(PatrolTaskUpdateText("Close"));

    auto *grid = new QGridLayout;
    grid->addWidget(caption[0], 0, 0);
    grid->addWidget(txtTaskId, 0, 1);
    grid->addWidget(caption[1], 1, 0);
    grid->addWidget(cmbEmp, 1, 1);
    grid->addWidget(lblEmpName, 1, 2);
    grid->addWidget(caption[2], 2, 0);
    grid->addWidget(cmbPatrolRoute, 2, 1);
    grid->addWidget(lblPatrolRoute, 2, 2);
    grid->addWidget(caption[3], 3, 0);
    auto *time = new QHBoxLayout;
    time->addWidget(dtpDate);
    time->addWidget(txtTime);
    grid->addLayout(time, 3, 1);
    grid->setColumnStretch(2, 1);
    // The name labels start out empty, so the column reserves the width of 20 letters "x";
    // otherwise the layout would give it little room until a name appears.
    grid->setColumnMinimumWidth(2, fontMetrics().horizontalAdvance(QLatin1Char('x')) * 20);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdCancel);
    auto *main = new QVBoxLayout(this);
    main->addLayout(grid);
    main->addLayout(buttons);
}

// Fills the guard list with employees who also have a PatrolMan row, and the route list with the
// route ids. When gUserDeparts is not empty, the guards are narrowed to those departments. The
// filter's SQL and its parameters are appended together, so that placeholders and values stay in
// step.
void frmPatrolTaskUpdate::LoadLists()
{
    QString sql = QStringLiteral("select PM.vEmp_Id from Employee as E,PatrolMan as PM where PM.vEmp_Id=E.vEmp_id");
    QVariantList params;
    if (!gUserDeparts.isEmpty()) {
        sql += QStringLiteral(" and E.vDepart") + gDepartFilter.sql;
        params += gDepartFilter.params;
    }
    // Adding the first item to an empty combo box selects it and changes its text. Blocking the
    // signals keeps that from starting lookups, even if the lists were loaded after the
    // connections are made.
    QSignalBlocker quietEmp(cmbEmp), quietRoute(cmbPatrolRoute);
    Recordset guards = ExecuteSql(sql + QStringLiteral(" order by ") + Dialect::ByCharacters(QStringLiteral("PM.vEmp_Id")), params);
    for (; guards.IsOpen() && !guards.Eof(); guards.MoveNext())
        cmbEmp->addItem(guards.Text(0).trimmed());
    Recordset routes = ExecuteSql(QStringLiteral("select cRouteId from PatrolRoute order by cRouteId"));
    for (; routes.IsOpen() && !routes.Eof(); routes.MoveNext())
        cmbPatrolRoute->addItem(routes.Text(0).trimmed());
    // Removes the text of the automatically selected first entry, so that the dialog does not open
    // with a guard or route nobody chose.
    cmbEmp->setEditText(QString());
    cmbPatrolRoute->setEditText(QString());
}

// Puts the name for the entered id into lblEmpName, within the same department filter as the list.
// An id that finds no row leaves the label as it is, which is why a text change passes true: the
// label is then empty unless the new id was found.
void frmPatrolTaskUpdate::LookUpEmployee(bool clearFirst)
{
    if (clearFirst)
        lblEmpName->clear();
    const QString id = cmbEmp->currentText().trimmed();
    if (id.isEmpty())
        return;
    QString sql = QStringLiteral("select vEmp_name from Employee where vEmp_id=?");
    QVariantList params{id};
    if (!gUserDeparts.isEmpty()) {
        sql += QStringLiteral(" and vDepart") + gDepartFilter.sql;
        params += gDepartFilter.params;
    }
    Recordset rs = ExecuteSql(sql, params);
    for (; rs.IsOpen() && !rs.Eof(); rs.MoveNext())
        lblEmpName->setText(rs.Text(0));
}

// Works like LookUpEmployee, but the route id is compared as a number. Text that is not numeric
// returns before the query, so Val converts only entries that passed IsNumeric.
void frmPatrolTaskUpdate::LookUpRoute(bool clearFirst)
{
    const QString id = cmbPatrolRoute->currentText().trimmed();
    if (clearFirst) {
        lblPatrolRoute->clear();
        if (!IsNumeric(id))
            return;
    }
    if (id.isEmpty() || !IsNumeric(id))
        return;
    Recordset rs = ExecuteSql(QStringLiteral("select RouteName from PatrolRoute where cRouteId=?"), {Val(id)});
    for (; rs.IsOpen() && !rs.Eof(); rs.MoveNext())
        lblPatrolRoute->setText(rs.Text(0));
}

void frmPatrolTaskUpdate::cmdSave_Click()
{
    const QString error = LangText(QStringLiteral("Public"), QStringLiteral("Error"));
    // An invalid time gives a null QDateTime, which the check below refuses together with a date
    // and time text that could not be converted.
    const QDateTime when = txtTime->IsValid() ? TextToDateTime(DateToText(dtpDate->date()) + QLatin1Char(' ') + txtTime->Text())
                                              : QDateTime();
    // A filled label proves that the id was found, so the ids are not queried again here. An empty
    // route box needs no test of its own: emptying it has already cleared lblPatrolRoute.
    if (lblEmpName->text().trimmed().isEmpty() || lblPatrolRoute->text().trimmed().isEmpty() || cmbEmp->currentText().trimmed().isEmpty()
        || !when.isValid()) {
        Ui::MsgBox(PatrolTaskUpdateText("ValidInfoNeed"), error, Ui::Icon::Exclamation, Ui::Buttons::Ok, this);
        return;
    }
    // Text that is empty or not a whole number becomes 0 here, and the count below then looks for
    // a task with the id 0.
    const qint64 task = txtTaskId->text().trimmed().toLongLong();
    // A task deleted meanwhile is reported; the window stays with what was entered.
    if (ExecuteSql(QStringLiteral("select count(*) from PatrolTask where cId=?"), {task}).Value(0).toInt() == 0) {
        Ui::MsgBox(PatrolTaskUpdateText("TaskGone"), error, Ui::Icon::Exclamation, Ui::Buttons::Ok, this);
        return;
    }
    // The values follow the order of the placeholders, with the task id last for the where clause.
    // When the batch fails, the dialog stays open with its entries, so the operator can try again;
    // accept is reached only after a successful update.
    if (!ExecuteBatch(QList<SqlStatement>{{QStringLiteral("update PatrolTask set vEmp_Id=?,vRouteId=?,dDateTime=? where cId=?"),
                                           {cmbEmp->currentText().trimmed(), qint64(Val(cmbPatrolRoute->currentText().trimmed())),
                                            when, task}}}))
        return;
    accept();
}

/*
 * Takes a department name and either inserts it below DepartId or renames DepartId to it, as Mode
 * says. The caller sets Mode, DepartId and the text before running the dialog. Both paths first
 * look for another department of the same name, and the dialog closes as accepted only after the
 * write succeeded; otherwise it stays open with the text as typed.
 */
#include "personnel/frmDepartAdd.h"

#include "core/Database.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "shell/PersonnelUi.h"
#include "platform/NamedControl.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Personnel;

namespace {
// The name box takes at most this many characters.
constexpr int kNameLength = 12;
} // namespace

frmDepartAdd::frmDepartAdd(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmDepartAdd"));
    Label1 = NamedControl<QLabel>("Label1", this);
    txtDepart = NamedControl<QLineEdit>("txtDepart", this);
    txtDepart->setMaxLength(kNameLength);
    cmdOK = NamedControl<QPushButton>("cmdOK", this);
    cmdCancel = NamedControl<QPushButton>("cmdCancel", this);
    cmdOK->setDefault(true);
    auto *grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(txtDepart, 0, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    grid->addLayout(buttons, 1, 0, 1, 2);
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    LoadCaption();
}

QString frmDepartAdd::Text(const QString &key) const { return LangText(QStringLiteral("frmDepartAdd"), key); }

void frmDepartAdd::LoadCaption()
{
    setWindowTitle(Text(QStringLiteral("Caption")));
    Label1->setText(Text(QStringLiteral("DepartName")));
    cmdOK->setText(Text(QStringLiteral("OK")));
    cmdCancel->setText(Text(QStringLiteral("Close")));
}

// The accept and reject of QDialog both pass through here, so Mode is emptied however the dialog
// ends. A caller has to set it again before the next run.
void frmDepartAdd::done(int result)
{
    Mode.clear();
    QDialog::done(result);
}

void frmDepartAdd::cmdCancel_Click() { reject(); }

void frmDepartAdd::cmdOK_Click()
{
    // The trimmed name is what gets tested and stored, so a name of blanks alone counts as empty.
    const QString name = txtDepart->text().trimmed();
    if (name.isEmpty()) {
        ErrorBox(Text(QStringLiteral("ErrTip1")), Ui::Icon::Exclamation, Ui::Buttons::Ok, this);
        return;
    }
    if (Mode == QLatin1String("new")) {
        if (InsertDepartment(name))
            accept();
        return;
    }
    if (Mode == QLatin1String("update")) {
        if (RenameDepartment(name))
            accept();
        return;
    }
    // Reached when Mode is neither "new" nor "update": nothing is written and the dialog closes as
    // cancelled.
    reject();
}

bool frmDepartAdd::InsertDepartment(const QString &name)
{
    Recordset same = ExecuteSql(QStringLiteral("select vDepart from Depart where vDepart=?"), {name});
    if (!same.IsOpen())
        return false; // the test failed and was reported: write nothing
    if (!same.Eof()) {
        ErrorBox(Text(QStringLiteral("ErrTip2")), Ui::Icon::Exclamation, Ui::Buttons::Ok, this);
        return false;
    }
    // A root department's parent is the empty text, never NULL.
    ExecuteSql(QStringLiteral("insert into Depart(vDepart,vUpDepartId) values(?,?)"), {name, DepartId.isEmpty() ? QStringLiteral("") : DepartId});
    // The insert's outcome is read from a shared flag, so no other statement may run between the
    // two.
    if (!gLastSqlOk)
        return false; // reported by the statement; the dialog stays open
    DepartId.clear();
    SuccessBox(Text(QStringLiteral("AddOk")), this);
    return true;
}

// Department names are themselves the links between the tables, so a rename has to rewrite each
// place that holds the old name. DepartId must still be the old name when the batch runs.
bool frmDepartAdd::RenameDepartment(const QString &name)
{
    // The current name is excluded from the search, so confirming "Sales" unchanged finds no row
    // and passes, while renaming "Stock" to an existing "Sales" finds one and is refused.
    Recordset same = ExecuteSql(QStringLiteral("select vDepart from Depart where vDepart=? and vDepart<>?"), {name, DepartId});
    if (!same.IsOpen())
        return false;
    if (!same.Eof()) {
        ErrorBox(Text(QStringLiteral("ErrTip2")), Ui::Icon::Exclamation, Ui::Buttons::Ok, this);
        return false;
    }
    // The department, its direct children's parent link and its employees change together or not at all.
    const bool ok = ExecuteBatch(QList<SqlStatement>{
        {QStringLiteral("update Depart set vDepart=? where vDepart=?"), {name, DepartId}},
        {QStringLiteral("update Depart set vUpDepartId=? where vUpDepartId=?"), {name, DepartId}},
        {QStringLiteral("update Employee set vDepart=? where vDepart=?"), {name, DepartId.trimmed()}},
    });
    // A failed batch has changed nothing, so the dialog stays open and the same rename can be
    // tried again.
    if (!ok)
        return false;
    SuccessBox(Text(QStringLiteral("AddOk")), this);
    return true;
}

/*
 * Lists the names in RegleaveType in ID order and lets the user add, rename or delete one. Each
 * toolbar button leads to one method, which checks its input, runs a single statement and reloads
 * the list, so the rows on screen come from the table again after a change. The list holds names
 * and no IDs, so renaming and deleting find their row by name; for that, adding and renaming
 * refuse a name NameExists finds.
 */
#include "attendance/frmRegleaveType.h"

#include "attendance/ShiftCodes.h"
#include "core/Database.h"
#include "core/LangText.h"
#include "core/SchemaInfo.h"
#include "platform/Ui.h"
#include "shell/NamedAction.h"

#include <QAction>
#include <QListWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
const QString kRegleaveTypeSection = QStringLiteral("frmRegleaveType");
QString RegleaveTypeText(const char *key) { return LangText(kRegleaveTypeSection, QLatin1String(key)); }
} // namespace

frmRegleaveType::frmRegleaveType(QWidget *parent) : QDialog(parent)
{
    setObjectName(kRegleaveTypeSection);
    ToolBarFrm = new QToolBar(this);
    ToolBarFrm->setObjectName(QStringLiteral("ToolBarFrm"));
    ToolBarFrm->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ListView1 = new QListWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBarFrm);
    layout->addWidget(ListView1, 1);
    // The first text is the action's key, which the handler compares; the second is the key of its
    // caption. cmdExit has no branch of its own and ends in the else, so a further button without
    // a branch would close the dialog.
    const std::pair<const char *, const char *> buttons[] = {{"cmdAdd", "Add"}, {"cmdEdit", "Update"}, {"cmdDel", "Dele"}, {"cmdExit", "Close"}};
    for (const auto &[key, caption] : buttons) {
        QAction *action = AddNamedAction(ToolBarFrm, QLatin1String(key), RegleaveTypeText(caption));
        // The handler runs long after this loop pass, so it captures its own copy of the key.
        const QString k = QLatin1String(key);
        connect(action, &QAction::triggered, this, [this, k] {
            if (k == QLatin1String("cmdAdd"))
                AddLeaveType();
            else if (k == QLatin1String("cmdEdit"))
                UpdateLeaveType();
            else if (k == QLatin1String("cmdDel"))
                DeleteLeaveType();
            else
                reject();
        });
    }
    setWindowTitle(RegleaveTypeText("Caption"));
    LoadTypeList();
    resize(360, 420);
}

void frmRegleaveType::LoadTypeList()
{
    ListView1->clear();
    Recordset rs = ExecuteSql(QStringLiteral("select ID,cRegleaveType from RegleaveType order by ID"), QVariantList(), false);
    for (; rs.IsOpen() && !rs.Eof(); rs.MoveNext())
        ListView1->addItem(rs.Text(1));
    // A reload puts the selection back on the first row, whichever type was just added, renamed or
    // deleted.
    if (ListView1->count() > 0)
        ListView1->setCurrentRow(0);
}

void frmRegleaveType::Tell(const char *key)
{
    Ui::MsgBox(RegleaveTypeText(key), LangText(QStringLiteral("Public"), QStringLiteral("Error")), Ui::Icon::Exclamation,
               Ui::Buttons::Ok, this);
}

// Needs a list with at least one row: item(0) of an empty list is null. Both callers return early
// when the count is 0. Without a current row the first one is taken.
QString frmRegleaveType::SelectedName() const
{
    const int row = ListView1->currentRow() >= 0 ? ListView1->currentRow() : 0;
    return ListView1->item(row)->text();
}

bool frmRegleaveType::NameExists(const QString &name) const
{
    Recordset rs = ExecuteSql(QStringLiteral("select count(*) from RegleaveType where cRegleaveType=?"), {name}, false);
    return rs.IsOpen() && !rs.Eof() && rs.Value(0).toInt() > 0;
}

void frmRegleaveType::AddLeaveType()
{
    // Counted in the table and not in the list, and before the name is asked for: with 18 types
    // the 19th is still let in, with 19 the user gets Tip1 at once.
    Recordset count = ExecuteSql(QStringLiteral("select count(*) from RegleaveType"), QVariantList(), false);
    if (!count.IsOpen())
        return;
    // The calculation totals 19 positions: a 20th type would have no leave column.
    if (count.Value(0).toInt() >= kMaxLeaveTypes) {
        Tell("Tip1");
        return;
    }
    const QString name = Ui::InputBox(RegleaveTypeText("TypeNameNeed"), RegleaveTypeText("AddType"), QString(), this);
    // The trimming serves this test alone: an answer of nothing but spaces ends here, any other
    // goes on as typed.
    if (name.trimmed().isEmpty())
        return;
    if (NameExists(name)) {
        Tell("TipErr1");
        return;
    }
    // Only the name is given, the ID is left to the database.
    ExecuteSql(QStringLiteral("insert into RegleaveType(cRegleaveType) values(?)"), {name});
    LoadTypeList();
}

void frmRegleaveType::UpdateLeaveType()
{
    if (ListView1->count() == 0)
        return;
    const QString oldName = SelectedName();
    const QString name = Ui::InputBox(RegleaveTypeText("TypeNameNeed"), RegleaveTypeText("UpdateType"), QString(), this);
    if (name.trimmed().isEmpty())
        return;
    // Typing the old name again is refused too, since the table still holds it.
    if (NameExists(name)) {
        Tell("TipErr3");
        return;
    }
    // The ID stays, so leave documents, which refer to a type by type_id, carry the new name
    // without being touched.
    ExecuteSql(QStringLiteral("update RegleaveType set cRegleaveType=? where cRegleaveType=?"), {name, oldName});
    LoadTypeList();
}

void frmRegleaveType::DeleteLeaveType()
{
    if (ListView1->count() == 0)
        return;
    const QString name = SelectedName();
    // Leave documents come with the leave register; until then no document can use a type.
    if (TableExists(QStringLiteral("Regleave"))) {
        // Documents store the type's ID while the list knows its name, hence the join. If the
        // count cannot be read, the type stays.
        Recordset used = ExecuteSql(QStringLiteral("select count(*) from Regleave R,RegleaveType RT where R.type_id=RT.ID and RT.cRegleaveType=?"),
                                    {name}, false);
        if (!used.IsOpen())
            return;
        if (used.Value(0).toInt() > 0) {
            Tell("TipErr2");
            return;
        }
    }
    ExecuteSql(QStringLiteral("delete from RegleaveType where cRegleaveType=?"), {name});
    LoadTypeList();
}

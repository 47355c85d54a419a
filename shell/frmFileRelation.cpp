/*
 * Shows one lookup list in a grid and lets the operator add, rename, delete and export its
 * entries. The opener sets the list kind before the window is first shown; the kind picks a row of
 * kKinds, which supplies the table, the id column, the function number for rights and the digit
 * that ends the language keys. The first showEvent loads the list, and Reload fetches it again
 * after a saved edit or a delete. Names are edited in frmUpdateFileRelation, whose Saved and GoOn
 * decide what the list does next.
 */
#include "shell/frmFileRelation.h"

#include "core/Database.h"
#include "core/ErrorReport.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "core/Rights.h"
#include "platform/Ui.h"
#include "shell/frmExportExcel.h"
#include "shell/frmUpdateFileRelation.h"

#include <QLabel>
#include <QLineEdit>

namespace {

// The first text is the key frmMDI passes as ListKind, and it need not equal the table name beside
// it: "ProvinceBackground" stands for the table Province. The numbers 64 to 66 are also the
// function ids in frmMDI's menu table and node switch, so a change has to be made in both places.
const FileRelationKind kKinds[] = {
    {"EduBackGround", "EduBackground", "iEduId", "EduName", 64, 1},
    {"Nation", "Nation", "iNationId", "NationName", 65, 2},
    {"ProvinceBackground", "Province", "iProvinceId", "ProvinceName", 66, 3},
};

} // namespace

// The comparison is case-sensitive, so "nation" finds nothing. The result points into the static
// table above: it stays valid for the whole run and is not the caller's to delete.
const FileRelationKind *FileRelationKind::Of(const QString &listKind)
{
    for (const FileRelationKind &k : kKinds)
        if (listKind == QLatin1String(k.listKind))
            return &k;
    return nullptr;
}

frmFileRelation::frmFileRelation(QWidget *parent) : ListWindow(QStringLiteral("frmFileRelation"), 64, parent)
{
    // The kind, and with it the function whose rights apply, is set after construction, so each
    // command tests its own right.
    AddCommand(QStringLiteral("cmdAdd"), QStringLiteral("Add"), 0, [this] { cmdAdd_Click(); });
    AddCommand(QStringLiteral("cmdUpdate"), QStringLiteral("Update"), 0, [this] { cmdUpdate_Click(); });
    AddCommand(QStringLiteral("cmdDel"), QStringLiteral("Dele"), 0, [this] { cmdDel_Click(); });
    AddCommand(QStringLiteral("cmdExcel"), QStringLiteral("Export"), 0, [this] { cmdExcel_Click(); });
    AddCommand(QStringLiteral("cmdAll"), QStringLiteral("SeleAll"), 0, [this] { SelectAll(); });
    AddCommand(QStringLiteral("cmdAllDel"), QStringLiteral("DeleAll"), 0, [this] { ClearAll(); });
    AddCommand(QStringLiteral("cmdClose"), QStringLiteral("Close"), 0, [this] { CloseWindow(); });
}

void frmFileRelation::SetListKind(const QString &kind)
{
    m_listKind = kind;
    // Each list carries its own caption, so that three open lists are told apart.
    if (FileRelationKind::Of(kind))
        setWindowTitle(KindText(QStringLiteral("Caption")));
}

int frmFileRelation::KindFunctionId() const
{
    const FileRelationKind *k = FileRelationKind::Of(m_listKind);
    return k ? k->functionId : FunctionId();
}

// A kind that kKinds does not hold reads the texts ending in 1, those of the education list.
QString frmFileRelation::KindText(const QString &prefix) const
{
    const FileRelationKind *k = FileRelationKind::Of(m_listKind);
    return Text(prefix + QString::number(k ? k->keyDigit : 1));
}

void frmFileRelation::showEvent(QShowEvent *event)
{
    ListWindow::showEvent(event);
    if (!m_loaded) { // the window loads its list when it is first shown, after the opener set it up
        m_loaded = true;
        LoadData();
    }
}

// The list queries select an empty text, the id and the name, which land in columns 1 to 3. Column
// 1 is the tick box; cmdUpdate_Click and cmdDel_Click read the id from column 2 and the name from
// column 3, so the column order is shared by the query, this layout and those commands.
void frmFileRelation::FormatGrid()
{
    CoolGrid *grid = Grid();
    grid->SetFormatString(KindText(QStringLiteral("FormatString")));
    grid->SetColBoolean(1);
    grid->SetRowHeightMin(300);
    grid->SetColWidth(1, 500);
    grid->SetColWidth(2, 1000);
    grid->SetColWidth(3, 3000);
}

void frmFileRelation::GridDoubleClicked(int row)
{
    Q_UNUSED(row);
    cmdUpdate_Click();
}

// Row 0 is the header, so an empty list still has one row.
bool frmFileRelation::HasRows() const { return Grid()->Rows() > 1; }

bool frmFileRelation::TestRight(int position) const
{
    const int id = KindFunctionId();
    if (HasRight(gUserRights, id, position))
        return true;
    ShowNoRight(position, QString::number(id));
    return false;
}

void frmFileRelation::Reload()
{
    ReopenConnection();
    LoadData();
}

void frmFileRelation::cmdAdd_Click()
{
    if (!FileRelationKind::Of(m_listKind))
        return;
    // Save-and-add-another opens a fresh editor, with its own right test, after the last one closed.
    for (;;) {
        if (!TestRight(RightKind::Add))
            return;
        // The editor lives for one pass of the loop, so the next entry starts with empty fields
        // and no leftover Saved or GoOn.
        frmUpdateFileRelation editor(this);
        editor.ListKind = m_listKind;
        editor.Mode = QStringLiteral("new");
        editor.findChild<QLineEdit *>(QStringLiteral("txtFileNo"))->hide();
        editor.findChild<QLabel *>(QStringLiteral("Label1_0"))->hide();
        editor.setWindowTitle(KindText(QStringLiteral("Add")));
        Ui::RunModal(&editor);
        // The list is reloaded before GoOn is looked at, so an entry just saved is already in the
        // list behind the next editor.
        if (editor.Saved())
            Reload();
        if (!editor.GoOn())
            return;
    }
}

void frmFileRelation::cmdUpdate_Click()
{
    if (!HasRows() || !FileRelationKind::Of(m_listKind))
        return;
    if (!TestRight(RightKind::Change))
        return;
    // With no current row, or the header as the current one, the first entry is edited; HasRows
    // has made sure that row 1 exists.
    const int row = Grid()->Row() > 0 ? Grid()->Row() : 1;
    frmUpdateFileRelation editor(this);
    editor.ListKind = m_listKind;
    editor.Mode = QStringLiteral("update");
    editor.findChild<QLineEdit *>(QStringLiteral("txtFileNo"))->setText(Grid()->TextMatrix(row, 2));
    editor.findChild<QLineEdit *>(QStringLiteral("txtFileTextContext"))->setText(Grid()->TextMatrix(row, 3));
    editor.setWindowTitle(KindText(QStringLiteral("Update")));
    Ui::RunModal(&editor);
    if (editor.Saved())
        Reload();
    if (editor.GoOn()) // save-and-add-another after a rename goes on with a new entry
        cmdAdd_Click();
}

void frmFileRelation::cmdDel_Click()
{
    const FileRelationKind *kind = FileRelationKind::Of(m_listKind);
    if (!HasRows() || !kind)
        return;
    if (!TestRight(RightKind::Delete))
        return;
    const QString errorTitle = LangText(QStringLiteral("Public"), QStringLiteral("Error"));
    // Nothing ticked is said before any question is asked.
    const QVector<int> ticked = Grid()->TickedRows();
    if (ticked.isEmpty()) {
        Ui::MsgBox(KindText(QStringLiteral("ErrTip")), errorTitle, Ui::Icon::Exclamation, Ui::Buttons::Ok, this);
        return;
    }
    if (Ui::MsgBox(KindText(QStringLiteral("DeleAsk")), LangText(QStringLiteral("Public"), QStringLiteral("Question")),
                   Ui::Icon::Question, Ui::Buttons::OkCancel, this)
        != Ui::Answer::Ok) {
        Reload();
        return;
    }
    // Table and column names cannot be bound as parameters, so they come from the constants in
    // kKinds, while the id is bound. For nations the text is "delete from Nation where
    // iNationId=?".
    const QString sql = QStringLiteral("delete from %1 where %2=?")
                            .arg(QLatin1String(kind->table), QLatin1String(kind->idColumn));
    // The ticked row numbers stay right during the loop because the grid is not changed until the
    // Reload after it. A row whose id does not read as a whole number is passed over.
    for (int row : ticked) {
        bool ok = false;
        const qlonglong id = Grid()->TextMatrix(row, 2).trimmed().toLongLong(&ok);
        if (ok)
            ExecuteSql(sql, {id});
    }
    Reload();
}

void frmFileRelation::cmdExcel_Click()
{
    if (!HasRows())
        return;
    frmExportExcel exporter(this);
    exporter.CallerName = QStringLiteral("frmFileRelation");
    Ui::RunModal(&exporter);
}

/*
 * Keeps one list query in parts and runs it with different columns for the screen and for print. A
 * subclass adds boxes to Frame1, places them with PlaceFrame and sets the fixed part with
 * SetBaseQuery; each Search then appends conditions, with the parameters in the same order as
 * their placeholders. PrintRows repeats the latest search. Changes go through DeleteTicked and
 * RunNewEntries, which reload the list once the work is done.
 */
#include "attendance/RegisterList.h"

#include "attendance/EntryEditor.h"
#include "core/Codes.h"
#include "core/Dialect.h"
#include "core/ErrorReport.h"
#include "core/Globals.h"
#include "core/Rights.h"
#include "core/WorkstationClock.h"
#include "core/LangText.h"
#include "core/TextRules.h"
#include "platform/Ui.h"
#include "shell/RecordListPrint.h"
#include "records/ReportControls.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

RegisterList::RegisterList(const QString &section, int functionId, QWidget *parent)
    : BoundListWindow(section, functionId, parent)
{
    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    cmbDepart = AddDepartBox(Frame1, Text(QStringLiteral("All")));
    // It takes a prefix of number, name or card: the name is the longest of them.
    txtEmpId = AddEmployeeBox(Frame1, QStringLiteral("vEmp_name"));
}

QLineEdit *RegisterList::AddBox(const QString &name)
{
    auto *box = new QLineEdit(Frame1);
    box->setObjectName(name);
    return box;
}

// The leading :: calls the free function of the same name; without it the member would hide that
// function.
QPushButton *RegisterList::AddBrowseButton(const QString &name) { return ::AddBrowseButton(Frame1, name); }

QDateEdit *RegisterList::AddDateBox(const QString &name, const QDate &date)
{
    auto *d = new QDateEdit(date, Frame1);
    d->setObjectName(name);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setCalendarPopup(true);
    return d;
}

QLabel *RegisterList::AddCaption(const QString &name, const QString &key)
{
    auto *label = new QLabel(Text(key), Frame1);
    label->setObjectName(name);
    return label;
}

void RegisterList::PlaceFrame(const QList<QList<QWidget *>> &rows)
{
    auto *frame = new QVBoxLayout(Frame1);
    for (const QList<QWidget *> &controls : rows) {
        auto *row = new QHBoxLayout;
        for (QWidget *w : controls) {
            // Dates show whole; a typed number or name has room for its usual length.
            if (qobject_cast<QDateEdit *>(w))
                w->setMinimumWidth(w->sizeHint().width());
            else if (qobject_cast<QLineEdit *>(w))
                w->setMinimumWidth(w->fontMetrics().horizontalAdvance(QStringLiteral("QJ-240305-00000")));
            row->addWidget(w);
        }
        row->addStretch(1);
        frame->addLayout(row);
    }
    if (auto *box = qobject_cast<QVBoxLayout *>(layout()))
        box->insertWidget(1, Frame1);
}

// Has to run before Search, which extends the text left in the shared gSqlTemp. The department
// condition starts with "and", so `from` must already contain a where clause.
void RegisterList::SetBaseQuery(const QString &select, const QString &printSelect, const QString &from)
{
    m_select = select;
    m_printSelect = printSelect;
    m_from = from;
    m_baseParams.clear();
    if (!gUserDeparts.isEmpty()) {
        m_from += QStringLiteral(" and E.vDepart") + gDepartFilter.sql;
        m_baseParams = gDepartFilter.params;
    }
    gSqlTemp = m_select + m_from;
    gListSql = gSqlTemp;
}

// Typed text wins over the department box. Index 0 of that box is the entry for all departments
// and -1 means nothing is selected, so neither adds a condition.
QString RegisterList::SelectionCondition(QVariantList *params) const
{
    const QString typed = txtEmpId->text();
    if (!typed.trimmed().isEmpty()) {
        return QStringLiteral(" and ")
               + TypedSearch({QStringLiteral("E.vemp_id"), QStringLiteral("E.vEmp_name"), QStringLiteral("E.vCardNo")}, typed, params);
    }
    if (cmbDepart->currentIndex() > 0) {
        *params << cmbDepart->currentText();
        return QStringLiteral(" and D.vDepart=?");
    }
    return QString();
}

void RegisterList::Search(const QString &conditions, const QVariantList &params)
{
    m_searched = true;
    m_conditions = conditions;
    // The department values come first because their placeholders stand in the base query, ahead
    // of those in the conditions.
    m_params = m_baseParams + params;
    SetList(gSqlTemp + conditions, m_params);
}

// Uses the conditions and values kept by the last Search, so boxes changed since then do not
// affect the print.
void RegisterList::PrintRows(const QString &dataSet)
{
    // Before the first search the list holds nothing, and so does the print.
    if (!m_searched)
        return;
    PrintRecordList(this, ACRptEngine1, dataSet, m_printSelect + m_from + m_conditions, m_params);
}

bool RegisterList::Empty() const { return Grid()->Rows() <= Grid()->FixedRows(); }

// A current row inside the header is raised to the first data row: with one fixed row and Row() at
// 0, row 1 is read.
QString RegisterList::Current(int col) const
{
    return Empty() ? QString() : Grid()->TextMatrix(qMax(Grid()->Row(), Grid()->FixedRows()), col).trimmed();
}

// The ticked row numbers are collected before the first removal, so `remove` must leave the grid's
// rows in place; the list is reloaded only after the last call.
void RegisterList::DeleteTicked(const QString &noneKey, const std::function<void(int)> &remove)
{
    const QString title = LangText(QStringLiteral("Public"), QStringLiteral("Error"));
    if (Ui::MsgBox(Text(QStringLiteral("DeleAsk")), title, Ui::Icon::Exclamation, Ui::Buttons::YesNo, this) != Ui::Answer::Yes)
        return;
    const QVector<int> ticked = Grid()->TickedRows();
    for (int row : ticked)
        remove(row);
    LoadData();
    if (ticked.isEmpty())
        Ui::MsgBox(Text(noneKey), title, Ui::Icon::Exclamation, Ui::Buttons::Ok, this);
}

void RegisterList::BrowseInto(QLineEdit *box, const QString &mode) { ::BrowseInto(box, mode, this); }

void RegisterList::FormatRegisterGrid(const QList<int> &widths)
{
    CoolGrid *grid = Grid();
    grid->SetCols(int(widths.size()));
    grid->SetFormatString(Text(QStringLiteral("FormatString")));
    grid->SetRowHeightMin(300);
    grid->SetColBoolean(1, true);
    grid->SetEditableCols({1});
    // Starts at 1: widths[0] counts towards the number of columns but is not applied.
    for (int c = 1; c < widths.size(); ++c)
        grid->SetColWidth(c, widths[c]);
}

// Each pass checks the right and fetches a number again, after the previous entry was saved, so
// that the new number can follow the one just stored.
void RegisterList::RunNewEntries(const QString &kind, const std::function<EntryEditor *()> &makeEditor,
                                 const std::function<void()> &reload)
{
    for (bool next = true; next;) {
        next = false;
        if (!HasRight(gUserRights, FunctionId(), RightKind::Add)) {
            ShowNoRight(RightKind::Add, QString::number(FunctionId()));
            return;
        }
        QString number;
        try {
            number = GetNextCode(kind, WorkstationToday());
        } catch (const RuntimeError &e) {
            ShowErrorMessage(windowTitle(), QStringLiteral("cmdNew_Click"), e);
            return;
        }
        // `makeEditor` hands over ownership, and the window is deleted at the end of each pass, so
        // it must return a new heap object each time. GoOn is read before that deletion.
        std::unique_ptr<EntryEditor> editor(makeEditor());
        editor->txtId->setText(number);
        if (Ui::RunModal(editor.get()) == QDialog::Accepted) {
            reload();
            next = editor->GoOn;
        }
    }
}

/*
 * Limits typed text to the length that ColumnTextLength gives for a table column. Line edits and
 * grid cell editors get a maximum length, while a multi-line box is checked by FitsItsColumn when
 * it is saved. Remember stores the column and its length as dynamic properties on the box or
 * delegate, and the query functions read them back from there.
 */
#include "shell/ColumnLimit.h"

#include "core/ColumnLengths.h"
#include "core/LangText.h"
#include "platform/Ui.h"
#include "shell/CoolGrid.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyledItemDelegate>

namespace {

const char *const kLimitedColumn = "limitedColumn";
const char *const kLength = "columnLength";

// The cell editor of a typed grid column: a line that takes no more than the column holds.
class LimitedCellDelegate : public QStyledItemDelegate {
public:
    LimitedCellDelegate(int length, QObject *parent) : QStyledItemDelegate(parent), m_length(length) {}
    int Length() const { return m_length; }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        // Only a line edit can be limited; any other editor the base class creates for the cell's
        // type is passed on unchanged.
        if (auto *line = qobject_cast<QLineEdit *>(editor))
            line->setMaxLength(m_length);
        return editor;
    }

private:
    int m_length;
};

void Remember(QObject *holder, const QString &table, const QString &column, int length)
{
    holder->setProperty(kLimitedColumn, QString(table + QLatin1Char('.') + column));
    holder->setProperty(kLength, length);
}

} // namespace

int LimitToColumn(QLineEdit *box, const QString &table, const QString &column)
{
    const int length = ColumnTextLength(table, column);
    if (box && length > 0) {
        box->setMaxLength(length);
        Remember(box, table, column, length);
    }
    return length;
}

int LimitToColumn(QComboBox *box, const QString &table, const QString &column)
{
    // A combo box without an edit line takes no typed text, so there is nothing to limit; the
    // caller still gets the column's length.
    if (!box || !box->lineEdit())
        return ColumnTextLength(table, column);
    return LimitToColumn(box->lineEdit(), table, column);
}

int LimitToColumn(QPlainTextEdit *box, const QString &table, const QString &column)
{
    // A column without a length is remembered too: the box is known to write it.
    const int length = ColumnTextLength(table, column);
    if (box)
        Remember(box, table, column, length);
    return length;
}

int LimitToColumn(CoolGrid *grid, int col, const QString &table, const QString &column)
{
    const int length = ColumnTextLength(table, column);
    if (!grid || length <= 0)
        return length;
    auto *delegate = new LimitedCellDelegate(length, grid);
    Remember(delegate, table, column, length);
    QAbstractItemDelegate *old = grid->itemDelegateForColumn(col);
    // A view does not own its delegates, so the replaced one is deleted here, but only if the grid
    // is its parent; others belong to someone else. deleteLater waits until control returns to the
    // event loop, in case the old delegate is still in use.
    grid->setItemDelegateForColumn(col, delegate);
    if (old && old->parent() == grid)
        old->deleteLater();
    return length;
}

QString LimitedColumn(const QWidget *box) { return box ? box->property(kLimitedColumn).toString() : QString(); }

QString LimitedColumn(const CoolGrid *grid, int col)
{
    // A column with no delegate of its own, or with one of another class, gives a null pointer
    // here and so counts as not limited.
    const auto *delegate = grid ? dynamic_cast<const LimitedCellDelegate *>(grid->itemDelegateForColumn(col)) : nullptr;
    return delegate ? delegate->property(kLimitedColumn).toString() : QString();
}

int CellEditLimit(const CoolGrid *grid, int col)
{
    const auto *delegate = grid ? dynamic_cast<const LimitedCellDelegate *>(grid->itemDelegateForColumn(col)) : nullptr;
    return delegate ? delegate->Length() : -1;
}

bool FitsItsColumn(QPlainTextEdit *box)
{
    if (!box)
        return true;
    // A box that was never limited has no such property, which reads as 0 and passes. With a
    // length of 50, a text of 50 characters passes and one of 51 is refused; a line break counts
    // as one character.
    const int length = box->property(kLength).toInt();
    if (length <= 0 || box->toPlainText().size() <= length)
        return true;
    Ui::MsgBox(LangText(QStringLiteral("Public"), QStringLiteral("TextTooLong")).arg(length),
               LangText(QStringLiteral("Public"), QStringLiteral("Error")), Ui::Icon::Exclamation);
    box->setFocus();
    return false;
}

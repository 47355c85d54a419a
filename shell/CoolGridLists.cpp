/*
 * Gives a grid column a drop-down editor driven by one list text, and lets code end a running
 * edit. SetColComboList puts a delegate holding the list on the column; the delegate parses that
 * text whenever an editor opens, showing the texts and carrying the values as item data. The view
 * fills the editor from the cell and writes the choice back through the model's edit role.
 * ColComboList reads the list back from the delegate, where it is kept.
 */
#include "shell/CoolGridLists.h"

#include "shell/CoolGrid.h"

#include <QComboBox>
#include <QStyledItemDelegate>

namespace {

// ComboListValues and ComboListTexts both start from this, so index i is the same entry in both:
// "a||b|" gives a and b.
QStringList Entries(const QString &list)
{
    QStringList out;
    for (const QString &entry : list.split(QLatin1Char('|')))
        if (!entry.isEmpty())
            out << entry;
    return out;
}

// The drop-down of one column: a fixed list, the chosen entry's value written at once.
class ComboListDelegate : public QStyledItemDelegate {
public:
    ComboListDelegate(const QString &list, QObject *parent) : QStyledItemDelegate(parent), m_list(list) {}

    QString List() const { return m_list; }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *combo = new QComboBox(parent);
        combo->setObjectName(QStringLiteral("ComboList"));
        const QStringList values = ComboListValues(m_list), texts = ComboListTexts(m_list);
        for (int i = 0; i < values.size(); ++i)
            combo->addItem(texts.at(i), values.at(i));
        // Choosing an entry ends the edit: the cell holds the choice at once.
        connect(combo, &QComboBox::activated, this, [this, combo] {
            // createEditor is const but the signals are not, hence the cast. The commit has to
            // precede the close, which gives up the editor that setModelData reads.
            auto *self = const_cast<ComboListDelegate *>(this);
            emit self->commitData(combo);
            emit self->closeEditor(combo, QAbstractItemDelegate::NoHint);
        });
        return combo;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *combo = static_cast<QComboBox *>(editor);
        // A value missing from the list gives index -1: nothing is selected and setModelData
        // leaves the cell as it was. Setting the index from code does not emit activated, so
        // filling the editor does not end the edit.
        combo->setCurrentIndex(combo->findData(index.data(Qt::EditRole).toString()));
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        auto *combo = static_cast<QComboBox *>(editor);
        if (combo->currentIndex() >= 0)
            model->setData(index, combo->currentData().toString(), Qt::EditRole);
    }

    // A column fitted narrower than its entries (an empty day of a rule) still opens a drop-down
    // that shows them: the editor takes the room it needs over its neighbours while it is open.
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        QRect rect = option.rect;
        rect.setWidth(qMax(rect.width(), editor->sizeHint().width()));
        editor->setGeometry(rect);
    }

private:
    QString m_list;
};

} // namespace

QStringList ComboListValues(const QString &list)
{
    QStringList out;
    for (const QString &entry : Entries(list))
        out << entry.section(QLatin1Char('\t'), 0, 0);
    return out;
}

QStringList ComboListTexts(const QString &list)
{
    QStringList out;
    for (const QString &entry : Entries(list))
        out << QString(entry).replace(QLatin1Char('\t'), QStringLiteral("  "));
    return out;
}

void SetColComboList(CoolGrid *grid, int col, const QString &list)
{
    QAbstractItemDelegate *old = grid->itemDelegateForColumn(col);
    if (list.isEmpty()) {
        grid->setItemDelegateForColumn(col, nullptr);
    } else {
        grid->setItemDelegateForColumn(col, new ComboListDelegate(list, grid));
    }
    // The view does not own a column delegate, so a replaced list delegate is released here; one
    // of another kind is left to whoever set it. deleteLater lets a signal still being emitted
    // finish.
    if (dynamic_cast<ComboListDelegate *>(old))
        old->deleteLater();
}

QString ColComboList(const CoolGrid *grid, int col)
{
    const auto *d = dynamic_cast<const ComboListDelegate *>(grid->itemDelegateForColumn(col));
    return d ? d->List() : QString();
}

void CommitGridEdit(CoolGrid *grid)
{
    const QModelIndex index = grid->currentIndex();
    // The view gives the open editor of a cell as its index widget; without one there is nothing
    // to end.
    QWidget *editor = index.isValid() ? grid->indexWidget(index) : nullptr;
    if (!editor)
        return;
    QAbstractItemDelegate *delegate = grid->itemDelegateForIndex(index);
    emit delegate->commitData(editor);
    emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
}

/*
 * Gives the person editors their common steps around a save. An editor first passes its card box
 * through TakeCardEntry, then writes the row with WriteRow, and finally calls FinishSave, which
 * depends on the result the write left in gLastSqlOk.
 */
#include "personnel/PersonEditor.h"

#include "core/CardNumber.h"
#include "core/Database.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "core/TextRules.h"
#include "shell/PersonnelUi.h"
#include "platform/NamedControl.h"

#include <QAbstractButton>
#include <QDateEdit>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace PersonEditor {

QDateEdit *DatePicker(const char *name, QWidget *parent)
{
    auto *d = NamedControl<QDateEdit>(name, parent);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setCalendarPopup(true);
    d->setDate(QDate::currentDate());
    return d;
}

// Controls are found by object name, so they must exist before this is called. A name that is not
// found, or a control of another kind, is skipped silently.
void SetCaptions(QWidget *window, const QString &section, std::initializer_list<Caption> captions)
{
    for (const Caption &c : captions) {
        QWidget *w = window->findChild<QWidget *>(QLatin1String(c.control));
        const QString text = LangText(section, QLatin1String(c.key));
        if (auto *l = qobject_cast<QLabel *>(w))
            l->setText(text);
        else if (auto *b = qobject_cast<QAbstractButton *>(w))
            b->setText(text);
        else if (auto *g = qobject_cast<QGroupBox *>(w))
            g->setTitle(text);
    }
}

bool TakeCardEntry(QLineEdit *box, const QString &notCardText, QWidget *window, CardForms *card)
{
    const QString entry = box->text().trimmed();
    box->setText(entry);
    if (entry.isEmpty())
        return true;
    // The digit test comes first, so that other text gets the caller's own message and is not
    // passed on for conversion.
    CardFault fault = IsDecimalDigits(entry) ? CardFault::None : CardFault::NotCard;
    if (fault == CardFault::None)
        *card = CardFormsFromEntry(entry, &fault);
    if (fault != CardFault::None) {
        Personnel::ErrorBox(fault == CardFault::NotCard ? notCardText : CardFaultText(fault), Ui::Icon::Exclamation,
                            Ui::Buttons::Ok, window);
        box->setFocus();
        return false;
    }
    box->setText(card->shown());
    return true;
}

// `columns` and `values` must have the same length and order. Only the values are bound; table and
// column names become part of the SQL text, so pass fixed names.
void WriteRow(const QString &table, QStringList columns, QVariantList values, const QString &keyColumn,
              const QVariant &key, bool exists, bool insertKey)
{
    // A null QString would be bound as NULL, so it is replaced by an empty one that is not null.
    for (QVariant &v : values)
        if (v.typeId() == QMetaType::QString && v.toString().isNull())
            v = QStringLiteral("");
    if (exists) {
        QStringList sets;
        for (const QString &c : columns)
            sets << c + QStringLiteral("=?");
        // The key goes last to match the where clause: columns a and b give "a=?,b=?" and then the
        // key's placeholder.
        values << key;
        ExecuteSql(QStringLiteral("update ") + table + QStringLiteral(" set ") + sets.join(QLatin1Char(','))
                       + QStringLiteral(" where ") + keyColumn + QStringLiteral("=?"),
                   values);
        return;
    }
    if (insertKey) {
        columns.prepend(keyColumn);
        values.prepend(key);
    }
    // Counted after the key may have been added, so each column gets its own placeholder.
    const QStringList marks(columns.size(), QStringLiteral("?"));
    ExecuteSql(QStringLiteral("insert into ") + table + QLatin1Char('(') + columns.join(QLatin1Char(','))
                   + QStringLiteral(") values(") + marks.join(QLatin1Char(',')) + QLatin1Char(')'),
               values);
}

bool FinishSave(QDialog *editor, QObject *listWindow)
{
    if (!gLastSqlOk)
        return false;
    ReopenConnection();
    editor->accept();
    // The slot is called by name, so the list window must offer cmdFind_Click as a slot or
    // invokable method.
    if (listWindow)
        QMetaObject::invokeMethod(listWindow, "cmdFind_Click");
    return true;
}

} // namespace PersonEditor

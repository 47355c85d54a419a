// What the two person editors share (the employee editor and the temporary-card editor): their
// date pickers and captions, the card box's check, the one write of the edited row and the steps
// after a save.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <initializer_list>

struct CardForms;
class QDateEdit;
class QDialog;
class QLineEdit;
class QObject;
class QWidget;

namespace PersonEditor {

// A calendar date picker showing "yyyy-MM-dd", set to today.
QDateEdit *DatePicker(const char *name, QWidget *parent);

// A control of `window` (label, button or frame) and the key of its caption in `section`.
struct Caption {
    const char *control;
    const char *key;
};
void SetCaptions(QWidget *window, const QString &section, std::initializer_list<Caption> captions);

// The card box: digits only, at most 32 bits, an empty box meaning no card (`card` stays empty).
// A refusal shows `notCardText` (or the fault's own text) and puts the focus on the box; a card
// is written back in its shown form.
bool TakeCardEntry(QLineEdit *box, const QString &notCardText, QWidget *window, CardForms *card);

// The edited row in one statement: the row whose `keyColumn` is `key` is changed when `exists`,
// else a row is added (with the key when `insertKey`). Empty texts are stored as the empty text,
// never NULL.
void WriteRow(const QString &table, QStringList columns, QVariantList values, const QString &keyColumn,
              const QVariant &key, bool exists, bool insertKey);

// After a write: false when it failed; else the connection is reopened, the editor closes and
// the list that opened it lists again.
bool FinishSave(QDialog *editor, QObject *listWindow);

} // namespace PersonEditor

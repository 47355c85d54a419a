#include "shell/ColumnLimit.h"

#include "core/ColumnLengths.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>

int LimitToColumn(QLineEdit *box, const QString &table, const QString &column)
{
    const int length = ColumnTextLength(table, column);
    if (box && length > 0)
        box->setMaxLength(length);
    return length;
}

int LimitToColumn(QComboBox *box, const QString &table, const QString &column)
{
    if (!box || !box->lineEdit())
        return ColumnTextLength(table, column);
    return LimitToColumn(box->lineEdit(), table, column);
}

int LimitToColumn(QPlainTextEdit *box, const QString &table, const QString &column)
{
    const int length = ColumnTextLength(table, column);
    if (!box || length <= 0)
        return length;
    QObject::connect(box, &QPlainTextEdit::textChanged, box, [box, length] {
        const QString text = box->toPlainText();
        if (text.size() <= length)
            return;
        QTextCursor cursor = box->textCursor();
        const int position = qMin(cursor.position(), length);
        box->setPlainText(text.left(length));
        cursor = box->textCursor();
        cursor.setPosition(position);
        box->setTextCursor(cursor);
    });
    return length;
}

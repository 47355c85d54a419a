/*
 * Builds checkable list entries and turns their ticks into SQL text with bound values. Row 0 is
 * the "All" entry; the other rows carry their database value in Qt::UserRole. KeepAllApart
 * maintains the ticks, and both TickedCondition forms read them through TickedValues, appending
 * one value to params per question mark, in the same order.
 */
#include "records/TickList.h"

#include <QListWidget>
#include <QSignalBlocker>
#include <QStringList>

QListWidgetItem *AddTickItem(QListWidget *list, const QString &text, const QVariant &value)
{
    auto *item = new QListWidgetItem(text, list);
    item->setData(Qt::UserRole, value);
    item->setCheckState(Qt::Unchecked);
    return item;
}

QListWidgetItem *AddDoorTickItem(QListWidget *list, const QString &doorId, const QString &doorName)
{
    return AddTickItem(list, doorId + QLatin1Char('(') + doorName + QLatin1Char(')'), doorId);
}

void KeepAllApart(QListWidget *list, QListWidgetItem *changed)
{
    // Each setCheckState below would otherwise emit itemChanged and could lead a connected handler
    // back in here.
    const QSignalBlocker quiet(list);
    if (list->row(changed) == 0 && changed->checkState() == Qt::Checked) {
        for (int i = 1; i < list->count(); ++i)
            list->item(i)->setCheckState(Qt::Unchecked);
    } else {
        // Unticking an entry lands here too, row 0 included. Row 0 must exist.
        list->item(0)->setCheckState(Qt::Unchecked);
    }
}

namespace {
// The values of the ticked entries below "All"; none when "All" is ticked.
QVariantList TickedValues(const QListWidget *list)
{
    QVariantList values;
    if (list->count() == 0 || list->item(0)->checkState() == Qt::Checked)
        return values;
    for (int i = 1; i < list->count(); ++i) {
        const QListWidgetItem *item = list->item(i);
        if (item->checkState() == Qt::Checked)
            values << item->data(Qt::UserRole);
    }
    return values;
}
} // namespace

QString TickedCondition(const QListWidget *list, const QString &column, QVariantList *params)
{
    const QVariantList values = TickedValues(list);
    if (values.isEmpty())
        return QString();
    // Two ticked entries on column c give " and c in(?,?)" and two appended values.
    QStringList marks;
    for (const QVariant &v : values) {
        marks << QStringLiteral("?");
        *params << v;
    }
    return QStringLiteral(" and ") + column + QStringLiteral(" in(") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
}

QString TickedCondition(const QListWidget *list, const QString &column1, const QString &column2, QVariantList *params)
{
    const QVariantList values = TickedValues(list);
    if (values.isEmpty())
        return QString();
    // The outer brackets are needed because "and" binds tighter than "or" and other conditions
    // precede this one. Two entries give two pairs and four values.
    const QString pair = QLatin1Char('(') + column1 + QStringLiteral("=? and ") + column2 + QStringLiteral("=?)");
    QStringList pairs;
    for (const QVariant &v : values) {
        const QVariantList both = v.toList();
        pairs << pair;
        *params << both.value(0) << both.value(1);
    }
    return QStringLiteral(" and (") + pairs.join(QStringLiteral(" or ")) + QLatin1Char(')');
}

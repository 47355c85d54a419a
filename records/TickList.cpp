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
    const QSignalBlocker quiet(list);
    if (list->row(changed) == 0 && changed->checkState() == Qt::Checked) {
        for (int i = 1; i < list->count(); ++i)
            list->item(i)->setCheckState(Qt::Unchecked);
    } else {
        list->item(0)->setCheckState(Qt::Unchecked);
    }
}

QString TickedCondition(const QListWidget *list, const QString &column, QVariantList *params)
{
    if (list->count() == 0 || list->item(0)->checkState() == Qt::Checked)
        return QString();
    QStringList marks;
    for (int i = 1; i < list->count(); ++i) {
        const QListWidgetItem *item = list->item(i);
        if (item->checkState() != Qt::Checked)
            continue;
        marks << QStringLiteral("?");
        *params << item->data(Qt::UserRole);
    }
    if (marks.isEmpty())
        return QString();
    return QStringLiteral(" and ") + column + QStringLiteral(" in(") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
}

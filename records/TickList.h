// Filter lists of the record reports: ticked entries under a first entry "<All>"; ticking "All"
// clears the others and ticking another clears "All".
#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

class QListWidget;
class QListWidgetItem;

// An unticked entry carrying `value`.
QListWidgetItem *AddTickItem(QListWidget *list, const QString &text, const QVariant &value = QVariant());
// A door's entry, carrying its id: "M0001-1(Main gate)" in every door list of the reports.
QListWidgetItem *AddDoorTickItem(QListWidget *list, const QString &doorId, const QString &doorName);
// After `changed` was ticked or unticked: "All" and the other entries exclude each other. The
// list's own change signals stay quiet meanwhile.
void KeepAllApart(QListWidget *list, QListWidgetItem *changed);
// " and <column> in(?,…)" for the ticked entries, their values appended to `params`; "" when
// "All" or nothing is ticked. An entry's value is the one it carries.
QString TickedCondition(const QListWidget *list, const QString &column, QVariantList *params);
// The same for entries that carry two values (a QVariantList, e.g. door and reader):
// " and ((<column1>=? and <column2>=?) or …)"; "" when "All" or nothing is ticked.
QString TickedCondition(const QListWidget *list, const QString &column1, const QString &column2, QVariantList *params);

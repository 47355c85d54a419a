// Shared set-up of the meeting tests: readers on doors, employees, meetings with attendees, and
// the rows of a tree list.
#pragma once

#include "../support/SqlChecks.h"
#include "../doors/DoorFixture.h"

#include "core/WorkstationClock.h"
#include "core/TextRules.h"
#include "meeting/MeetingWindows.h"

#include <QAbstractButton>
#include <QTreeWidget>

// A door with its readers, without a controller conversation.
inline void AddDoor(const QString &macId, const QString &doorId, const QList<int> &readers)
{
    Exec(QStringLiteral("insert into MJ_DoorInfo(cMacId,cDoorId,vDoorName) values(?,?,?)"), {macId, doorId, doorId + QStringLiteral(" door")});
    for (int r : readers)
        Exec(QStringLiteral("insert into MJ_ReadInfo(cMacId,cDoorId,cReadId,vImpact) values(?,?,?,'In')"), {macId, doorId, r});
}

// An employee with a card ("C" + id) unless `withCard` is false.
inline void AddEmployee(const QString &id, const QString &depart, bool withCard = true)
{
    Exec(QStringLiteral("insert into Employee(vEmp_id,vEmp_name,vDepart,vCardNo,vCardNoD) values(?,?,?,?,?)"),
         {id, QStringLiteral("Name ") + id, depart, withCard ? QStringLiteral("C") + id : QString(), withCard ? id : QString()});
}

// A stored meeting with its six role rows and its attendees (id, role, way, sign time).
struct Attendee {
    QString empId;
    int role = 0, way = 0;
    QString time;
};
inline void AddMeeting(const QString &no, const QString &place, const QString &begin, const QString &at, const QString &end,
                       const QList<Attendee> &attendees)
{
    Exec(QStringLiteral("insert into Meeting(MeetingNO,MeetingName,MeetingAddress,MeetingDateTime,SignBeginTime,SignEndTime) "
                        "values(?,?,?,?,?,?)"),
         {no, QStringLiteral("M ") + no, place, at, begin, end});
    for (int r = 0; r < 6; ++r)
        Exec(QStringLiteral("insert into MeetingAnalysis(vMeetingNO,vMeetingIdentfy) values(?,?)"), {no, r});
    for (const Attendee &a : attendees)
        Exec(QStringLiteral("insert into MeetingSign(vMeetingNO,vEmpId,vMeetingIdenty,vSeatNO,vSignWay,vSignTime) values(?,?,?,0,?,?)"),
             {no, a.empId, a.role, a.way, a.time.isEmpty() ? QVariant() : QVariant(a.time)});
}

inline QStringList ListTexts(const QTreeWidget *list, int col = 0)
{
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out << list->topLevelItem(i)->text(col);
    return out;
}

inline QTreeWidgetItem *ItemOf(QTreeWidget *list, const QString &first, const QString &second = QString(), int col = 0)
{
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = list->topLevelItem(i);
        if (item->text(col) == first && (second.isNull() || item->text(col + 1) == second))
            return item;
    }
    return nullptr;
}

inline bool Press(QWidget *window, const char *name)
{
    auto *b = window->findChild<QAbstractButton *>(QLatin1String(name));
    if (!b || !b->isEnabled()) {
        qWarning("cannot press %s", name);
        return false;
    }
    b->click();
    return true;
}

// A person's card number changes (a new card read for an employee, a lost card replaced): the
// employee row and every card-bearing table move to the new card in one transaction, the old
// card's rights leave the controllers ("1E") before it and the new card's rights reach them ("1D")
// after it. Controllers that did not confirm are reported once at the end, with the card and the
// doors, so a replaced card never goes on opening doors unnoticed.
#pragma once

#include "core/CardNumber.h"
#include "rights/RightCommands.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class QWidget;
class RightSender;
struct SqlStatement;

struct CardChangeResult {
    bool found = false;        // the employee exists
    bool refused = false;      // the new card cannot be given (RefuseUnheldCard): nothing changed
    bool stored = false;       // the transaction committed
    QStringList notDeleted;    // doors whose "1E" for the old card no controller confirmed
    QStringList notUploaded;   // doors whose "1D" no controller confirmed
    QString warning;           // what the operator is told (the refusal, a failure, the doors); "" when all went well
};

// Where the change's warning goes: a box to the parent, or only the result (an unattended run
// such as the import, which writes it to its log).
enum class CardChangeWarning { Box, ResultOnly };

// The doors (by name) of the rights that MJ_MacPower keeps for a card no employee holds: the
// rights of a removed employee whose deletion no controller confirmed. Empty when there are none.
QStringList UnheldCardDoors(const QString &cardHex);
// A card with such rights is given to nobody until they are removed on the controllers, or its
// new holder would open those doors. The message that names them ("" when the card may be given),
// and the refusal that shows it in a box (true when the card is refused).
QString UnheldCardText(const QString &cardHex);
bool RefuseUnheldCard(const QString &cardHex, QWidget *parent);

// Changes the card of employee `empId` to `to` (refused as RefuseUnheldCard says). The warning goes to `parent` in a box
// (or only to the result, as `tell` says); nothing is shown when every step succeeded. The old card is read from the employee's row. `goOn`, when given, is asked after
// each door whose "1E" failed; false ends the deletions (the rest counts as not deleted).
CardChangeResult ChangeEmployeeCard(RightSender &sender, const QString &empId, const CardForms &to, QWidget *parent,
                                    const GoOnAfterFailedDoor &goOn = {}, CardChangeWarning tell = CardChangeWarning::Box);

// Before an employee's rows are deleted: "1E" for every right of the card on the doors and the
// lifts (up to four sends each). Gives the statements that remove the confirmed rights from
// MJ_MacPower and MJ_LiftPowerInfo, to run with the
// employee's own deletion; rights no controller confirmed stay, so a later deletion can retry.
QList<SqlStatement> RemoveCardRights(RightSender &sender, const QString &cardHex, QStringList *failedDoors);
// The one report of rights whose deletion no controller confirmed, by card; nothing when empty.
void ReportUnconfirmedRights(const QList<QPair<QString, QStringList>> &cardDoors, QWidget *parent);

// Lift floor rights: one row of MJ_LiftPowerInfo per card (8 hex digits) and lift controller,
// with a 64-floor mask and a time id 0 to 99, and their commands on the lift controllers.
//
// The floor mask is 16 upper-case hex digits, byte k (digits 2k+1, 2k+2) holding floors 8k+1 to
// 8k+8, its lowest bit the lowest floor. Its digit form (HEX_to_BIN) is 64 "0"/"1" in groups of
// eight, each group's first digit its highest floor.
//
//     SaveLiftPower(card, "M0006", FloorMaskOf(floors), 3);    // the row, added or changed
//     RightSend r = UpLiftPower(sender, card, "M0006");         // "1D" lift form, with the send key
//     RightSend d = DelLiftPower(sender, "M0006", card);        // "1E" lift form, without it
#pragma once

#include "rights/RightCommands.h"

#include <QList>
#include <QString>
#include <QVector>

struct SqlStatement;

// Four binary digits a hex digit, highest first; other characters are left out.
QString HEX_to_BIN(const QString &hex);
// One hex digit per four binary digits from the right, the text first padded with "0" in front to
// a multiple of four; a group that is not four binary digits is left out.
QString BIN_to_HEX(const QString &bits);
// 16 upper-case hex digits.
bool IsFloorMask(const QString &mask);

constexpr int kFloors = 64;
// The mask of the granted floors (floors[0] is floor 1); always 16 digits.
QString FloorMaskOf(const QVector<bool> &floors);
// The 64 floors of a digit text (HEX_to_BIN of a mask): floor 8i+j+1 is granted when digit 8i+8-j
// is "1"; missing digits read as not granted.
QVector<bool> FloorsOfDigits(const QString &digits);

// The card as the lists show it, from its hex form: the decimal number of 10 digits under card
// display 2, else the display form.
QString LiftCardShown(const QString &hex);

// The time id of a typed text: its leading number, which must lie in 0 to 99; false otherwise.
bool ReadLiftTimeId(const QString &text, int *timeId);

// The statements that store one right: its row changed when the pair has one, else added.
QList<SqlStatement> SaveLiftPowerStatements(const QString &card, const QString &macId, const QString &mask, int timeId);
// Stores one right in one transaction; false (nothing stored) when the database refused it, with
// its reason in `failure` (a null `failure` leaves the report to the shared error box), or when
// the mask or time id is not one.
bool SaveLiftPower(const QString &card, const QString &macId, const QString &mask, int timeId, QString *failure);
// Deletes the right of the pair; true also when there was none.
bool DeleteLiftPower(const QString &macId, const QString &card);

// A stored lift right read with its lift controller and its holder, ready to be sent.
struct LiftRight {
    ControllerAddress address;
    PowerRow row;  // the lift form
};
// The rights of MJ_LiftPowerInfo (alias P) whose holder is an employee (alias E), with their lift
// (alias M): `condition` (" and ...", optionally an order) narrows them.
QList<LiftRight> ReadLiftRights(const QString &condition, const QVariantList &params);
// "1D" (lift form, send key) for a right already read: NotFormed for a mask that is not 16 hex
// digits or a holder without validity dates, NoController for an unknown connection type or an
// unresolved name.
RightSend UpLiftPower(RightSender &sender, const LiftRight &right);
// "1D" (lift form, send key) for the stored right of the card on the lift, read with its
// controller and holder; limited to the operator's departments when `departLimit`. NoRight when
// there is no such right (or holder), NotFormed for a mask that is not 16 hex digits or a holder
// without validity dates, NoController for an unknown connection type or an unresolved name.
RightSend UpLiftPower(RightSender &sender, const QString &card, const QString &macId, bool departLimit = false);
// "1E" (lift form, no send key) for the stored right of the pair; with `needHolder` only a right
// whose card an employee holds.
RightSend DelLiftPower(RightSender &sender, const QString &macId, const QString &card, bool needHolder);

// "1E" for every lift right of the card (lifts by cMacId); nothing in the database changes.
CardRightsOutcome DeleteLiftPowerByCardNo(RightSender &sender, const QString &cardHex);
// "1D" for every lift right of the card whose holder is an employee.
CardRightsOutcome UpLiftPowerByCardNo(RightSender &sender, const QString &cardHex);

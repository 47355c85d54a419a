// One access right on a controller: the data of "1D" (write one right) and "1E" (delete one right),
// and their exchange with the door's controller. Every sender of rights uses these (the rights
// windows, the timed upload of every right, the card change and the lost-card replacement):
//
//     ControllerExchange link;                              // the window's one exchange
//     RightSender sender(link);
//     RightSend r = sender.UpPower(doorId, cardHex);        // reads MJ_MacPower + Employee, sends "1D"
//     RightSend d = sender.DelPower(doorId, cardHex);       // "1E"
//     if (r != RightSend::Sent) ...                         // every other value is a failure
//
// or, where the caller selects the rights itself (one query for many rights):
//
//     PowerRow row = PowerRowFromRecord(rs);                // fields by the names of RightQuerySql()
//     QString data; if (BuildUpPowerData(link.Device(), row, &data)) sender.SendToDoor(row.doorId, data, SendKeyMode::With);
//
// A right is sent up to four times while the controller's ErrCode is not 0; the reply is not
// examined, so an empty reply with ErrCode 0 counts as success. A door without a controller row or
// with a connection type none of "RS232/485", "TCP/IP", "NET" sends nothing and fails.
#pragma once

#include "controllers/ControllerExchange.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class pubOpterDerviceMJ;
class Recordset;

// What became of one right's command.
enum class RightSend {
    Sent,          // ErrCode 0 on one of the sends
    DeviceFailed,  // four sends, ErrCode never 0
    NoController,  // the door has no controller row or no known connection: nothing sent
    NotFormed,     // the right's fields cannot be formed (no dates, no time zone, ...): nothing sent
    NoRight,       // no such right (or its holder is outside the operator's departments): nothing sent
    Stopped,       // the sender's go-on test said stop before a send: nothing more sent
};

// Sends a right's command at most this many times while ErrCode is not 0.
constexpr int kRightSends = 4;

// A door's right, or a lift's floor right: the lift form of "1D" carries door byte 00 and the
// 16-digit floor mask in place of the name; its "1E" always the whole card and 00 for the door.
enum class RightForm { Door, Lift };

// The fields of one right as the join of MJ_MacPower and Employee gives them (values as stored;
// null values stay null).
struct PowerRow {
    QString cardNo;        // MJ_MacPower.cCardNo, 8 hex digits
    QString doorId;        // MJ_MacPower.cDoorId
    QVariant beginDate;    // Employee.dBeginDate
    QVariant endDate;      // Employee.dEndDate
    QVariant timeId;       // MJ_MacPower.cTimeId
    QVariant doorPassword; // Employee.vDoorPassword
    QVariant empName;      // Employee.vEmp_name
    QVariant empId;        // Employee.vEmp_id
    RightForm form = RightForm::Door;
    QVariant floorMask;    // MJ_LiftPowerInfo.vPowerInfo, for the lift form
};

// "select P.cCardNo,P.cDoorId,E.dBeginDate,E.dEndDate,P.cTimeId,E.vDoorPassword,E.vEmp_name,E.vEmp_id
//  from MJ_MacPower as P,Employee as E where P.cCardNo=E.vCardNoH": the columns PowerRowFromRecord reads.
QString RightQuerySql();
PowerRow PowerRowFromRecord(const Recordset &rs);

// The holders of many cards, read a few hundred cards a query: for each card an employee holds
// (within the operator's departments when `departLimit`) the fields of its rights that come from
// the holder; door and time zone are left to the caller.
QHash<QString, PowerRow> ReadRightHolders(const QStringList &cards, bool departLimit = true);
// The stored rights of many cards (MJ_MacPower), each as StoredRightKey(card, door).
QSet<QString> ReadStoredRights(const QStringList &cards);
// The same with each right's time zone (MJ_MacPower.cTimeId).
QHash<QString, QVariant> ReadStoredRightZones(const QStringList &cards);
// card + "/" + door.
QString StoredRightKey(const QString &card, const QString &door);

// The door number byte of a door id: its last character as two decimal digits ("M0001-2" -> "02");
// empty when that character is not a digit 1 to 9.
QString DoorNumberField(const QString &doorId);
// The door password field: "FFFFFF" for none (null, empty, or the default door password that new
// employees get), a 4- or 5-digit password padded with "F" to six, six hex digits as they are;
// empty when the stored text is none of these.
QString DoorPasswordField(const QVariant &stored);
// The last two decimal digits of a number (7 -> "07"), as the date and time fields carry them.
QString TwoDigits(int n);
// YYMMDD of a stored date; empty when there is no date.
QString RightDateField(const QVariant &stored);

// The whole "1D" command text (code and 28 data bytes, before the send key). False, with nothing
// in `data`, when a field cannot be formed; `why` then names the field.
bool BuildUpPowerData(pubOpterDerviceMJ &device, const PowerRow &row, QString *data, QString *why = nullptr);
// "1E" + card (8 hex digits under the 34-bit protocol, else the last 6) + door number. Empty when the
// card is not 8 hex digits or the door number cannot be formed. The lift form: "1E" + the whole card
// + "00" under both protocols (`doorId` unused).
QString BuildDelPowerData(const QString &cardNo, const QString &doorId, RightForm form = RightForm::Door);

class RightSender {
public:
    explicit RightSender(ControllerExchange &link) : m_link(link) {}

    // Reads the right of `cardNo` at `doorId` (limited to the operator's departments when
    // `departLimit`), builds "1D", applies the send key and sends it.
    RightSend UpPower(const QString &doorId, const QString &cardNo, bool departLimit = true);
    // Builds and sends "1D" for a right already read.
    RightSend UpPower(const PowerRow &row);
    // "1E" for the card at the door, without the send key.
    RightSend DelPower(const QString &doorId, const QString &cardNo);

    // Sends a command to the door's controller, up to four times while ErrCode is not 0.
    RightSend SendToDoor(const QString &doorId, const QString &command, SendKeyMode key);
    RightSend SendToController(const ControllerAddress &address, const QString &command, SendKeyMode key);

    // Asked before every send of a command; false ends it with Stopped (a window's Stop button).
    void SetGoOn(std::function<bool()> goOn) { m_goOn = std::move(goOn); }
    // While on (a window's one action over the doors it has chosen), each door's controller is
    // looked up once; turning it on or off forgets what was looked up.
    // `doors`: the doors it will send to, looked up together at once.
    void RememberDoorAddresses(bool on, const QStringList &doors = {})
    {
        m_rememberDoors = on;
        m_doorAddresses.clear();
        if (on && !doors.isEmpty())
            m_doorAddresses = ControllerAddressesOfDoors(doors);
    }

    // The controller of the last command ("" before the first).
    const ControllerAddress &LastAddress() const { return m_address; }
    // Why the last right could not be formed.
    QString LastReason() const { return m_reason; }
    ControllerExchange &Link() { return m_link; }

private:
    ControllerExchange &m_link;
    ControllerAddress m_address;
    QString m_reason;
    std::function<bool()> m_goOn;
    bool m_rememberDoors = false;
    QHash<QString, ControllerAddress> m_doorAddresses;
};

// The doors of one card whose command no controller confirmed, for the report at the end.
struct CardRightsOutcome {
    QStringList confirmedDoors;
    QStringList failedDoors;
};

// Asked after a door whose "1E" no controller confirmed: true goes on with the next door, false
// ends the deletions (the doors not tried count as failed).
using GoOnAfterFailedDoor = std::function<bool(const QString &doorId)>;
// "1E" for every right of the card in MJ_MacPower, up to four sends each. Nothing in the database
// changes.
CardRightsOutcome DeletePowerByCardNo(RightSender &sender, const QString &cardHex, const GoOnAfterFailedDoor &goOn = {});
// "1D" for every right of the card in MJ_MacPower whose holder is an employee.
CardRightsOutcome UpPowerByCardNo(RightSender &sender, const QString &cardHex);

// The in/out people work table: for a period, each registered person's newest passed record and
// the direction of its reader, rebuilt on every query of the in/out people report.
#pragma once

#include <QDateTime>
#include <QString>

struct PersonInfo {
    QString empId, name, depart;
};

// Empties DoorInOutPersonDistribute and fills it for the period (both bounds inclusive): one
// grouped statement finds every card's newest passed records, the rows are stored in one
// transaction. False, with the reason, when the table could not be rebuilt (it is left as it was).
bool BuildPersonDistribute(const QDateTime &begin, const QDateTime &end, QString *error = nullptr);
// The employee holding a card in display form; empty texts when nobody does.
PersonInfo GetEmpInfoByCardNo(const QString &cardNo);
// The decimal form of a hex card as an unsigned number, 10 digits ("00ABCDEF" -> "0011259375",
// "80000000" -> "2147483648").
QString HexCardToDecimal(const QString &hex);

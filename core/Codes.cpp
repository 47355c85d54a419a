/*
 * Makes the next free code for controllers, employees and two kinds of dated document, and shifts
 * a command's code byte by the send key. NextCodeQuery builds the query for the highest code in
 * use, and GetNextCode runs it and adds one. Nothing is reserved: until the new row is stored, a
 * second call returns the same code.
 */
#include "core/Codes.h"

#include "core/Globals.h"
#include "core/LangText.h"
#include "core/RuntimeError.h"
#include "core/SchemaInfo.h"
#include "core/TextRules.h"

namespace {

const QString kMacId = QStringLiteral("prcMacId");
const QString kEmployee = QStringLiteral("prcEmployee");
const QString kLeave = QStringLiteral("prcRegleaveInfoId");
const QString kSignCard = QStringLiteral("prcSigncardInfoId");

// ASCII digits only, since isDigit also accepts the digits of other scripts.
bool Digits(const QString &t)
{
    if (t.isEmpty())
        return false;
    for (QChar c : t)
        if (!c.isDigit() || c.unicode() > 127)
            return false;
    return true;
}

QString DocumentPrefix(const QString &kind, const QDate &today)
{
    const QString head = kind == kLeave ? QStringLiteral("QJ-") : QStringLiteral("BK-");
    return head + today.toString(QStringLiteral("yyMMdd"));
}

[[noreturn]] void Refuse(const QString &kind)
{
    throw RuntimeError(ErrNo::InvalidProcedureCall,
                       LangText(QStringLiteral("mdlExeSql"), QStringLiteral("CodeFull")) + QStringLiteral(" (") + kind + QLatin1Char(')'),
                       QStringLiteral("GetNextCode"));
}

// Text that is not hex, or is negative, counts as 0, so an unreadable key leaves the command code
// as it was.
qint64 HexValue(const QString &text)
{
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok, 16);
    return ok && v >= 0 ? v : 0;
}

} // namespace

SqlStatement NextCodeQuery(const QString &kind, const QDate &today)
{
    if (kind == kMacId)
        return {QStringLiteral("select max(cMacId) from MJ_MacInfo"), {}};
    if (kind == kEmployee)
        return {QStringLiteral("select max(EId) from Employee"), {}};
    const QString table = kind == kLeave ? QStringLiteral("RegLeave") : QStringLiteral("SignCard");
    // The prefix fills characters 1-9 ("QJ-240305"), a dash is the 10th and the counter takes
    // 11-14. Zero padding makes the text maximum the numeric one, and each day starts again at
    // 0001.
    return {QStringLiteral("select max(substr(cId,11,4)) from %1 where substr(cId,1,9)=?").arg(table),
            {DocumentPrefix(kind, today)}};
}

// `query` must return the highest code in its first column, and `today` must be the date the query
// was built for, as the prefix is made from it again.
QString GetNextCode(const QString &kind, const SqlStatement &query, const QDate &today)
{
    if (kind != kMacId && kind != kEmployee && kind != kLeave && kind != kSignCard)
        throw RuntimeError(ErrNo::InvalidProcedureCall, QStringLiteral("Unknown code kind ") + kind,
                           QStringLiteral("GetNextCode"));
    Recordset rs = ExecuteSql(query.sql, query.params);
    const QString top = rs.Eof() ? QString() : rs.Text(0).trimmed();

    if (kind == kEmployee) {
        // Employee numbers are whole numbers of any length: they never wrap at four digits.
        bool ok = false;
        const qint64 n = top.toLongLong(&ok);
        return QString::number(ok && Digits(top) ? n + 1 : 1);
    }
    // Works for a full code and a bare counter alike: "M0041" and "0041" both give 42, while an
    // empty table gives 1.
    const QString last4 = top.right(4);
    const int counter = Digits(last4) ? last4.toInt() + 1 : 1;
    // 9999 is the last number; a fifth digit would break the fixed positions that the query reads.
    if (counter >= 10000)
        Refuse(kind);
    const QString number = QStringLiteral("%1").arg(counter, 4, 10, QLatin1Char('0'));
    if (kind == kMacId)
        return QStringLiteral("M") + number;
    return DocumentPrefix(kind, today) + QLatin1Char('-') + number;
}

QString GetNextCode(const QString &kind, const QDate &today)
{
    return GetNextCode(kind, NextCodeQuery(kind, today), today);
}

bool HasRowsDueByToday(const QString &table, const QString &column, const QDate &today)
{
    // Table and column names cannot be bound as parameters, so they are checked before going into
    // the SQL text.
    if (!IsPlainSqlName(table) || !IsPlainSqlName(column) || !ColumnExists(table, column))
        return false;
    Recordset rs = ExecuteSql(QStringLiteral("select 1 from %1 where %2 is not null and %3<=? limit 1")
                                  .arg(table, column, Dialect::DateText(column)),
                              QVariantList{DateToText(today)});
    return rs.IsOpen() && !rs.Eof();
}

QString GetControllerSendKey(const QString &serial)
{
    if (!ColumnExists(QStringLiteral("MJ_MacInfo"), QStringLiteral("SendKey")))
        return QString();
    Recordset rs = ExecuteSql(QStringLiteral("select SendKey from MJ_MacInfo where cMacSn=?"), QVariantList{serial});
    return rs.IsOpen() && !rs.Eof() ? rs.Text(0).trimmed() : QString();
}

QString ApplySendKey(const QString &command, const QString &serial)
{
    QString key;
    // The controller's own key comes first, then the general one, then "0", which adds nothing.
    if (gAllowMoreKey)
        key = GetControllerSendKey(serial);
    if (key.isEmpty())
        key = gSendKey.trimmed();
    if (key.isEmpty())
        key = QStringLiteral("0");
    // The code stays one byte: the sum wraps within 00..FF and keeps two digits.
    const qint64 code = (HexValue(command.left(2)) + HexValue(key)) & 0xFF;
    // For example, code A0 with key 70 gives 110 hex, cut to "10". Only these two digits are
    // upper-cased; the rest of the command keeps its case.
    return QStringLiteral("%1").arg(code, 2, 16, QLatin1Char('0')).toUpper() + command.mid(2);
}

/*
 * Moves an employee from one card to another and keeps controllers, lifts and database in step.
 * ChangeEmployeeCard first refuses a card that still has door rights but no holder, then deletes
 * the old card's rights on the devices, updates the tables in one batch, and sends the new card's
 * rights. That order matters, because the device commands look up their rights in the tables by
 * card number. RemoveCardRights serves the removal of an employee instead: it sends the deletions
 * but leaves it to its caller to run the statements it returns.
 */
#include "rights/CardChange.h"

#include "core/CardTables.h"
#include "core/Database.h"
#include "core/LangText.h"
#include "core/SchemaInfo.h"
#include "rights/LiftPower.h"
#include "shell/PersonnelUi.h"
#include "rights/RightCommands.h"

namespace {

QString RightsText(const char *key) { return LangText(QStringLiteral("mdlRights"), QString::fromLatin1(key)); }

// The statements that move every card-bearing row from the old card to the new one. A table not
// built yet is passed over; an empty old form matches nothing, so card-less rows are never touched.
QList<SqlStatement> CardStatements(const CardForms &from, const CardForms &to)
{
    // Each table is matched by the form it stores: those with three forms by the display number,
    // the others by the hex number in their single column. Names of tables and columns cannot be
    // bound as parameters, so they are put into the text, while the card numbers are bound.
    QList<SqlStatement> out;
    for (const CardColumn &c : CardBearingTables()) {
        const QString table = QString::fromLatin1(c.table), column = QString::fromLatin1(c.column);
        if (!TableExists(table))
            continue;
        if (c.threeForms) {
            if (!from.display.isEmpty())
                out.append({QStringLiteral("UPDATE %1 SET vCardNoH=?,vCardNoD=?,vCardNo=? WHERE vCardNo=?").arg(table),
                            {to.hex, to.decimal, to.display, from.display}});
        } else if (!from.hex.isEmpty()) {
            out.append({QStringLiteral("UPDATE %1 SET %2=? WHERE %2=?").arg(table, column), {to.hex, from.hex}});
        }
    }
    return out;
}

// Card "1A2B" with doors Gate and Lab gives "[1A2B] Gate, Lab".
QString DoorsLine(const QString &card, const QStringList &doors)
{
    return QLatin1Char('[') + card + QStringLiteral("] ") + doors.join(QStringLiteral(", "));
}

} // namespace

// Both `found` and `stored` must be looked at: an unknown employee returns with `found` false and
// no warning. An empty `to` takes the card away: the unheld-card check passes it, the old rights
// are deleted, and nothing is uploaded.
CardChangeResult ChangeEmployeeCard(RightSender &sender, const QString &empId, const CardForms &to, QWidget *parent,
                                    const GoOnAfterFailedDoor &goOn, CardChangeWarning tell)
{
    CardChangeResult result;
    Recordset rs = ExecuteSql(QStringLiteral("select vCardNo,vCardNoH from Employee where vEmp_id=?"), {empId});
    if (!rs.IsOpen() || rs.Eof())
        return result;
    result.found = true;
    // This check has to come before the first command to a device, so that a refusal changes
    // nothing anywhere.
    result.warning = UnheldCardText(to.hex);
    if (!result.warning.isEmpty()) {
        result.refused = true;
        if (tell == CardChangeWarning::Box)
            Personnel::ErrorBox(result.warning, Ui::Icon::Exclamation, Ui::Buttons::Ok, parent);
        return result;
    }
    CardForms from;
    from.display = rs.Text(QStringLiteral("vCardNo")).trimmed();
    from.hex = rs.Text(QStringLiteral("vCardNoH")).trimmed();
    rs.Close();

    // The old card's rights leave the controllers while MJ_MacPower still names it.
    const bool hadCard = !from.display.isEmpty() && !from.hex.isEmpty();
    // Both outcomes stay empty when the employee had no complete old card, so the lists and the
    // give-back below then have nothing to do.
    CardRightsOutcome deleted, liftsDeleted;
    if (hadCard) {
        // `goOn` is asked about doors only; the lift deletions that follow run through without it,
        // even when it has ended the door deletions.
        deleted = DeletePowerByCardNo(sender, from.hex, goOn);
        // The old card's floors leave the lifts too, before MJ_LiftPowerInfo moves to the new card.
        liftsDeleted = DeleteLiftPowerByCardNo(sender, from.hex);
    }
    result.notDeleted = deleted.failedDoors + liftsDeleted.failedDoors;

    // The employee's row is in the same batch as the card-bearing tables, so they cannot end up
    // naming different cards.
    QList<SqlStatement> statements{{QStringLiteral("update Employee set vCardNo=?,vCardNoD=?,vCardNoH=? where vEmp_id=?"),
                                    {to.display, to.decimal, to.hex, empId}}};
    if (!from.display.isEmpty())
        statements += CardStatements(from, to);
    // A refused change is told once, in the message below, with the database's reason.
    QString failure;
    result.stored = ExecuteBatch(statements, &failure);

    QStringList messages;
    if (!result.stored) {
        // Every table still names the old card: the doors it opened before are given back to it.
        messages << RightsText("CardChangeErr") + QLatin1Char('\n') + failure;
        QStringList notBack;
        if (!deleted.confirmedDoors.isEmpty())
            notBack += UpPowerByCardNo(sender, from.hex).failedDoors;
        // One confirmed deletion is enough to send every lift right of the old card again. This
        // works because the failed batch left both Employee and MJ_LiftPowerInfo naming that card,
        // and the upload joins the two.
        if (!liftsDeleted.confirmedDoors.isEmpty())
            notBack += UpLiftPowerByCardNo(sender, from.hex).failedDoors;
        if (!notBack.isEmpty())
            messages << RightsText("CardPowerUpErr") + QLatin1Char('\n') + DoorsLine(from.hex, notBack);
    } else if (!to.hex.isEmpty()) {
        // The uploads must follow the committed batch: before it, the lift query would find
        // neither a holder nor a right under the new number.
        result.notUploaded = UpPowerByCardNo(sender, to.hex).failedDoors + UpLiftPowerByCardNo(sender, to.hex).failedDoors;
    }
    if (!result.notDeleted.isEmpty())
        messages << RightsText("CardPowerDelErr") + QLatin1Char('\n') + DoorsLine(from.hex, result.notDeleted);
    if (!result.notUploaded.isEmpty())
        messages << RightsText("CardPowerUpErr") + QLatin1Char('\n') + DoorsLine(to.hex, result.notUploaded);
    // All failures are joined into one text, so the operator sees at most one box. With ResultOnly
    // the same text goes back in the result alone.
    result.warning = messages.join(QStringLiteral("\n\n"));
    if (!messages.isEmpty() && tell == CardChangeWarning::Box)
        Personnel::ErrorBox(result.warning, Ui::Icon::Exclamation, Ui::Buttons::Ok, parent);
    return result;
}

QStringList UnheldCardDoors(const QString &cardHex)
{
    QStringList doors;
    if (cardHex.trimmed().isEmpty())
        return doors;
    // The left join keeps a right whose door has no row in MJ_DoorInfo; coalesce then shows the
    // door's id in place of the name.
    Recordset rs = ExecuteSql(QStringLiteral("select coalesce(D.vDoorName,P.cDoorId) from MJ_MacPower P "
                                             "left join MJ_DoorInfo D on D.cDoorId=P.cDoorId where P.cCardNo=? "
                                             "and not exists (select 1 from Employee E where E.vCardNoH=P.cCardNo) "
                                             "order by P.cDoorId"),
                              {cardHex.trimmed()});
    for (; rs.IsOpen() && !rs.Eof(); rs.MoveNext())
        doors << rs.Text(0).trimmed();
    return doors;
}

QString UnheldCardText(const QString &cardHex)
{
    const QStringList doors = UnheldCardDoors(cardHex);
    return doors.isEmpty() ? QString() : RightsText("UnheldCardPower") + QLatin1Char('\n') + DoorsLine(cardHex.trimmed(), doors);
}

bool RefuseUnheldCard(const QString &cardHex, QWidget *parent)
{
    const QString text = UnheldCardText(cardHex);
    if (text.isEmpty())
        return false;
    Personnel::ErrorBox(text, Ui::Icon::Exclamation, Ui::Buttons::Ok, parent);
    return true;
}

// Must be called while the rights are still in the tables, since the commands are built from them.
// If doors 01 and 02 and lift 05 have rights and only 02 fails, two delete statements come back
// and `failedDoors` holds 02. For an empty card `failedDoors` is not written, so the caller should
// pass a list that starts empty.
QList<SqlStatement> RemoveCardRights(RightSender &sender, const QString &cardHex, QStringList *failedDoors)
{
    QList<SqlStatement> out;
    if (cardHex.trimmed().isEmpty())
        return out;
    const CardRightsOutcome sent = DeletePowerByCardNo(sender, cardHex.trimmed());
    for (const QString &door : sent.confirmedDoors)
        out.append({QStringLiteral("delete from MJ_MacPower where cCardNo=? and cDoorId=?"), {cardHex.trimmed(), door}});
    const CardRightsOutcome lifts = DeleteLiftPowerByCardNo(sender, cardHex.trimmed());
    for (const QString &lift : lifts.confirmedDoors)
        out.append({QStringLiteral("delete from MJ_LiftPowerInfo where vCardNo=? and cMacId=?"), {cardHex.trimmed(), lift}});
    if (failedDoors)
        *failedDoors = sent.failedDoors + lifts.failedDoors;
    return out;
}

// Cards with an empty door list are passed over, so a caller may add an entry for every card it
// handled.
void ReportUnconfirmedRights(const QList<QPair<QString, QStringList>> &cardDoors, QWidget *parent)
{
    QStringList lines;
    for (const auto &[card, doors] : cardDoors)
        if (!doors.isEmpty())
            lines << DoorsLine(card, doors);
    if (lines.isEmpty())
        return;
    Personnel::ErrorBox(RightsText("CardPowerDelErr") + QLatin1Char('\n') + lines.join(QLatin1Char('\n')), Ui::Icon::Exclamation,
                        Ui::Buttons::Ok, parent);
}

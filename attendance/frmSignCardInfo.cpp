/*
 * Turns one filled-in form into SignCard rows: one time of day on each day of the range, for the
 * main employee and the ticked further ones. SaveDB checks the input, reads which of these moments
 * the main employee already has, makes sure there are enough numbers and only then builds the
 * inserts, which run as one batch. A check that fails ends the save before a row is inserted.
 */
#include "attendance/frmSignCardInfo.h"

#include "attendance/DocumentNumbers.h"
#include "core/Database.h"
#include "core/ErrorReport.h"
#include "core/LangText.h"
#include "core/TextRules.h"
#include "core/WorkstationClock.h"
#include "platform/Ui.h"
#include "shell/ColumnLimit.h"
#include "shell/CoolGrid.h"
#include "shell/TimeTextBox.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSet>

frmSignCardInfo::frmSignCardInfo(QWidget *parent)
    : EntryEditor(QStringLiteral("frmSignCardInfo"), QStringLiteral("SeleEmpFirst"), parent)
{
    txtTime = new TimeTextBox(this);
    txtTime->setObjectName(QStringLiteral("txtTime"));
    txtTime->SetText(QStringLiteral("00:01"));
    LimitToColumn(txtCause, QStringLiteral("SignCard"), QStringLiteral("signcard_cause"));

    // Both dates and the time share one row, which LayOut takes as a single widget.
    auto *dates = new QWidget(this);
    auto *row = new QHBoxLayout(dates);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(txtBeginDate);
    row->addWidget(AddLabel(QStringLiteral("lblTo"), QStringLiteral("To")));
    row->addWidget(txtEndDate);
    row->addWidget(AddLabel(QStringLiteral("lblTime"), QStringLiteral("SignTime")));
    row->addWidget(txtTime);
    row->addStretch(1);
    LayOut(dates, {});
    LoadCaption(QStringLiteral("SignNo"), QStringLiteral("SignDate"), QStringLiteral("SignCause"), QStringLiteral("SameEmployee"),
                QStringLiteral("AdvanceEmpSele"));
}

bool frmSignCardInfo::SaveDB()
{
    const QString empId = txtEmpId->text().trimmed();
    if (empId.isEmpty())
        return Refuse(QStringLiteral("SeleEmpFirst"));
    if (!MainEmployeeKnown())
        return Refuse(QStringLiteral("EmpNotExist"));
    // Tested before the text is parsed below, because fromString gives an invalid QTime for text
    // it cannot read.
    if (!txtTime->IsValid())
        return Refuse(QStringLiteral("ValidDateNeed"));
    const QDate first = txtBeginDate->date();
    const QDate last = txtEndDate->date();
    // Equal dates pass and mean a single day.
    if (first > last)
        return Refuse(QStringLiteral("ValidDateNeed"));
    if (!FitsItsColumn(txtCause))
        return false;
    const QTime time = QTime::fromString(txtTime->Text(), QStringLiteral("HH:mm"));
    const QString cause = txtCause->toPlainText().trimmed();
    const QString mainId = txtId->text().trimmed();

    // The moments the main employee has already: he is passed over there, without a word.
    QSet<QString> had;
    // At 08:00 from 1 to 3 March this reads everything between the first and the last 08:00, also
    // a sign-in at 17:30 on the 1st. That does no harm, as the set is only asked for exact
    // moments. They are kept as text, so the database's format must match that of DateTimeToText.
    Recordset rs = ExecuteSql(QStringLiteral("select ") + Dialect::DateTimeText(QStringLiteral("sign_time"))
                                  + QStringLiteral(" from SignCard where emp_id=? and sign_time>=? and sign_time<=?"),
                              {empId, QDateTime(first, time), QDateTime(last, time)});
    // Going on without this list would enter moments the main employee already has a second time.
    if (!rs.IsOpen())
        return false;
    for (; !rs.Eof(); rs.MoveNext())
        had.insert(rs.Text(0));

    const QStringList further = TickedEmployees();
    // daysTo leaves out the first day: from 1 to 3 March it gives 2, and the range has 3 days.
    const qint64 days = first.daysTo(last) + 1;
    DocumentNumbers numbers(QStringLiteral("prcSigncardInfoId"), WorkstationToday());
    // The main employee's number is reported before others are drawn, so that no further employee
    // is given it.
    numbers.Taken(mainId);
    // Only further employees need new numbers, one per day each: 3 days and 4 ticked employees
    // take 12. The limit is tested first, in 64 bits, so the conversion to int cannot overflow.
    if (days * further.size() > 9999 || !numbers.Enough(int(days * further.size()))) {
        Ui::MsgBox(NumbersFullText(), LangText(QStringLiteral("Public"), QStringLiteral("Error")), Ui::Icon::Exclamation,
                   Ui::Buttons::Ok, this);
        return false;
    }

    // Day by day: the main employee first, then the ticked rows from the top.
    const QString insert = QStringLiteral("insert into SignCard(cId,emp_id,sign_time,signcard_cause) values(?,?,?,?)");
    QList<SqlStatement> rows;
    // Room for the main employee's rows as well, 3 * (4 + 1) = 15 in that case; days he already
    // has leave some of it unused.
    rows.reserve(int(days * (further.size() + 1)));
    for (QDate day = first; day <= last; day = day.addDays(1)) {
        const QDateTime moment(day, time);
        if (!had.contains(DateTimeToText(moment)))
            rows.append({insert, {mainId, empId, moment, cause}});
        for (const QString &id : further) {
            m_lastNumber = numbers.Next();
            rows.append({insert, {m_lastNumber, id, moment, cause}});
        }
    }
    QString failure;
    // With nobody ticked and each moment already there, no row is left to write, and the save
    // still succeeds.
    if (!rows.isEmpty() && !ExecuteBatch(rows, &failure)) {
        ShowErrorMessage(windowTitle(), QStringLiteral("SaveDB"), failure);
        return false;
    }
    return true;
}

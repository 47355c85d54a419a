/*
 * Works on slash-separated lists: HasRight looks up a flag in text such as `3=101/4=111`,
 * DefaultPowerDetail writes such text, and the filter builders turn names into an IN clause with
 * one bound parameter each. DepartCondition and DoorCondition put the operator's filters from the
 * globals behind a column, and an empty operator list gives no condition, so it means no
 * restriction.
 */
#include "core/Rights.h"

#include "core/Database.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "core/TextRules.h"
#include "platform/Ui.h"

#include <QStringList>

bool HasRight(const QString &rights, int id, int position)
{
    const QStringList entries = rights.trimmed().split(QLatin1Char('/'));
    bool granted = false;
    for (const QString &entry : entries) {
        const int eq = entry.indexOf(QLatin1Char('='));
        // A malformed entry refuses the right even after a match: `3=1/` ends in an empty entry
        // and gives false, as does empty text. The loop therefore runs to the end, and of two
        // entries with the same id the last decides.
        if (entry.isEmpty() || eq < 0)
            return false;
        if (Val(entry.left(eq)) != double(id))
            continue;
        const QString flags = entry.mid(eq + 1);
        // Positions count from 1: with `3=101`, position 3 is granted, while 2 and 4 are not.
        granted = position >= 1 && position <= flags.size() && flags.at(position - 1) == QLatin1Char('1');
    }
    return granted;
}

void ShowNoRight(int kind, const QString &idText)
{
    if (kind < 1 || kind > 6)
        return;
    QString name;
    bool ok = false;
    const int id = idText.trimmed().toInt(&ok);
    if (ok) {
        Recordset rs = ExecuteSql(QStringLiteral("select PowerName from PowerHeader where iPowerId=?"), {id});
        if (rs.IsOpen())
            for (; !rs.Eof(); rs.MoveNext())
                name = rs.Text(0);
    }
    // The quotes around the name follow the language: 《》 in Chinese, plain quotes in English.
    const QString text = LangText(QStringLiteral("Public"), QStringLiteral("FunctionQuote")).arg(name)
                         + LangText(QStringLiteral("mdlWindow"), QStringLiteral("Tip") + QString::number(kind));
    Ui::MsgBox(text, LangText(QStringLiteral("Public"), QStringLiteral("Error")), Ui::Icon::Exclamation);
}

namespace {

SqlFilter BuildInFilter(const QString &list)
{
    SqlFilter filter;
    QStringList marks;
    // `A/B` gives ` in(?,?)`. An empty list still splits into one empty name, so the clause keeps
    // a placeholder.
    for (const QString &name : list.split(QLatin1Char('/'))) {
        marks << QStringLiteral("?");
        filter.params << name;
    }
    filter.sql = QStringLiteral(" in(") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    return filter;
}

} // namespace

SqlFilter BuildDepartFilter(const QString &departs) { return BuildInFilter(departs); }
SqlFilter BuildDoorFilter(const QString &doors) { return BuildInFilter(doors); }

QString DefaultPowerDetail(int level)
{
    static const char *flags[] = {"111111", "111011", "100011", "100000"};
    // Levels outside 1 to 4 take the nearest one. Level 2 writes `1=111011/2=111011` and so on,
    // which HasRight refuses at position 4 only.
    const QString f = QString::fromLatin1(flags[qBound(1, level, 4) - 1]);
    QStringList entries;
    for (int id = 1; id <= 76; ++id)
        entries << QString::number(id) + QLatin1Char('=') + f;
    return entries.join(QLatin1Char('/'));
}

SqlFilter DepartCondition(const QString &column, const QString &joiner)
{
    if (gUserDeparts.isEmpty())
        return {};
    return {joiner + column + gDepartFilter.sql, gDepartFilter.params};
}

SqlFilter DoorCondition(const QString &column, const QString &joiner)
{
    if (gUserDoors.isEmpty())
        return {};
    return {joiner + column + gDoorFilter.sql, gDoorFilter.params};
}

QString DoorCondition(const QString &column, QVariantList *params)
{
    // The values are appended to `params`, so the returned text must follow the placeholders of
    // the values already there.
    const SqlFilter filter = DoorCondition(column);
    *params += filter.params;
    return filter.sql;
}

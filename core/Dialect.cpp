#include "core/Dialect.h"

#include "core/Database.h"
#include "core/TextRules.h"

namespace Dialect {

QString BeginsWith(const QString &column)
{
    if (CurrentEngine() != DbEngine::PostgreSQL)
        return column + QStringLiteral(" like ? escape '!'");
    // Folding A-Z only, as the embedded engine does: lower() would fold every script by the
    // server's locale and find rows the embedded engine does not.
    static const QString fold = QStringLiteral(",'ABCDEFGHIJKLMNOPQRSTUVWXYZ','abcdefghijklmnopqrstuvwxyz')");
    return QStringLiteral("translate(") + column + fold + QStringLiteral(" like translate(?") + fold + QStringLiteral(" escape '!'");
}

} // namespace Dialect

QString TypedSearch(const QStringList &columns, const QString &typed, QVariantList *params)
{
    if (typed.trimmed().isEmpty())
        return QString();
    const QString pattern = LikePrefix(typed);
    QStringList parts;
    for (const QString &column : columns) {
        parts << Dialect::BeginsWith(column);
        *params << pattern;
    }
    return QLatin1Char('(') + parts.join(QStringLiteral(" or ")) + QLatin1Char(')');
}

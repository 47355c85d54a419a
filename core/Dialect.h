// The typed search of the lists, the same rows on both engines.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

namespace Dialect {
// "`column` begins with the bound text", letters A to Z matched without regard to case and every
// other character as itself, on both engines (the embedded engine's LIKE ignores the case of
// A-Z only; the server's LIKE heeds it). The bound value is LikePrefix of the typed text.
QString BeginsWith(const QString &column);
} // namespace Dialect

// "(c1 begins with the typed text or c2 ... )" for the columns, the pattern appended to `params`
// once per column; the empty text when the typed text is blank.
QString TypedSearch(const QStringList &columns, const QString &typed, QVariantList *params);

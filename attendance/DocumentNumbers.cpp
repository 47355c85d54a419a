/*
 * Issues the numbers of one kind and day from a counter held in memory. The constructor starts it
 * at the next stored number, Taken moves it past a number already in use, and Enough compares it
 * with 9999. Next does not check that limit, so Enough has to be asked first.
 */
#include "attendance/DocumentNumbers.h"

#include "core/Codes.h"
#include "core/LangText.h"
#include "core/RuntimeError.h"

namespace {
constexpr int kLastCounter = 9999;
}

DocumentNumbers::DocumentNumbers(const QString &kind, const QDate &today)
{
    const SqlStatement query = NextCodeQuery(kind, today);
    m_prefix = query.params.value(0).toString() + QLatin1Char('-'); // the day's numbers begin so
    try {
        m_next = GetNextCode(kind, query, today).right(4).toInt();
    } catch (const RuntimeError &) {
        // With 10000 here, Enough(1) is false but Enough(0) is still true.
        m_next = kLastCounter + 1; // the day has no number left
    }
}

void DocumentNumbers::Taken(const QString &number)
{
    if (m_prefix.isEmpty() || !number.startsWith(m_prefix) || number.size() != m_prefix.size() + 4)
        return;
    bool ok = false;
    const int counter = number.right(4).toInt(&ok);
    if (ok && counter >= m_next)
        m_next = counter + 1;
}

bool DocumentNumbers::Enough(int count) const { return count <= 0 || m_next + count - 1 <= kLastCounter; }

QString DocumentNumbers::Next()
{
    return m_prefix + QStringLiteral("%1").arg(m_next++, 4, 10, QLatin1Char('0'));
}

QString NumbersFullText() { return LangText(QStringLiteral("mdlExeSql"), QStringLiteral("CodeFull")); }

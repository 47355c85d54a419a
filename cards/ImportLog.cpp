/*
 * Stamps each line with the time and appends it to a file named by the day, or gathers it in
 * m_held while holding. Keep and Drop both end the holding, one by writing the gathered bytes, the
 * other by forgetting them.
 */
#include "cards/ImportLog.h"

#include "core/Globals.h"
#include "core/TextRules.h"
#include "core/WorkstationClock.h"

#include <QDir>

bool ImportLog::Open()
{
    const QString folder = gAppPath + QStringLiteral("FormDataIn");
    if (!QDir().mkpath(folder))
        return false;
    m_file.setFileName(folder + QLatin1Char('/') + DateToText(WorkstationToday()) + QStringLiteral(".txt"));
    m_ok = m_file.open(QIODevice::WriteOnly | QIODevice::Append);
    return m_ok;
}

void ImportLog::Write(const QString &line)
{
    if (!m_file.isOpen())
        return;
    const QByteArray bytes = (DateTimeToText(WorkstationNow()) + line + QStringLiteral("\r\n")).toUtf8();
    if (m_holding) {
        m_held += bytes;
        return;
    }
    // The write stands before m_ok, so it is tried even after an earlier failure, while one
    // failure keeps Ok false until the next Open.
    m_ok = m_file.write(bytes) == bytes.size() && m_file.flush() && m_ok;
}

void ImportLog::Line(const QString &text) { Write(QLatin1Char(' ') + text); }

void ImportLog::Rejected(int row, int col, const QString &text)
{
    Write(QStringLiteral("[%1,%2]").arg(row).arg(col) + text);
}

void ImportLog::Keep()
{
    m_holding = false;
    if (m_held.isEmpty() || !m_file.isOpen())
        return;
    m_ok = m_file.write(m_held) == m_held.size() && m_file.flush() && m_ok;
    m_held.clear();
}

void ImportLog::Drop()
{
    m_holding = false;
    m_held.clear();
}

/*
 * Keeps an INI file in memory as its raw lines and looks entries up by scanning them, with no
 * parsed table beside them. Lookups find a section line, then search up to the next one, moving on
 * to later sections of the same name. A write edits that line list and saves all of it, so
 * comments and unknown lines survive. The lines date from the last reload, so a long-lived object
 * does not see later changes on disk.
 */
#include "platform/IniFile.h"

#include <QFile>
#include <QSaveFile>
#include <QTextStream>

IniFile::IniFile(const QString &path) : m_path(path) { reload(); }

void IniFile::reload()
{
    m_lines.clear();
    QFile f(m_path);
    if (!f.open(QIODevice::ReadOnly))
        return;
    QString text = QString::fromUtf8(f.readAll());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    m_lines = text.split(QLatin1Char('\n'));
    // A closing line break leaves an empty last piece; kept, it would add a blank line at each
    // save, as write appends its own break.
    if (!m_lines.isEmpty() && m_lines.last().isEmpty())
        m_lines.removeLast();
}

// Text after the "]" is ignored: "[ Main ] x" gives "Main".
bool IniFile::isSectionLine(const QString &line, QString *name)
{
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('[')))
        return false;
    const int close = t.indexOf(QLatin1Char(']'));
    if (close < 0)
        return false;
    if (name)
        *name = t.mid(1, close - 1).trimmed();
    return true;
}

// Only the first "=" splits, so "a=b=c" gives key "a" and value "b=c"; a line starting with "=" is
// no entry.
bool IniFile::splitEntry(const QString &line, QString *key, QString *value)
{
    const QString t = line.trimmed();
    if (t.isEmpty() || t.startsWith(QLatin1Char(';')))
        return false;
    const int eq = t.indexOf(QLatin1Char('='));
    if (eq <= 0)
        return false;
    *key = t.left(eq).trimmed();
    QString v = t.mid(eq + 1).trimmed();
    // The length check keeps a value that is one lone quote character from counting as a quoted
    // pair.
    if (v.size() >= 2 && ((v.startsWith(QLatin1Char('"')) && v.endsWith(QLatin1Char('"')))
                          || (v.startsWith(QLatin1Char('\'')) && v.endsWith(QLatin1Char('\'')))))
        v = v.mid(1, v.size() - 2);
    *value = v;
    return true;
}

int IniFile::findSection(const QString &section, int from) const
{
    QString name;
    for (int i = from; i < m_lines.size(); ++i)
        if (isSectionLine(m_lines[i], &name) && name.compare(section, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// For the last section this is the line count, which is still a valid place to insert.
int IniFile::sectionEnd(int sectionLine) const
{
    int i = sectionLine + 1;
    while (i < m_lines.size() && !isSectionLine(m_lines[i]))
        ++i;
    return i;
}

int IniFile::findKey(int sectionLine, const QString &key) const
{
    const int end = sectionEnd(sectionLine);
    QString k, v;
    for (int i = sectionLine + 1; i < end; ++i)
        if (splitEntry(m_lines[i], &k, &v) && k.compare(key, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// A section may appear more than once (language files grow by appended sections): the first
// occurrence that holds the key answers.
int IniFile::findKeyInAnySection(const QString &section, const QString &key) const
{
    for (int s = findSection(section); s >= 0; s = findSection(section, s + 1)) {
        const int line = findKey(s, key);
        if (line >= 0)
            return line;
    }
    return -1;
}

// The fallback is for a missing key only; an entry "key=" reads as empty.
QString IniFile::read(const QString &section, const QString &key, const QString &fallback) const
{
    const int line = findKeyInAnySection(section, key);
    if (line < 0)
        return fallback;
    QString k, v;
    splitEntry(m_lines[line], &k, &v);
    return v;
}

bool IniFile::contains(const QString &section, const QString &key) const
{
    return findKeyInAnySection(section, key) >= 0;
}

// Names come in file order from every occurrence of the section, repeats included.
QStringList IniFile::keys(const QString &section) const
{
    QStringList out;
    QString k, v;
    for (int s = findSection(section); s >= 0; s = findSection(section, s + 1))
        for (int i = s + 1; i < sectionEnd(s); ++i)
            if (splitEntry(m_lines[i], &k, &v))
                out << k;
    return out;
}

QStringList IniFile::sections() const
{
    QStringList out;
    QString name;
    for (const QString &line : m_lines)
        if (isSectionLine(line, &name))
            out << name;
    return out;
}

bool IniFile::write(const QString &section, const QString &key, const QString &value)
{
    // A line break would let a value write lines of its own (other keys, other sections), and a
    // "=" in a key or "]" in a section name would be read back as something else: refused.
    const auto breaks = [](const QString &s) { return s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r')); };
    if (breaks(section) || breaks(key) || breaks(value) || key.trimmed().isEmpty() || key.contains(QLatin1Char('='))
        || section.contains(QLatin1Char(']')))
        return false;
    const QString entry = key + QLatin1Char('=') + value;
    const int s = findSection(section);
    if (s < 0) {
        if (!m_lines.isEmpty() && !m_lines.last().trimmed().isEmpty())
            m_lines << QString();
        m_lines << QLatin1Char('[') + section + QLatin1Char(']') << entry;
    } else {
        // An existing key is changed where read finds it, even in a later occurrence; a new key
        // goes into the first one.
        const int line = findKeyInAnySection(section, key);
        if (line >= 0) {
            m_lines[line] = entry;
        } else {
            // After the section's last non-blank line, so that blank separators stay between sections.
            int at = sectionEnd(s);
            while (at > s + 1 && m_lines[at - 1].trimmed().isEmpty())
                --at;
            m_lines.insert(at, entry);
        }
    }
    // QSaveFile replaces the target only on commit, which also fails after a write error, so a
    // failed save leaves the old file whole.
    QSaveFile f(m_path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write((m_lines.join(QLatin1String("\n")) + QLatin1Char('\n')).toUtf8());
    return f.commit();
}

QString IniFile::ReadValue(const QString &path, const QString &section, const QString &key)
{
    return IniFile(path).read(section, key);
}

bool IniFile::WriteValue(const QString &path, const QString &section, const QString &key,
                         const QString &value)
{
    IniFile ini(path);
    return ini.write(section, key, value);
}

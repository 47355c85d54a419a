// INI files with the Windows profile rules: section and key names compare case-insensitively,
// values come back trimmed (one pair of surrounding quotes removed), a missing entry reads as
// empty, and a write changes one line in place and keeps every other line as it was.
#pragma once

#include <QString>
#include <QStringList>

class IniFile {
public:
    explicit IniFile(const QString &path);

    // Reads the file again from disk (missing file: no entries).
    void reload();

    QString read(const QString &section, const QString &key, const QString &fallback = QString()) const;
    bool contains(const QString &section, const QString &key) const;
    QStringList keys(const QString &section) const;
    QStringList sections() const;

    // Writes one value and saves the file; the file and section are created when missing. A
    // line break anywhere, an empty key, "=" in the key or "]" in the section is refused (false).
    bool write(const QString &section, const QString &key, const QString &value);

    const QString &path() const { return m_path; }

    // One-shot helpers over a file on disk.
    static QString ReadValue(const QString &path, const QString &section, const QString &key);
    static bool WriteValue(const QString &path, const QString &section, const QString &key,
                           const QString &value);

private:
    int findSection(const QString &section, int from = 0) const; // line index of "[section]", or -1
    int findKeyInAnySection(const QString &section, const QString &key) const;
    int findKey(int sectionLine, const QString &key) const;    // line index of "key=", or -1
    int sectionEnd(int sectionLine) const;                     // index after the section's last line
    static bool isSectionLine(const QString &line, QString *name = nullptr);
    static bool splitEntry(const QString &line, QString *key, QString *value);

    QString m_path;
    QStringList m_lines;
};

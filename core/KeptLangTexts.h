// The language texts of one section, each read from the language file once: a live window asks
// for a few of them on every row it shows.
#pragma once

#include <QHash>
#include <QString>

#include <utility>

class KeptLangTexts {
public:
    explicit KeptLangTexts(QString section) : m_section(std::move(section)) {}
    QString operator()(const QString &key) const;
    // Read again at their next use (after the language changed).
    void Forget() { m_texts.clear(); }

private:
    QString m_section;
    mutable QHash<QString, QString> m_texts;
};

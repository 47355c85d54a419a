#include "core/QtTranslations.h"

#include "core/LangText.h"
#include "platform/Ui.h"

#include <QCoreApplication>
#include <QHash>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

QString QtLocaleOfLanguage(const QString &language)
{
    if (language == QLatin1String("ChineseSimple"))
        return QStringLiteral("zh_CN");
    if (language == QLatin1String("ChineseTraditional"))
        return QStringLiteral("zh_TW");
    return QString();
}

namespace {
// Qt's texts that its installed translations lack (the file boxes' kinds of entry), from the
// program's language file, section QtTexts, keyed by Qt's own English text.
class MissingQtTexts : public QTranslator {
public:
    MissingQtTexts(const QString &language, QObject *parent) : QTranslator(parent)
    {
        for (const char *text : {"Folder", "Drive", "Alias", "Unknown"})
            m_texts.insert(QLatin1String(text), GetLangText(language, QStringLiteral("QtTexts"), QLatin1String(text)));
    }
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0)
            return QString();
        return m_texts.value(QLatin1String(sourceText));
    }
    bool isEmpty() const override { return false; }

private:
    QHash<QString, QString> m_texts;
};

// Replaces the translator `held` keeps with `next` (none when null).
void Replace(QPointer<QTranslator> &held, QTranslator *next)
{
    if (held) {
        QCoreApplication::removeTranslator(held);
        delete held;
    }
    held = next;
    if (next)
        QCoreApplication::installTranslator(next);
}
} // namespace

bool InstallQtTranslations(const QString &language)
{
    static QPointer<QTranslator> installed, missing;
    const QString locale = QtLocaleOfLanguage(language);
    // An English program on a system of another language writes its dates as English does.
    const QLocale system = QLocale::system();
    Ui::SetProgramLocale(!locale.isEmpty() ? QLocale(locale)
                         : system.language() == QLocale::English ? system
                                                                 : QLocale(QLocale::English, QLocale::UnitedStates));
    if (locale.isEmpty() || !QCoreApplication::instance()) {
        Replace(installed, nullptr);
        Replace(missing, nullptr);
        return locale.isEmpty();
    }
    Replace(missing, new MissingQtTexts(language, QCoreApplication::instance()));
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral("qtbase_") + locale, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        Replace(installed, nullptr);
        return false;
    }
    Replace(installed, translator);
    return true;
}

#include "core/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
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

bool InstallQtTranslations(const QString &language)
{
    static QPointer<QTranslator> installed;
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
    }
    const QString locale = QtLocaleOfLanguage(language);
    if (locale.isEmpty() || !QCoreApplication::instance())
        return locale.isEmpty();
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral("qtbase_") + locale, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    installed = translator;
    return true;
}

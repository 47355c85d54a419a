// Builds the shipped databases from the schema scripts:
//   VelmoraMakeDb APPDIR                 one embedded database per language, where missing
//   VelmoraMakeDb APPDIR --server HOST[:PORT] --user NAME --language LANG [--database NAME]
//                                        the schema in an existing, empty server database
//                                        (the password, if any, comes from PGPASSWORD)
#include "core/Database.h"
#include "core/SchemaScript.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <cstdio>

// Creates databases from the schema scripts, in one of two ways chosen by whether --server is
// given. Without it, main makes each missing embedded database under the application directory;
// with it, main opens a PostgreSQL connection and runs the schema script through it. The first
// failure ends the run: its text goes through Fail to standard error and the exit code is 1.
static int Fail(const QString &what)
{
    std::fprintf(stderr, "%s\n", qPrintable(what));
    return 1;
}

static const char kUsage[] =
    "usage: VelmoraMakeDb APPDIR [--server HOST[:PORT] --user NAME --language LANG [--database NAME]]\n"
    "  APPDIR alone: makes the embedded database of each language that is missing in APPDIR/Database.\n"
    "  --server: fills an existing, empty server database (default mjdatabase) with the schema and\n"
    "            the shipped rows of LANG (English, ChineseSimple or ChineseTraditional, default English);\n"
    "            the password of NAME, if any, is taken from the environment variable PGPASSWORD.\n";

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    // Help that was asked for goes to standard output with code 0, wherever it stands among the
    // arguments; a missing directory below is an error and goes to standard error.
    if (args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h"))) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (args.isEmpty() || args.first().startsWith(QLatin1Char('-'))) {
        std::fputs(kUsage, stderr);
        return 1;
    }
    // Taking the directory off the list leaves only option and value pairs, which the parity test
    // and the loop below rely on.
    QString appPath = QDir(args.takeFirst()).absolutePath() + QLatin1Char('/');
    QString server, user, language = QStringLiteral("English"), database = QStringLiteral("mjdatabase");
    // With "--server db --user" three words remain, so the last one, "--user", is named as lacking
    // its value.
    if (args.size() % 2 != 0)
        return Fail(QStringLiteral("option without a value: ") + args.last() + QLatin1Char('\n') + QString::fromLatin1(kUsage).trimmed());
    // Takes two words per pass, in any order of options; an option given twice keeps its later
    // value.
    while (args.size() >= 2) {
        const QString opt = args.takeFirst(), val = args.takeFirst();
        if (opt == QLatin1String("--server")) server = val;
        else if (opt == QLatin1String("--user")) user = val;
        else if (opt == QLatin1String("--language")) language = val;
        else if (opt == QLatin1String("--database")) database = val;
        else return Fail(QStringLiteral("unknown option ") + opt);
    }
    QString error;
    if (server.isEmpty()) {
        for (const QString &lang : {QStringLiteral("English"), QStringLiteral("ChineseSimple"), QStringLiteral("ChineseTraditional")}) {
            const QString path = EmbeddedDatabasePath(appPath, lang);
            // An existing file is never rebuilt, so the tool can be run again: after a failure,
            // the languages already made are skipped.
            if (QFileInfo::exists(path))
                continue;
            if (!CreateEmbeddedDatabase(path, appPath, lang, &error))
                return Fail(error);
            std::printf("created %s\n", qPrintable(path));
        }
        return 0;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("mkdb"));
    // "db1:5433" gives host "db1" and port 5433. Without a colon the port is left unset, and the
    // driver uses its default.
    const int colon = server.lastIndexOf(QLatin1Char(':'));
    db.setHostName(colon > 0 ? server.left(colon) : server);
    if (colon > 0)
        db.setPort(server.mid(colon + 1).toInt());
    db.setUserName(user);
    db.setPassword(qEnvironmentVariable("PGPASSWORD"));
    db.setDatabaseName(database);
    // The settings above take effect when the connection opens, so they must all come before this
    // call.
    if (!db.open())
        return Fail(db.lastError().text());
    if (!RunSchemaScript(db, DbEngine::PostgreSQL, appPath, language, &error))
        return Fail(error);
    std::printf("schema created in %s\n", qPrintable(database));
    return 0;
}

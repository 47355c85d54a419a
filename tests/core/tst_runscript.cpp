// The README and the one entry script agree: every program the README has the reader start from
// build/bin/ is built by `velmora.sh run`, and the README opens with the two commands.
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

class TestRunScript : public QObject {
    Q_OBJECT
private slots:
    void runBuildsWhatTheReadmeStarts();

private:
    static QString Read(const char *file)
    {
        QFile f(QStringLiteral(VELMORA_SOURCE_DIR "/") + QLatin1String(file));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};

void TestRunScript::runBuildsWhatTheReadmeStarts()
{
    const QString script = Read("scripts/velmora.sh");
    const QRegularExpressionMatch targets = QRegularExpression(QStringLiteral(R"(\nPROGRAM_TARGETS=\(([^)]*)\))")).match(script);
    QVERIFY(targets.hasMatch());
    const QStringList built = targets.captured(1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QString readme = Read("README.md");
    QStringList started;
    auto programs = QRegularExpression(QStringLiteral(R"(build/bin/([A-Za-z]+)\b(?![./]))")).globalMatch(readme);
    while (programs.hasNext())
        started << programs.next().captured(1);
    started.removeDuplicates();
    QVERIFY(started.contains(QStringLiteral("ctlsim")));
    for (const QString &program : started)
        QVERIFY2(built.contains(program), qPrintable(program));
    const QStringList lines = readme.split(QLatin1Char('\n'));
    QVERIFY(lines.value(4).trimmed().startsWith(QStringLiteral("bash scripts/velmora.sh run ")));
    QVERIFY(lines.value(5).trimmed().startsWith(QStringLiteral("bash scripts/velmora.sh test ")));
}

QTEST_GUILESS_MAIN(TestRunScript)
#include "tst_runscript.moc"

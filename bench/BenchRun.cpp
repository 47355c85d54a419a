#include "BenchRun.h"

#include <QElapsedTimer>
#include <QtGlobal>
#include <cstdio>

bool BenchEngine::Open(const QString &rights, const QString &user)
{
    m_app = std::make_unique<TestApp>(m_kind);
    if (!m_app->ok()) {
        Print(m_app->error());
        return false;
    }
    m_app->loginAs(user, rights);
    return true;
}

bool BenchEngine::Fill(const std::function<bool(QString *)> &fill, const std::function<QString()> &what)
{
    QElapsedTimer t;
    t.start();
    QString error;
    if (!fill(&error)) {
        Print(error);
        return false;
    }
    const double seconds = t.elapsed() / 1000.0;
    Print(QStringLiteral("filled %1 in %2 s").arg(what()).arg(seconds, 0, 'f', 1));
    return true;
}

void BenchEngine::Print(const QString &text) const { std::printf("[%s] %s\n", Name(), qPrintable(text)); }

int RunOnEachEngine(const std::function<void(BenchEngine &)> &body)
{
    // Each figure shows as soon as it is measured, also when the output goes to a file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    {
        BenchEngine embedded(TestApp::Engine::SQLite);
        body(embedded);
    }
    if (TestApp::ServerAvailable()) {
        BenchEngine server(TestApp::Engine::PostgreSQL);
        body(server);
    } else {
        std::printf("[postgres] skipped: set VELMORA_TEST_PG_HOST and the other VELMORA_TEST_PG_* values\n");
    }
    return 0;
}

int BenchArg(int argc, char **argv, int index, int fallback)
{
    return argc > index ? QString::fromLocal8Bit(argv[index]).toInt() : fallback;
}

QString UnderTarget(double value, double target, const QString &unit)
{
    return QStringLiteral("target under %1 %2: %3").arg(target).arg(unit, QLatin1String(value < target ? "met" : "missed"));
}

QString Times(double value, double baseline) { return QString::number(value / qMax(baseline, 1e-9), 'f', 1) + QLatin1Char('x'); }

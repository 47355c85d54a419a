// Wave playback: only wave files load, a new sound cuts the previous one off, the program's own
// player copes with a machine that has no sound device, and a program that played a sound ends
// cleanly.
#include "TestApp.h"

#include "ProgramWindows.h"
#include "core/Globals.h"
#include "core/Startup.h"
#include "core/WavePlayer.h"

#include <QProcess>
#include <QtTest>

namespace {
struct RecordingPlayer : WavePlayer {
    QStringList *log;
    explicit RecordingPlayer(QStringList *l) : log(l) {}
    void Play(const QString &file) override { *log << QStringLiteral("play ") + QFileInfo(file).fileName(); }
    void Stop() override { *log << QStringLiteral("stop"); }
};
} // namespace

class TestSound : public QObject {
    Q_OBJECT
private slots:
    void shippedSoundsAreWaveFiles_data();
    void shippedSoundsAreWaveFiles();
    void onlyWaveFilesLoad();
    void playAndStop();
    void noSoundDeviceIsNoError();
    void playedSoundEndsCleanly_data();
    void playedSoundEndsCleanly();
    void noSoundDeviceIsToldOnce();
};

namespace {
const char *const kChildFolder = "VELMORA_SOUND_END_FOLDER";
const char *const kChildRoad = "VELMORA_SOUND_END_ROAD";

// The child of playedSoundEndsCleanly: it takes the instance lock of the folder and plays a
// sound with the program's player, then ends, in the program's own life or (as a bench or a tool
// does) with a bare application object.
void PlayAndEnd()
{
    const QString folder = qEnvironmentVariable(kChildFolder);
    gAppPath = folder; // ends with "/"
    if (!AcquireSingleInstance(folder))
        return;
    std::printf("locked %d\n", int(QFile::exists(InstanceLockPath(folder))));
    std::fflush(stdout);
    SetWavePlayer(nullptr);
    LoadWaveFile(WaveFilePath(QStringLiteral("DingDong.wav")));
    PlayWave();
    // The sound gets going before the program ends.
    QEventLoop playing;
    QTimer::singleShot(300, &playing, &QEventLoop::quit);
    playing.exec();
}
} // namespace

void TestSound::shippedSoundsAreWaveFiles_data()
{
    QTest::addColumn<QString>("name");
    for (const char *n : {"DingDong.wav", "SOUND7.WAV", "SOUND12.WAV", "SOUND24.WAV", "SOUND27.WAV", "SOUND36.WAV",
                          "SOUND38.WAV", "SOUND108.WAV"})
        QTest::newRow(n) << QString::fromLatin1(n);
}

void TestSound::shippedSoundsAreWaveFiles()
{
    QFETCH(QString, name);
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    QVERIFY(IsWaveFile(WaveFilePath(name)));
}

void TestSound::onlyWaveFilesLoad()
{
    QTemporaryDir dir;
    auto write = [&](const char *name, const QByteArray &bytes) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return f.fileName();
    };
    const QByteArray fmt = QByteArray("fmt ") + QByteArray("\x10\0\0\0", 4) + QByteArray(16, '\1');
    const QByteArray data = QByteArray("data") + QByteArray("\x02\0\0\0", 4) + QByteArray(2, '\0');
    auto riff = [](const QByteArray &body) { return QByteArray("RIFF") + QByteArray("\0\0\0\0", 4) + "WAVE" + body; };
    QVERIFY(IsWaveFile(write("good.wav", riff(fmt + data))));
    QVERIFY(!IsWaveFile(write("nodata.wav", riff(fmt))));
    QVERIFY(!IsWaveFile(write("nofmt.wav", riff(data))));
    QVERIFY(!IsWaveFile(write("text.wav", "just text")));
    QVERIFY(!IsWaveFile(dir.filePath(QStringLiteral("missing.wav"))));
    // A Windows-style path with a doubled separator names the same file.
    QVERIFY(LoadWaveFile(dir.path() + QStringLiteral("\\\\good.wav")));
    QCOMPARE(gWaveDataSize, 2);
    QVERIFY(!LoadWaveFile(dir.filePath(QStringLiteral("text.wav"))));
    QCOMPARE(gWaveDataSize, 0);
}

void TestSound::playAndStop()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    QStringList log;
    auto previous = SetWavePlayer(std::make_unique<RecordingPlayer>(&log));
    QVERIFY(LoadWaveFile(WaveFilePath(QStringLiteral("SOUND7.WAV"))));
    PlayWave();
    StopWave();
    QVERIFY(!LoadWaveFile(app.file(QStringLiteral("dbconnect.ini"))));
    PlayWave(); // a failed load released the previous sound: nothing plays in its place
    QCOMPARE(log, (QStringList{QStringLiteral("play SOUND7.WAV"), QStringLiteral("stop")}));
    SetWavePlayer(std::move(previous));
}

void TestSound::noSoundDeviceIsNoError()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    SetWavePlayer(nullptr);
    QVERIFY(LoadWaveFile(WaveFilePath(QStringLiteral("DingDong.wav"))));
    PlayWave();
    QTest::qWait(50);
    QVERIFY(LoadWaveFile(WaveFilePath(QStringLiteral("SOUND12.WAV"))));
    PlayWave();
    StopWave();
}

void TestSound::playedSoundEndsCleanly_data()
{
    QTest::addColumn<QString>("road");
    QTest::newRow("program") << QStringLiteral("program");
    QTest::newRow("bare application") << QStringLiteral("bare");
}

// The exit after a sound: the player is gone with the application object, the exit code is 0,
// and the program's end leaves no lock file.
void TestSound::playedSoundEndsCleanly()
{
    QFETCH(QString, road);
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kChildFolder), app.path());
    env.insert(QString::fromLatin1(kChildRoad), road);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    child.start(TestApp::ThisTestProgram(), {});
    QVERIFY(child.waitForFinished(120000));
    const QByteArray said = child.readAllStandardError();
    QCOMPARE(child.readAllStandardOutput().trimmed(), QByteArray("locked 1\nplayer left 0"));
    QVERIFY2(child.exitStatus() == QProcess::NormalExit, said.constData());
    QVERIFY2(child.exitCode() == 0, said.constData());
    if (road == QLatin1String("program"))
        QVERIFY(!QFile::exists(InstanceLockPath(app.path())));
}

namespace {
QStringList *gMessages = nullptr;
void KeepMessage(QtMsgType, const QMessageLogContext &, const QString &text)
{
    if (gMessages)
        gMessages->append(text);
}
} // namespace

void TestSound::noSoundDeviceIsToldOnce()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    SetWavePlayer(nullptr);
    if (SoundDeviceFound())
        QSKIP("this machine has a sound device");
    // A monitor plays a sound for every record: the missing device is told once, not every time.
    QStringList messages;
    gMessages = &messages;
    const QtMessageHandler previous = qInstallMessageHandler(KeepMessage);
    for (const char *sound : {"DingDong.wav", "SOUND12.WAV", "SOUND7.WAV", "DingDong.wav", "SOUND24.WAV"}) {
        PlayWaveFile(WaveFilePath(QLatin1String(sound)));
        QTest::qWait(30);
    }
    qInstallMessageHandler(previous);
    gMessages = nullptr;
    QCOMPARE(messages.filter(QStringLiteral("device"), Qt::CaseInsensitive).size(), 1);
}

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsSet(kChildFolder)) {
        int code = 0;
        if (qEnvironmentVariable(kChildRoad) == QLatin1String("program")) {
            code = RunProgram(argc, argv, PlayAndEnd);
        } else {
            QApplication bare(argc, argv);
            PlayAndEnd();
        }
        // A player still in place now would end after the application object: it is let go
        // unended, as ending it here is what breaks the heap (on a machine with a sound device).
        std::printf("player left %d\n", int(SetWavePlayer(nullptr).release() != nullptr));
        return code;
    }
    QApplication app(argc, argv);
    TestSound test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_sound.moc"

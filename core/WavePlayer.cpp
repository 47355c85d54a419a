#include "core/WavePlayer.h"

#include "core/Globals.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

namespace {

class SoundEffectPlayer final : public WavePlayer {
public:
    void Play(const QString &file) override
    {
        // Without a device a sound effect complains at every sound (hundreds of lines a minute
        // from a busy monitor): the program says it once and plays nothing.
        if (!HasDevice()) {
            m_effect.reset();
            if (!m_told)
                qWarning("No sound device was found: the program's sounds are not played.");
            m_told = true;
            return;
        }
        // A new effect for each sound: its source cannot change while another one plays.
        m_effect = std::make_unique<QSoundEffect>();
        m_effect->setSource(QUrl::fromLocalFile(file));
        m_effect->play();
    }
    void Stop() override
    {
        if (m_effect)
            m_effect->stop();
    }

    bool HasDevice() const override { return !QMediaDevices::audioOutputs().isEmpty(); }

private:
    std::unique_ptr<QSoundEffect> m_effect;
    bool m_told = false;
};

std::unique_ptr<WavePlayer> &PlayerSlot()
{
    static std::unique_ptr<WavePlayer> player;
    return player;
}

// A sound effect that outlives the application object breaks the heap as the process ends, so
// the player in place goes with the application object, in whatever program made it.
void EndWavePlayerWithApplication()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    qAddPostRoutine([] {
        PlayerSlot().reset();
        registered = false;
    });
}

QString &LoadedWave()
{
    static QString path;
    return path;
}

quint32 LittleEndian32(const char *p)
{
    return quint32(uchar(p[0])) | quint32(uchar(p[1])) << 8 | quint32(uchar(p[2])) << 16 | quint32(uchar(p[3])) << 24;
}

} // namespace

qint32 gWavePlayPos = 0, gWavePlayLen = 0, gWaveDataSize = 0;

WavePlayer &CurrentWavePlayer()
{
    if (!PlayerSlot()) {
        PlayerSlot() = std::make_unique<SoundEffectPlayer>();
        EndWavePlayerWithApplication();
    }
    return *PlayerSlot();
}

bool SoundDeviceFound() { return CurrentWavePlayer().HasDevice(); }

std::unique_ptr<WavePlayer> SetWavePlayer(std::unique_ptr<WavePlayer> player)
{
    std::unique_ptr<WavePlayer> previous = std::move(PlayerSlot());
    PlayerSlot() = std::move(player);
    return previous;
}

namespace {

// The byte count of the "data" chunk of a RIFF "WAVE" file that also has a "fmt " chunk; -1 when
// the file is no such file.
qint64 WaveDataSize(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray head = f.read(12);
    if (head.size() < 12 || !head.startsWith("RIFF") || head.mid(8, 4) != "WAVE")
        return -1;
    bool fmt = false;
    qint64 data = -1;
    while (!(fmt && data >= 0)) {
        const QByteArray chunk = f.read(8);
        if (chunk.size() < 8)
            break;
        const quint32 size = LittleEndian32(chunk.constData() + 4);
        fmt = fmt || chunk.startsWith("fmt ");
        if (data < 0 && chunk.startsWith("data"))
            data = size;
        if (!f.seek(f.pos() + size + (size & 1)))
            break;
    }
    return fmt ? data : -1;
}

} // namespace

bool IsWaveFile(const QString &path) { return WaveDataSize(path) >= 0; }

bool LoadWaveFile(const QString &path)
{
    QString clean = path;
    clean.replace(QLatin1Char('\\'), QLatin1Char('/'));
    clean = QDir::cleanPath(clean);
    const qint64 size = WaveDataSize(clean);
    LoadedWave() = size >= 0 ? clean : QString();
    gWaveDataSize = qint32(qMax<qint64>(size, 0));
    return size >= 0;
}

void PlayWave(int)
{
    if (!LoadedWave().isEmpty())
        CurrentWavePlayer().Play(LoadedWave());
}

void StopWave() { CurrentWavePlayer().Stop(); }

QString WaveFilePath(const QString &name) { return gAppPath + QStringLiteral("wav/") + name; }

QString LiveSoundFile(int slot)
{
    static const char *const files[8] = {"SOUND7.WAV", "SOUND27.WAV", "SOUND38.WAV", "SOUND36.WAV",
                                         "DingDong.wav", "SOUND12.WAV", "SOUND24.WAV", "SOUND108.WAV"};
    if (slot < 1 || slot > 8)
        return QString();
    return WaveFilePath(QLatin1String(files[slot - 1]));
}

void PlayWaveFile(const QString &path)
{
    StopWave();
    LoadWaveFile(path);
    gWavePlayPos = 0;
    gWavePlayLen = gWaveDataSize;
    PlayWave(-1);
}

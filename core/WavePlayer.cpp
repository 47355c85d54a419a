#include "core/WavePlayer.h"

#include "core/Globals.h"

#include <QDir>
#include <QFile>
#include <QSoundEffect>
#include <QUrl>

namespace {

class SoundEffectPlayer final : public WavePlayer {
public:
    void Play(const QString &file) override
    {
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

private:
    std::unique_ptr<QSoundEffect> m_effect;
};

std::unique_ptr<WavePlayer> &PlayerSlot()
{
    static std::unique_ptr<WavePlayer> player;
    return player;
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

WavePlayer &CurrentWavePlayer()
{
    if (!PlayerSlot())
        PlayerSlot() = std::make_unique<SoundEffectPlayer>();
    return *PlayerSlot();
}

std::unique_ptr<WavePlayer> SetWavePlayer(std::unique_ptr<WavePlayer> player)
{
    std::unique_ptr<WavePlayer> previous = std::move(PlayerSlot());
    PlayerSlot() = std::move(player);
    return previous;
}

bool IsWaveFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(12);
    if (head.size() < 12 || !head.startsWith("RIFF") || head.mid(8, 4) != "WAVE")
        return false;
    bool fmt = false, data = false;
    while (!(fmt && data)) {
        const QByteArray chunk = f.read(8);
        if (chunk.size() < 8)
            break;
        const quint32 size = LittleEndian32(chunk.constData() + 4);
        fmt = fmt || chunk.startsWith("fmt ");
        data = data || chunk.startsWith("data");
        if (!f.seek(f.pos() + size + (size & 1)))
            break;
    }
    return fmt && data;
}

bool LoadWaveFile(const QString &path)
{
    QString clean = path;
    clean.replace(QLatin1Char('\\'), QLatin1Char('/'));
    clean = QDir::cleanPath(clean);
    if (!IsWaveFile(clean))
        return false;
    LoadedWave() = clean;
    return true;
}

void PlayWave(int)
{
    if (!LoadedWave().isEmpty())
        CurrentWavePlayer().Play(LoadedWave());
}

void StopWave() { CurrentWavePlayer().Stop(); }

QString WaveFilePath(const QString &name) { return gAppPath + QStringLiteral("wav/") + name; }

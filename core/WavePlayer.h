// Wave playback of the program's sounds (app/wav). A new sound cuts the previous one off; playing
// never blocks, and a machine without a sound device stays silent (told once, not at every sound).
#pragma once

#include <QString>
#include <memory>

// What plays a wave file; the program's player uses QSoundEffect, tests put in their own.
class WavePlayer {
public:
    virtual ~WavePlayer() = default;
    virtual void Play(const QString &file) = 0;
    virtual void Stop() = 0;
    // Whether the sounds can be heard: a machine without a sound device plays nothing.
    virtual bool HasDevice() const { return true; }
};

// The player in use (a QSoundEffect player unless SetWavePlayer put another in place). The
// program's player, and whatever player is in place then, ends with the application object.
WavePlayer &CurrentWavePlayer();
// Whether the player in use has a sound device to play on.
bool SoundDeviceFound();
// Puts a player in place and gives back the previous one; null restores the program's player.
std::unique_ptr<WavePlayer> SetWavePlayer(std::unique_ptr<WavePlayer> player);

// The start offset and length callers set before PlayWave, and the loaded sound's data length in
// bytes. The whole loaded sound always plays (callers play from 0 for gWaveDataSize bytes).
extern qint32 gWavePlayPos, gWavePlayLen, gWaveDataSize;

// True when `path` is a RIFF "WAVE" file with "fmt " and "data" chunks.
bool IsWaveFile(const QString &path);
// Loads a wave file for PlayWave and sets gWaveDataSize. A file that is not a wave file loads
// nothing (false): the previous sound is released as well, so PlayWave then stays silent. Paths
// written with "\" or a doubled separator are taken as the same file.
bool LoadWaveFile(const QString &path);
// Plays the loaded sound from its start (the device number is kept for callers; -1 = default).
void PlayWave(int device = -1);
void StopWave();
// The file of one of the program's sounds, e.g. WaveFilePath("SOUND7.WAV").
QString WaveFilePath(const QString &name);
// The live displays' eight sounds (slot 1 to 8: card alarm, alarms, entry, exit, refused, ...),
// the file each plays by default.
QString LiveSoundFile(int slot);
// Cuts off what plays and plays the whole of `path` (nothing when it is no wave file).
void PlayWaveFile(const QString &path);

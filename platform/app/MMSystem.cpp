#include "platform/app/MMSystem.h"

#include "platform/app/ShellApi.h"
#include "platform/qt/SoundOutput.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/WinUser.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QFile>
#include <QMediaDevices>
#include <QPointer>
#include <QSoundEffect>
#include <QUrl>

namespace {

// The sound playing now: the next one replaces it. It frees itself when it ends.
QPointer<QSoundEffect> Playing;

// Whether Path starts as a wave file does ("RIFF", a size, "WAVE"); the player reads the rest
// in the background and drops a file it cannot play.
bool LooksLikeWave(const QString& Path)
{
    QFile File(Path);
    if (!File.open(QIODevice::ReadOnly))
        return false;
    const QByteArray Head = File.read(12);
    return Head.size() == 12 && Head.startsWith("RIFF") && Head.endsWith("WAVE");
}

} // namespace

int PlayWaveFile(const std::string& FileName)
{
    if (FileName.empty() || !QCoreApplication::instance())
        return 0;
    const QString Path = QString::fromStdString(MapPath(FileName));
    // Without an output device a sound effect would wait for one for ever: play nothing.
    const QAudioDevice Output = QMediaDevices::defaultAudioOutput();
    if (Output.isNull() || !LooksLikeWave(Path))
        return 0;
    if (Playing) {
        Playing->stop();
        Playing->deleteLater();
    }
    auto* Effect = new QSoundEffect(Output, QCoreApplication::instance());
    QObject::connect(Effect, &QSoundEffect::playingChanged, Effect, [Effect] {
        if (!Effect->isPlaying())
            Effect->deleteLater();
    });
    QObject::connect(Effect, &QSoundEffect::statusChanged, Effect, [Effect] {
        if (Effect->status() == QSoundEffect::Error)
            Effect->deleteLater();
    });
    Effect->setSource(QUrl::fromLocalFile(Path));
    Effect->play(); // once loaded
    Playing = Effect;
    return 1;
}

BOOL sndPlaySound(const char* SoundName, UINT Flags)
{
    if (!SoundName || !*SoundName || (Flags & SND_MEMORY))
        return FALSE;
    TSystemCall Call;
    Call.Kind = TSystemCall::PlaySound;
    Call.File = SoundName;
    Call.Flags = Flags;
    try {
        return PerformSystemCall(Call) > 0 ? TRUE : FALSE;
    } catch (...) {
        // A sound is never worth an error.
        return FALSE;
    }
}

UINT waveOutGetNumDevs()
{
    if (!QCoreApplication::instance())
        return 0;
    return static_cast<UINT>(QMediaDevices::audioOutputs().size());
}

DWORD timeGetTime()
{
    return GetTickCount();
}

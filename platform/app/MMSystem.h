// The multimedia calls the programs use: playing a wave file and the millisecond clock.
#pragma once

#include "platform/rtl/Types.h"

constexpr UINT SND_SYNC = 0x0000;
constexpr UINT SND_ASYNC = 0x0001;
constexpr UINT SND_NODEFAULT = 0x0002;
constexpr UINT SND_MEMORY = 0x0004;
constexpr UINT SND_LOOP = 0x0008;
constexpr UINT SND_NOSTOP = 0x0010;

// Plays a wave file through the desktop's default audio output, in the background (SND_SYNC
// is treated as SND_ASYNC: nothing here waits for a sound); a new sound replaces the one
// playing. TRUE when it started. A missing file or one that is no wave file, a desktop without
// an audio output, a null name (which stops sounds on the platform) or SND_MEMORY plays
// nothing, silently: never an error. Passes through PerformSystemCall (platform/app/ShellApi.h),
// so tests record it.
BOOL sndPlaySound(const char* SoundName, UINT Flags);

// The number of audio output devices the desktop offers (0 where it has no sound).
UINT waveOutGetNumDevs();

// Milliseconds of the window model's clock (GetTickCount), so animations keep time with the
// test clock.
DWORD timeGetTime();

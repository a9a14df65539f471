// Inside of the sound calls: the wave player behind PerformSystemCall's PlaySound, for
// platform/app only.
#pragma once

#include <string>

// Starts the wave file FileName (a Windows-style name is mapped) playing in the background
// through the desktop's default audio output, and returns at once: 1 when it started, 0 when
// nothing plays (no such readable file, not a wave file, no audio output). A new sound replaces
// the one playing. Never raises and never waits.
int PlayWaveFile(const std::string& FileName);

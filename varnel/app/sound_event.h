// CSoundEvent: the wave files the user chose for the program's events (end
// of recognition, of scanning, of automatic processing, start and exit),
// played through the system's sound output (ALSA).
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace varnel {

class SettingsProfile;

// Event ids of the settings' sound table.
enum SoundEventId : int {
    kSoundScanEnd = 0,
    kSoundRecognitionEnd = 1,
    kSoundAutoProcessEnd = 2,
    kSoundAppStart = 3,
    kSoundAppExit = 4,
};

// A PCM wave file's samples and their format.
struct WaveSound {
    int channels = 0;
    int rate = 0;
    int bitsPerSample = 0;  // 8 (unsigned) or 16 (signed little-endian)
    std::vector<std::uint8_t> samples;
};

// Reads a RIFF WAVE file of 8- or 16-bit PCM; false for anything else, a
// truncated file or chunk sizes that reach past the file.
bool ReadWaveFile(const std::string& path, WaveSound& sound);

class CSoundEvent {
public:
    // device: the ALSA output ("default", the system's own).
    explicit CSoundEvent(std::string device = "default");
    ~CSoundEvent();
    CSoundEvent(const CSoundEvent&) = delete;
    CSoundEvent& operator=(const CSoundEvent&) = delete;

    // Whether there is an output to play on: a sound card for the default
    // output, else the named output opens.
    bool HasSoundDevice() const;
    // Plays the event's wave file of the settings' table: 0 (nothing) when
    // sounds are off, there is no output or the event has no file; else 1
    // when it plays (wait: when it has played), 0 when it cannot.
    int PlayEvent(const SettingsProfile& settings, int eventId, bool wait);
    // Plays a file whatever the settings say (the settings page's test).
    int PlayWaveFile(const std::string& path, bool wait = false);

private:
    void stop();

    std::string device_;
    std::thread player_;
    std::atomic<bool> stopping_{false};
};

}  // namespace varnel

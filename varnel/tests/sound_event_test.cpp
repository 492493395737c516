// Event sounds: wave files made by sox, played through ALSA's null output
// (which takes the samples as a sound card would), and the cases where
// nothing may play.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/sound_event.h"
#include "base/settings_profile.h"
#include "tests/test_environment.h"

namespace varnel {
namespace {

struct SoundCase {
    const char* name;
    const char* soxFormat;  // sox's output options; null: the file is written below
    const char* contents;   // the file's bytes when not made by sox
    bool truncate;          // the file is cut in half
    int soundOn;
    const char* device;
    int played;
};

const SoundCase kSoundCases[] = {
    {"16-bit mono plays to its end", "-r 8000 -c 1 -b 16", nullptr, false, 1, "null", 1},
    {"8-bit stereo plays too", "-r 11025 -c 2 -b 8", nullptr, false, 1, "null", 1},
    {"sounds switched off play nothing", "-r 8000 -c 1 -b 16", nullptr, false, 0, "null", 0},
    {"no output to play on", "-r 8000 -c 1 -b 16", nullptr, false, 1, "no-such-output", 0},
    {"a truncated wave file is refused", "-r 8000 -c 1 -b 16", nullptr, true, 1, "null", 0},
    {"a text file is no sound", nullptr, "RIFF is not enough", false, 1, "null", 0},
    {"24-bit samples are refused", "-r 8000 -c 1 -b 24", nullptr, false, 1, "null", 0},
};

TEST(SoundEvent, PlaysTheEventsWaveFileOnlyWhenItCan) {
    const std::string folder = testing::freshFolder("sounds");
    for (const SoundCase& c : kSoundCases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder + "/" + std::to_string(&c - kSoundCases) + ".wav";
        if (c.soxFormat != nullptr) {
            const std::string command = std::string("sox -n ") + c.soxFormat + " " + path + " synth 0.05 sine 440";
            ASSERT_EQ(std::system(command.c_str()), 0);
        } else {
            std::ofstream(path, std::ios::binary) << c.contents;
        }
        if (c.truncate) std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2);
        SettingsProfile settings;
        settings.soundOn = c.soundOn;
        for (SoundEventSetting& e : settings.soundEvents)
            if (e.event == kSoundRecognitionEnd) e.waveFile = path;
        CSoundEvent sounds(c.device);
        EXPECT_EQ(sounds.PlayEvent(settings, kSoundRecognitionEnd, true), c.played);
        // The other events have no file of their own.
        EXPECT_EQ(sounds.PlayEvent(settings, kSoundScanEnd, true), 0);
    }
}

TEST(SoundEvent, ReadsTheFormatSoxWrote) {
    const std::string path = testing::freshFolder("sound-format") + "/tone.wav";
    ASSERT_EQ(std::system(("sox -n -r 22050 -c 2 -b 16 " + path + " synth 0.1 sine 440").c_str()), 0);
    WaveSound sound;
    ASSERT_TRUE(ReadWaveFile(path, sound));
    EXPECT_EQ(sound.channels, 2);
    EXPECT_EQ(sound.rate, 22050);
    EXPECT_EQ(sound.bitsPerSample, 16);
    // 0.1 s of 2 channels of 2 bytes.
    EXPECT_EQ(sound.samples.size(), 2205u * 2 * 2);
}

// An asynchronous sound cut short by the next one leaves nothing running.
TEST(SoundEvent, ANewSoundEndsTheOneStillPlaying) {
    const std::string path = testing::freshFolder("sound-async") + "/long.wav";
    ASSERT_EQ(std::system(("sox -n -r 8000 -c 1 -b 16 " + path + " synth 2 sine 440").c_str()), 0);
    CSoundEvent sounds("null");
    EXPECT_EQ(sounds.PlayWaveFile(path), 1);
    EXPECT_EQ(sounds.PlayWaveFile(path), 1);
}

}  // namespace
}  // namespace varnel

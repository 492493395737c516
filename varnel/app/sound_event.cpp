#include "app/sound_event.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "base/settings_profile.h"

namespace varnel {

namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::size_t kChunkHeaderBytes = 8;
constexpr std::size_t kFormatChunkBytes = 16;
// Wave files of event sounds are short; a larger one is not a sound.
constexpr std::size_t kMaxWaveBytes = 64u << 20;
// Latency ALSA may buffer (microseconds), and the frames written at once so
// that a stop takes effect quickly.
constexpr unsigned kLatencyMicroseconds = 200000;
constexpr snd_pcm_uframes_t kFramesPerWrite = 4096;

std::uint32_t le32(const std::uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

// Plays the whole sound on device unless stopping becomes true.
bool playOn(const std::string& device, const WaveSound& sound, const std::atomic<bool>& stopping) {
    snd_pcm_t* pcm = nullptr;
    if (snd_pcm_open(&pcm, device.c_str(), SND_PCM_STREAM_PLAYBACK, 0) < 0) return false;
    const snd_pcm_format_t format = sound.bitsPerSample == 8 ? SND_PCM_FORMAT_U8 : SND_PCM_FORMAT_S16_LE;
    bool played = snd_pcm_set_params(pcm, format, SND_PCM_ACCESS_RW_INTERLEAVED, static_cast<unsigned>(sound.channels),
                                     static_cast<unsigned>(sound.rate), 1, kLatencyMicroseconds) == 0;
    const std::size_t frameBytes = static_cast<std::size_t>(sound.channels * sound.bitsPerSample / 8);
    const snd_pcm_uframes_t frames = sound.samples.size() / frameBytes;
    for (snd_pcm_uframes_t done = 0; played && done < frames && !stopping;) {
        const snd_pcm_uframes_t count = std::min(kFramesPerWrite, frames - done);
        snd_pcm_sframes_t written = snd_pcm_writei(pcm, sound.samples.data() + done * frameBytes, count);
        if (written < 0) written = snd_pcm_recover(pcm, static_cast<int>(written), 1);
        if (written < 0) played = false;
        else done += static_cast<snd_pcm_uframes_t>(written);
    }
    if (played && !stopping) snd_pcm_drain(pcm);
    snd_pcm_close(pcm);
    return played;
}

// Takes ALSA's messages and shows none.
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

bool ReadWaveFile(const std::string& path, WaveSound& sound) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::vector<std::uint8_t> file;
    file.reserve(4096);
    char buffer[4096];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        file.insert(file.end(), buffer, buffer + in.gcount());
        if (file.size() > kMaxWaveBytes) return false;
    }
    if (file.size() < 12 || std::memcmp(file.data(), "RIFF", 4) != 0 || std::memcmp(file.data() + 8, "WAVE", 4) != 0)
        return false;
    bool haveFormat = false;
    for (std::size_t at = 12; at + kChunkHeaderBytes <= file.size();) {
        const std::uint8_t* chunk = file.data() + at;
        const std::size_t size = le32(chunk + 4);
        if (size > file.size() - at - kChunkHeaderBytes) return false;
        const std::uint8_t* body = chunk + kChunkHeaderBytes;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (size < kFormatChunkBytes || le16(body) != kFormatPcm) return false;
            sound.channels = le16(body + 2);
            sound.rate = static_cast<int>(le32(body + 4));
            sound.bitsPerSample = le16(body + 14);
            haveFormat = sound.channels >= 1 && sound.channels <= 8 && sound.rate > 0 &&
                         (sound.bitsPerSample == 8 || sound.bitsPerSample == 16);
            if (!haveFormat) return false;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat) return false;
            sound.samples.assign(body, body + size);
            return !sound.samples.empty();
        }
        // Chunks are padded to an even size.
        at += kChunkHeaderBytes + size + (size & 1);
    }
    return false;
}

CSoundEvent::CSoundEvent(std::string device) : device_(std::move(device)) {}

CSoundEvent::~CSoundEvent() { stop(); }

bool CSoundEvent::HasSoundDevice() const {
    if (device_ == "default") {
        int card = -1;
        if (snd_card_next(&card) == 0 && card >= 0) return true;
    }
    // Without a card the default output may still be one the user's ALSA
    // configuration defines (a sound server, a file); its absence is no
    // error worth reporting, so ALSA's complaint about it is kept quiet.
    snd_lib_error_set_handler(quietAlsa);
    snd_pcm_t* pcm = nullptr;
    const bool opens = snd_pcm_open(&pcm, device_.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) >= 0;
    if (opens) snd_pcm_close(pcm);
    snd_lib_error_set_handler(nullptr);
    return opens;
}

int CSoundEvent::PlayEvent(const SettingsProfile& settings, int eventId, bool wait) {
    if (settings.soundOn == 0) return 0;
    const auto event = std::find_if(settings.soundEvents.begin(), settings.soundEvents.end(),
                                    [eventId](const SoundEventSetting& e) { return e.event == eventId; });
    if (event == settings.soundEvents.end() || event->waveFile.empty()) return 0;
    return PlayWaveFile(event->waveFile, wait);
}

int CSoundEvent::PlayWaveFile(const std::string& path, bool wait) {
    if (path.empty() || !HasSoundDevice()) return 0;
    WaveSound sound;
    if (!ReadWaveFile(path, sound)) return 0;
    // One sound at a time: a new one cuts the last one short.
    stop();
    if (wait) return playOn(device_, sound, stopping_) ? 1 : 0;
    player_ = std::thread([this, sound = std::move(sound)] { playOn(device_, sound, stopping_); });
    return 1;
}

void CSoundEvent::stop() {
    if (!player_.joinable()) return;
    stopping_ = true;
    player_.join();
    stopping_ = false;
}

}  // namespace varnel

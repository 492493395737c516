// Reading recognised text aloud with espeak-ng: the page's texts are
// spoken one after the other, each in its language (Japanese as the kana
// of its MeCab reading, which the Japanese voice needs), until the last
// one ends or the reading is stopped.
#pragma once

#include <QObject>
#include <QString>
#include <deque>
#include <functional>
#include <memory>
#include <string>

class QProcess;

namespace varnel::document {
class MecabTokenizer;
}

namespace varnel {

// Language ids of the texts to speak.
enum SpeechLanguage : int { kSpeechEnglish = 1033, kSpeechJapanese = 1041 };

struct SpeechChunk {
    std::u16string text;
    int languageId = kSpeechJapanese;
};

class SpeechReader : public QObject {
public:
    // finished runs when a reading ends, spoken through or stopped.
    explicit SpeechReader(std::function<void()> finished = {});
    ~SpeechReader() override;
    SpeechReader(const SpeechReader&) = delete;
    SpeechReader& operator=(const SpeechReader&) = delete;

    // Sends the speech to WAV files in folder (chunk-1.wav, chunk-2.wav, ...)
    // instead of the sound card; empty: the sound card.
    void setOutputFolder(const QString& folder) { m_outputFolder = folder; }

    // Starts speaking the chunks (empty ones left out); false when there is
    // nothing to speak or the speech program cannot start.
    bool read(std::deque<SpeechChunk> chunks);
    // Ends the reading at once; the chunks not spoken are dropped.
    void stop();
    bool isReading() const { return m_process != nullptr; }

private:
    bool speakNext();
    void chunkDone();

    std::function<void()> m_finished;
    std::deque<SpeechChunk> m_queue;
    QProcess* m_process = nullptr;
    std::unique_ptr<document::MecabTokenizer> m_tokenizer;
    QString m_outputFolder;
    int m_chunksSpoken = 0;
};

}  // namespace varnel

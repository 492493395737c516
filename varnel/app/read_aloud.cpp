/*
 * Speaks a queue of texts by running the speech program once for each chunk, never two at a time.
 * read fills the queue and starts the first process; its finished signal leads through chunkDone
 * to speakNext for the next chunk, until the queue is empty or a process fails to start. m_process
 * ties this together: it is null while nothing is spoken, and a signal from a process it no longer
 * points to is ignored.
 */
#include "app/read_aloud.h"

#include <QDir>
#include <QProcess>

#include "document/language/morphology.h"  // for MecabTokenizer::Reading

namespace varnel {
namespace {

constexpr char kSpeechProgram[] = "espeak-ng";
constexpr char kJapaneseVoice[] = "ja";
constexpr char kEnglishVoice[] = "en-us";

}  // namespace

SpeechReader::SpeechReader(std::function<void()> finished) : m_finished(std::move(finished)) {}

SpeechReader::~SpeechReader() {
    // The callback is dropped before stop, which would otherwise run it in the middle of
    // destruction.
    m_finished = nullptr;
    stop();
}

bool SpeechReader::read(std::deque<SpeechChunk> chunks) {
    stop();
    std::erase_if(chunks, [](const SpeechChunk& c) {
        return QString::fromStdU16String(c.text).trimmed().isEmpty();
    });
    if (chunks.empty()) return false;
    m_queue = std::move(chunks);
    m_chunksSpoken = 0;
    if (speakNext()) return true;
    m_queue.clear();
    return false;
}

bool SpeechReader::speakNext() {
    if (m_queue.empty()) return false;
    const SpeechChunk chunk = std::move(m_queue.front());
    m_queue.pop_front();
    QString text = QString::fromStdU16String(chunk.text);
    const bool japanese = chunk.languageId != kSpeechEnglish;
    if (japanese) {
        // The Japanese voice reads kana: kanji go as their readings.
        if (!m_tokenizer) m_tokenizer = document::MecabTokenizer::Open();
        // Without a tokenizer the text goes to the voice unchanged, kanji included.
        if (m_tokenizer) text = QString::fromStdU16String(m_tokenizer->Reading(chunk.text));
    }
    QStringList args{QStringLiteral("-v"), QString::fromLatin1(japanese ? kJapaneseVoice : kEnglishVoice)};
    ++m_chunksSpoken;
    if (!m_outputFolder.isEmpty())
        args << QStringLiteral("-w") << QDir(m_outputFolder).filePath(QStringLiteral("chunk-%1.wav").arg(m_chunksSpoken));
    // The text as an argument after "--", so that a text starting with "-"
    // is no option.
    args << QStringLiteral("--") << text;
    auto* process = new QProcess(this);
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->setStandardOutputFile(QProcess::nullDevice());
    connect(process, &QProcess::finished, this, [this, process] {
        if (process != m_process) return;
        chunkDone();
    });
    m_process = process;
    process->start(QString::fromLatin1(kSpeechProgram), args);
    // Waiting for the start lets read answer false at once when the program cannot be run.
    if (process->waitForStarted()) return true;
    m_process = nullptr;
    process->deleteLater();
    return false;
}

void SpeechReader::chunkDone() {
    QProcess* done = m_process;
    m_process = nullptr;
    if (done) done->deleteLater();
    if (speakNext()) return;
    m_queue.clear();
    if (m_finished) m_finished();
}

void SpeechReader::stop() {
    m_queue.clear();
    QProcess* running = m_process;
    if (running == nullptr) return;
    m_process = nullptr;
    // The connection is cut before the kill, since waitForFinished could otherwise deliver the
    // finished signal of a chunk that was broken off.
    running->disconnect(this);
    running->kill();
    running->waitForFinished();
    running->deleteLater();
    if (m_finished) m_finished();
}

}  // namespace varnel

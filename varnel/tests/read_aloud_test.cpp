// Reading aloud with espeak-ng: the speech of a short Japanese and English
// text written to WAV files and measured with sox as not silent, and a stop
// that ends a long reading at once.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "app/read_aloud.h"

namespace varnel {
namespace {

// A reading of a few words on a machine busy with other tests.
constexpr int kReadingWaitMs = 60000;
// The quietest RMS amplitude counted as speech (full scale 1.0); silence
// measures 0.
constexpr double kSilenceRms = 0.01;
// How long a stop may take to end the reading, in milliseconds.
constexpr qint64 kStopLimitMs = 500;

// sox's "RMS amplitude" of a WAV file, or -1 when sox cannot read it.
double rmsAmplitude(const QString& path) {
    QProcess sox;
    sox.start(QStringLiteral("sox"), {path, QStringLiteral("-n"), QStringLiteral("stat")});
    if (!sox.waitForFinished(kReadingWaitMs) || sox.exitCode() != 0) return -1;
    for (const QString& line : QString::fromUtf8(sox.readAllStandardError()).split(QLatin1Char('\n')))
        if (line.startsWith(QStringLiteral("RMS     amplitude:"))) return line.section(QLatin1Char(':'), 1).trimmed().toDouble();
    return -1;
}

TEST(SpeechReader, SpeaksJapaneseAndEnglishIntoAudibleWaves) {
    QTemporaryDir dir;
    int finished = 0;
    SpeechReader reader([&] { ++finished; });
    reader.setOutputFolder(dir.path());
    // An empty chunk is left out: two files come.
    ASSERT_TRUE(reader.read({{u"東京の天気は晴れです。", kSpeechJapanese}, {u"  ", kSpeechEnglish},
                             {u"The weather in Tokyo is fine.", kSpeechEnglish}}));
    EXPECT_TRUE(reader.isReading());
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished == 1; }, kReadingWaitMs));
    EXPECT_FALSE(reader.isReading());
    const QStringList files = QDir(dir.path()).entryList({QStringLiteral("*.wav")}, QDir::Files, QDir::Name);
    ASSERT_EQ(files, (QStringList{QStringLiteral("chunk-1.wav"), QStringLiteral("chunk-2.wav")}));
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        EXPECT_GT(rmsAmplitude(dir.filePath(file)), kSilenceRms);
    }
}

TEST(SpeechReader, NothingToSpeakIsRefused) {
    SpeechReader reader;
    EXPECT_FALSE(reader.read({}));
    EXPECT_FALSE(reader.read({{u" \n", kSpeechJapanese}}));
    EXPECT_FALSE(reader.isReading());
}

TEST(SpeechReader, StopEndsALongReadingAtOnce) {
    QTemporaryDir dir;
    int finished = 0;
    SpeechReader reader([&] { ++finished; });
    reader.setOutputFolder(dir.path());
    std::u16string longText;
    for (int i = 0; i < 200; ++i) longText += u"This sentence is read again and again so that the reading lasts. ";
    ASSERT_TRUE(reader.read({{longText, kSpeechEnglish}, {u"A second chunk.", kSpeechEnglish}}));
    // Speech is being made: the first file grows.
    const QString first = QDir(dir.path()).filePath(QStringLiteral("chunk-1.wav"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(first).size() > 0; }, kReadingWaitMs));
    QElapsedTimer timer;
    timer.start();
    reader.stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !reader.isReading() && finished == 1; }, kReadingWaitMs));
    EXPECT_LE(timer.elapsed(), kStopLimitMs);
    // The chunk after the stopped one is never spoken.
    QTest::qWait(0);
    EXPECT_FALSE(QFileInfo::exists(QDir(dir.path()).filePath(QStringLiteral("chunk-2.wav"))));
}

}  // namespace
}  // namespace varnel

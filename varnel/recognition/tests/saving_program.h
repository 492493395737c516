// The started program with a scratch folder, saving its recognised text
// through F8 and the save dialog as a user does.
#pragma once

#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/vocabulary.h"  // for kBusyIdle
#include "recognition/tests/started_program.h"
#include "tests/test_environment.h"

namespace varnel {

// Longest wait for the save dialog and the saved file.
inline constexpr int kSaveWaitMs = 20000;

// The started program with a scratch folder, saving its text as a user does.
class SavingProgram : public StartedProgram {
protected:
    std::string file(const std::string& name) const { return folder.path().toStdString() + "/" + name; }

    // F8, "Unicodeテキスト", the name typed and Return in the scratch
    // folder: the saved text as UTF-8 (decoded by iconv) in name_utf8.txt,
    // whose path is returned.
    std::string saveAsUnicodeText(const std::string& name) {
        const std::string saved = file(name + "_read.txt");
        // The dialog opens in the text folder: the scratch folder.
        frame->settings().textFolder = folder.path().toStdString();
        bool seen = false;
        whenModalUp([&](QWidget& modal) {
            auto* dialog = qobject_cast<QFileDialog*>(&modal);
            if (dialog == nullptr) return;
            seen = true;
            chooseFileType(*dialog, "Unicodeテキスト (");
            typeNameAndReturn(*dialog, saved);
        });
        QWidget* window = frame->widget();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        QTest::keyClick(window, Qt::Key_F8);
        EXPECT_TRUE(QTest::qWaitFor([&] { return seen; }, kSaveWaitMs)) << modalDescription();
        EXPECT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(saved); }, kSaveWaitMs))
            << modalDescription() << (boxes.empty() ? "" : boxes.front());
        EXPECT_TRUE(QTest::qWaitFor([&] { return frame->GetBusyMode() == kBusyIdle; }, kSaveWaitMs));
        const std::string decoded = file(name + "_utf8.txt");
        std::ofstream(decoded, std::ios::binary) << testing::runCommand("iconv -f UTF-16 -t UTF-8 " + saved);
        return decoded;
    }

    QTemporaryDir folder;
};

}  // namespace varnel

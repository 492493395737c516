// The dialogs of the user's pattern dictionary and of dividing a
// recognised character: registering a character's shape as a pattern, the
// manager of the dictionary's patterns, and the division of a box read as
// one character into several.
#pragma once

#include <QDialog>
#include <QImage>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/system_pattern_list.h"   // for SystemPattern
#include "recognition/user_patterns.h"  // for UserPatternDictionary, PatternFileResult
#include "textchar.h"                   // for TextRect

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTreeWidget;

namespace varnel {

class CProgShow;
class SettingsProfile;

// The questions of opening a pattern dictionary of an older form, asked over
// the main window: whether to convert it (with the conversion's progress
// box), or that a new dictionary is used instead. Unattended, nothing is
// asked or said.
class PatternOpeningQuestions : public recognition::PatternOpeningHost {
public:
    explicit PatternOpeningQuestions(bool unattended);
    ~PatternOpeningQuestions() override;
    PatternOpeningQuestions(const PatternOpeningQuestions&) = delete;
    PatternOpeningQuestions& operator=(const PatternOpeningQuestions&) = delete;

    bool unattended() const override { return unattended_; }
    bool askConversion() override;
    void tellNewDictionary(const std::string& path) override;
    void conversionProgress(const std::string& path, int done, int count) override;
    void conversionEnded() override;

private:
    bool unattended_;
    std::unique_ptr<CProgShow> box_;
};

// "文字パターン辞書の変更": a dictionary chosen in the open-file dialog
// becomes the one in use. False when none was chosen, when the user
// declined to convert an older one, or when it cannot be read (after its
// message); the current one then stays in use.
bool ChooseOtherDictionary(QWidget* parent, recognition::UserPatternDictionary& dictionary);

// A 64 x 64 pattern as an image, ink black.
QImage PatternImage(const std::array<std::uint8_t, recognition::kPatternBytes>& bits);

// "文字パターン辞書登録": the pattern of the marked character and the
// character it stands for. registerPattern is called with the typed
// character (Shift-JIS) when "登録" is pressed; a refusal is shown and the
// dialog stays. "辞書変更(&R)..." switches dictionary to another file first.
// When the caller already knows the character, RegisterWithoutShowing
// registers it before the dialog is ever shown.
class PatternRegisterDialog : public QDialog {
public:
    using Register = std::function<recognition::PatternFileResult(const std::string& sjis,
                                                                  recognition::PatternCodeCheck check)>;
    PatternRegisterDialog(const std::array<std::uint8_t, recognition::kPatternBytes>& bits,
                          const std::string& suggestedSjis, recognition::UserPatternDictionary& dictionary,
                          Register registerPattern, QWidget* parent = nullptr);
    // The character registered (Shift-JIS), after the dialog was accepted.
    const std::string& registered() const { return m_registered; }
    // Registers the suggested character without showing the dialog (a
    // single-byte one in its full-width form, kept as registered()). False
    // after the refusal's message: the dialog is then to be shown with the
    // character filled in and the dictionary's path and count left empty.
    bool RegisterWithoutShowing();

private:
    void onRegister();
    void changeDictionary();
    void showDictionary();

    recognition::UserPatternDictionary& m_dictionary;
    Register m_register;
    // The caller's character as given (Shift-JIS), registered as it is
    // without the dialog.
    std::string m_suggested;
    QLineEdit* m_character = nullptr;
    QLineEdit* m_path = nullptr;
    QLineEdit* m_count = nullptr;
    QPushButton* m_ok = nullptr;
    std::string m_registered;
};

// "文字パターン辞書管理": the patterns of the dictionary with their characters
// and switches; switching on and off, deleting, another dictionary, and
// writing out and reading in patterns. Changes are saved on OK; Cancel
// reads the dictionary back as it was saved.
// The caller hands in the system pattern list with its chosen records; the
// box "拡張辞書(&X)" that offers them is hidden, so the records keep the
// caller's marks unless a choice is made in the box, which on OK leaves
// chosen the records of the box's name only.
class PatternManagerDialog : public QDialog {
public:
    explicit PatternManagerDialog(recognition::UserPatternDictionary& dictionary, QWidget* parent = nullptr);

    void setSystemPatterns(std::vector<SystemPattern> records);
    const std::vector<SystemPattern>& systemPatterns() const { return m_systemPatterns; }
    // Saves the changed patterns, then makes the dictionary at path the one
    // in use; false after the message of a failed save or reading (the
    // current one then stays in use).
    bool SwitchDictionary(const std::string& path);

    void done(int result) override;

private:
    void fill();
    void showSelected();
    // Typed into the character box: its first pattern chosen.
    void findTyped(const QString& text);
    void toggleSelected();
    void deleteSelected();
    void changeDictionary();
    void exportPatterns();
    void importPatterns();
    std::vector<int> selectedRows() const;
    void error(recognition::PatternFileResult result);

    recognition::UserPatternDictionary& m_dictionary;
    QTreeWidget* m_list = nullptr;
    QLabel* m_pattern = nullptr;
    QLabel* m_path = nullptr;
    QLabel* m_count = nullptr;
    QLineEdit* m_find = nullptr;
    QPushButton* m_toggle = nullptr;
    QPushButton* m_delete = nullptr;
    QComboBox* m_extended = nullptr;
    bool m_changed = false;
    std::vector<SystemPattern> m_systemPatterns;
    bool m_extendedChosen = false;  // a choice was made in the extended dictionary box
};

// The manager as the menu opens it: the system pattern list at listPath,
// its records of the settings' chosen Japanese system patterns marked. On
// OK the chosen numbers, in list order, become the settings' chosen ones
// (unless the list could not be read: the settings' choice then stays),
// and the dictionary is read again as saved. True on OK.
bool ManagePatternDictionaries(recognition::UserPatternDictionary& dictionary, SettingsProfile& settings,
                               const std::string& listPath, QWidget* parent);

// The half-width form of a piece's character (Shift-JIS): full-width
// digits and Latin letters always, a full-width symbol when symbols (UTF-8)
// lists it; any other character as it is.
std::string HalfWidthPiece(const std::string& sjis, const std::string& symbols);

// "認識文字分割": the character's image, reduced when it is larger than the
// preview (never enlarged); a guide line follows the pointer, a click adds
// a divider (or removes one within kDividerHitPixels), each piece is read at
// once and listed. read gives the text of a piece's page box turned
// clockwise by angle degrees (Shift-JIS, empty when nothing was read); with
// halfWidthSymbols (the half-width setting's list, UTF-8) the pieces read
// upright are turned into their half-width forms. "画像90度回転(&R)" turns
// the character a quarter anticlockwise: a character lying on its side is
// divided and read as it stands upright, its pieces' boxes still the page's.
class DivideCharacterDialog : public QDialog {
public:
    struct Piece {
        std::string text;  // empty: nothing read (the piece is left out)
        TextRect box{};
    };
    using Read = std::function<std::string(const TextRect& box, int angle)>;
    DivideCharacterDialog(const QImage& character, const TextRect& box, bool vertical, Read read,
                          std::optional<std::string> halfWidthSymbols = std::nullopt, QWidget* parent = nullptr);
    // The guide line's place in preview pixels along the direction (-1 none).
    int guide() const { return m_guide; }

    const std::vector<Piece>& pieces() const { return m_pieces; }
    const std::vector<int>& dividers() const { return m_dividers; }
    // A click at a point of the enlarged image (preview pixels).
    void clickAt(QPoint point);
    // Clockwise turn of the character as shown: 0, 90, 180 or 270 degrees.
    int angle() const { return m_angle; }
    int direction() const { return m_direction; }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setDirection(int direction);
    void rotate();
    void clearDividers();
    void fitPreview();
    void readPieces();
    void repaintPreview();

    QImage m_image;
    TextRect m_box{};
    // What is shown and divided: the page's character, or its turned copy
    // with its own coordinates from 0.
    QImage m_work;
    TextRect m_workBox{};
    int m_angle = 0;
    int m_orientation = 0;  // 1: the preview stands as the page's width and height swapped
    Read m_read;
    std::optional<std::string> m_halfWidthSymbols;
    int m_direction = 0;
    int m_guide = -1;  // 0 dividers are vertical lines, 1 horizontal ones
    double m_scale = 1.0;
    std::vector<int> m_dividers;  // page pixels along the direction, sorted
    std::vector<Piece> m_pieces;
    QLabel* m_preview = nullptr;
    QListWidget* m_list = nullptr;
    QButtonGroup* m_directions = nullptr;
    QPushButton* m_ok = nullptr;
};

}  // namespace varnel

// "デジカメ読込": the photographs of one camera medium, folder by folder,
// shown as the thumbnails their EXIF data carry. The user picks some and
// copies them into the page store in list order, and chooses how far the
// pages are taken afterwards.
#pragma once

#include <QDialog>
#include <QImage>
#include <functional>
#include <string>
#include <vector>

class QButtonGroup;
class QLabel;
class QPushButton;
class QScrollArea;

namespace varnel {

// What became of one photograph handed to the page store.
enum class CameraCopyAnswer {
    kAdded,     // it joined the store
    kNotAdded,  // registered already or unreadable (the store said so); go on
    kStop,      // the store is full or the user cancelled: copy no more
};

struct CameraImportHost {
    // The folder the thumbnails are extracted into (emptied before each).
    std::function<std::string()> thumbnailFolder;
    // Adds a photograph as a page.
    std::function<CameraCopyAnswer(const std::string& path)> addImage;
    // A message with its help topic.
    std::function<void(const char* text, const char* topic)> tellWithHelp;
};

class CDlgDCFFileImport : public QDialog {
public:
    // The dialog's end when the medium offers nothing to show.
    static constexpr int kEndedEmpty = 3;

    // root: the medium's root folder. finish: the follow-up step shown
    // first (0 images only, 1 layout, 2 recognition, 3 saving). oneTouch
    // hides the follow-up choice.
    CDlgDCFFileImport(QWidget* parent, std::string root, CameraImportHost host, int finish, bool oneTouch);
    ~CDlgDCFFileImport() override;

    // Runs the dialog: Rejected when closed, kEndedEmpty when the medium
    // had nothing to show or a folder change found nothing.
    int exec() override;

    int finish() const { return m_finish; }
    // Whether a photograph was handed to the page store.
    bool imported() const { return m_imported; }

    // The current folder's files and their selection (for the thumbnail view).
    struct Item {
        std::string name;
        bool selected = false;
        bool made = false;  // its thumbnail was looked for
        QImage thumbnail;   // null: an empty cell
    };
    const std::vector<Item>& items() const { return m_items; }
    const std::string& currentFolder() const;

    class ThumbView;

private:
    enum class FolderCase { kMissing, kEmpty };
    enum class Direction : int { kBack = -1, kHere = 0, kOn = 1 };
    bool loadFolderFiles(Direction direction, bool firstLoad);
    bool showFolder();
    // Makes the thumbnails of the rows in sight; false when the thumbnail
    // folder cannot be used. removed: files that left the list meanwhile.
    bool makeThumbnails(bool* removed = nullptr);
    void changeFolder(Direction direction);
    void copySelected();
    void selectAll(bool on);
    void toggle(int index);
    void updateControls(bool enable);
    void relayout();
    std::string filePath(const std::string& name) const;
    void warn(const char* text);
    bool startUp();

    std::string m_root;
    CameraImportHost m_host;
    int m_finish;
    bool m_oneTouch;
    bool m_imported = false;
    std::vector<std::string> m_folders;
    int m_folder = 0;
    std::vector<Item> m_items;
    int m_lastScroll = 0;  // the grid's scroll position after the last whole-row step

    QPushButton* m_previous;
    QPushButton* m_next;
    QLabel* m_folderName;
    QScrollArea* m_scroll;
    ThumbView* m_view;
    QPushButton* m_selectAll;
    QPushButton* m_clearAll;
    QPushButton* m_copy;
    QPushButton* m_close;
    QButtonGroup* m_finishGroup;
};

}  // namespace varnel

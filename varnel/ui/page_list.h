// The page list: the pages of the page store as 96 x 96 thumbnails or as a
// report (name, pixel size, size in millimetres, colours, resolution,
// recognition status), with two tabs to switch between them. The user picks
// the current page here, selects pages for a command, deletes pages with the
// Delete key and opens the page commands with a right click. Each page keeps
// a small preview file in the work folder's "PRV" folder, from which its
// thumbnail is built.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "document/page_entry.h"  // for document::PageEntry

class QImage;
class QPoint;

namespace varnel {

// What the list asks of the main window.
class PageListHost {
public:
    virtual ~PageListHost() = default;
    // The page store's current page (0 or less: none).
    virtual int currentPageId() const = 0;
    // Makes the page current in the picture and text windows.
    virtual void selectPage(int pageId) = 0;
    // Sends a command to the main window (the Delete key's "削除(&D)").
    virtual void sendCommand(int commandId) = 0;
    // The popup "画像リスト(&L)" at a screen point.
    virtual void showContextMenu(const QPoint& globalPos) = 0;
    // The page still has its image in the page store.
    virtual bool pageHasImage(int pageId) const = 0;
};

// Report columns.
enum PageListColumn : int {
    kColumnName,
    kColumnPixels,
    kColumnMillimetres,
    kColumnColours,
    kColumnResolution,
    kColumnStatus,
    kColumnCount,
};

// View modes, and the tabs that choose them.
enum PageListViewMode : int { kViewThumbnails = 0, kViewReport = 1 };

// Thumbnail edge in pixels.
inline constexpr int kThumbnailSize = 96;

class CWListCtrl : public QWidget {
public:
    CWListCtrl(std::string workFolder, PageListHost& host, QWidget* parent = nullptr);
    ~CWListCtrl() override;

    void SetViewMode(int mode);
    int viewMode() const;
    // The tab control's current tab (the view mode it shows).
    int currentTab() const;
    // Selects a tab; false when the index is not a tab (the list keeps its view).
    bool SelectTab(int index);
    // Told the new tab whenever the user or SelectTab changes it (the main
    // window keeps it for the next run).
    void setTabChanged(std::function<void(int)> changed);

    // Appends the page: thumbnail, texts, selected and scrolled into view.
    // 1; the item is added even when its thumbnail cannot be made.
    int AddPageItem(const document::PageEntry& entry);
    // After the page's image changed: thumbnail and size and colour columns.
    // 0 done or not listed, -1 when the thumbnail could not be made.
    int RefreshPageItem(const document::PageEntry& entry);
    // Status column: 1 "済", 2 "保留", else "未". 0 when not listed.
    int SetPageStatus(int pageId, int status);
    int DeletePageItem(int pageId);
    int DeleteAllPages(bool deletePreviews);
    void DeletePreviewFile(int pageId);
    void DeletePreviewFiles();
    // The preview file of an image path; an empty path gives the preview
    // folder with a trailing slash.
    std::string GetPreviewPath(const std::string& imagePath) const;

    void SelectAll();
    void ClearSelection();
    void SelectPage(int pageId);
    void SelectPages(std::span<const std::int16_t> ids);
    // The selected pages in list order; with check, pages without an image
    // or on hold are left out. With none selected, the current page alone
    // (unless there is none or it is on hold).
    std::vector<std::int16_t> GetSelectedPages(bool check) const;
    // The pages of the selected items in list order, whatever their state.
    std::vector<std::int16_t> selectedItemPages() const;

    // The current page changed: the report view's status icons follow.
    void currentPageChanged();

    int itemCount() const;
    int pageIdAt(int item) const;
    QString itemText(int item, int column) const;
    // The hover text of an item: five labelled lines; empty for -1.
    QString BuildItemTipText(int item) const;
    // The thumbnail of an item as the thumbnail view shows it.
    QImage thumbnailAt(int item) const;
    // Icon-view background, also the margin colour of the thumbnails.
    void setThumbnailBackground(const QColor& colour);

    // Makes the page's preview file and its framed thumbnail; false when the
    // image cannot be read or the preview not written.
    bool MakeThumbnail(const document::PageEntry& entry, QImage& thumbnail);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Private;
    std::unique_ptr<Private> d;
};

}  // namespace varnel

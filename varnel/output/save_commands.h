// The save commands of the recognised text: save as through the save dialog,
// the question before closing, the current or every page, a file per page
// under the image names, the new results, all pages into one named file and
// the files of transfers and filing. They choose the pages and the file, ask
// the user through the host and hand each file to the dispatcher's page loop.
#pragma once

#include <string>
#include <vector>

#include "output/save_host.h"   // for OutputOptions, PageSelection, SaveAsRequest
#include "output/text_saves.h"  // for TextSaveDispatcher

namespace varnel::writers {

class SaveCommands {
public:
    explicit SaveCommands(TextSaveDispatcher& loop);
    SaveCommands(const SaveCommands&) = delete;
    SaveCommands& operator=(const SaveCommands&) = delete;

    // The pages of list written in kind with the options as the host keeps
    // them; extra is the picture mode of the two spreadsheet formats.
    int SaveByFormat(const std::string& path, int kind, document::PageSelection& list, bool progress, int extra);
    // A one-touch transfer's file: the pages of list written in kind with
    // the transfer's own options for this write only, without
    // progress; 1 written.
    int SaveForTransfer(const std::string& path, int kind, document::PageSelection& list,
                        const document::OutputOptions& options);
    // The Word transfer's flowing RTF of the pages of list, with the
    // transfer's options for this write only; 1 written.
    int SaveForWordTransferFlowing(const std::string& path, document::PageSelection& list,
                                   const document::OutputOptions& options);
    // The save dialog opened in folder (empty: the last text folder) with
    // dialogTitle; lastSavedPath names the file the user chose.
    int SaveResultAs(const std::string& folder, const std::string& dialogTitle);
    std::string lastSavedPath;
    bool append = false;  // "追加して保存", set only by the save dialog
    // Asks whether to save a modified result before it goes: 0 cancelled.
    int SaveModified();
    int SavePagesByFormat(int kind, const std::string& path, bool allPages, bool progress);
    int SaveEachPageByImageName(const std::string& folder, int kind, document::PageSelection& list, bool progress);
    int SaveNewResultsByImageName(const std::string& folder, int kind);
    int SaveNewResultsNumbered(const std::string& folder, const std::string& base, int kind);
    int SaveAllPagesToNamedFile(const std::string& folder, const std::string& name, int kind);
    // One text page with CR LF line ends for the filing product's import
    // folder, in Shift-JIS when it holds every character (else as other text
    // files): 1 written (or the page has no text file), 0 when the file
    // cannot be written (said).
    int WriteTextPageForFiling(const std::string& path, int textPage);

private:
    // The dialog's choices kept in the host's options for the next save.
    void storeOutputOptions();
    // The areas of a page that can name a saved file, with their names;
    // none when the page has no result or its table file cannot be read.
    std::vector<document::SaveAsRequest::AreaName> fileNameAreas(int pageId);
    // The name of the page a save starts from: the stem of the current
    // page's image, else of the first page listed; "untitled" when none.
    std::string pageImageName(int currentPageId, const std::vector<document::PageSelectItem>& pages) const;
    // The remembered area's name, else pageName; an area name that cannot
    // be had switches the area name off.
    std::string proposedFileName(const std::vector<document::SaveAsRequest::AreaName>& areas,
                                 const std::string& pageName);
    int saveNewResults(const std::string& folder, int kind, const std::string* numberedBase);
    bool confirmOverwrite(const std::string& path, int newPages, bool& yesToAll, bool& cancelled);
    document::OutputOptions& options() { return loop_.options(); }

    TextSaveDispatcher& loop_;
};

}  // namespace varnel::writers

// The send-to targets: the nine programs the one-touch transfers hand
// results to (the transfer toolbar's buttons), which of them this machine
// has, their program paths, names and icons. Lookups read the desktop's own
// records (PATH, the XDG desktop entries and mimeapps.list, the registry
// stand-in) and never start anything; a target whose program is missing is
// simply not available.
#pragma once

#include <QIcon>
#include <array>
#include <string>
#include <vector>

namespace varnel {

// The program the desktop opens files of a type with.
struct RegisteredProgram {
    std::string path;  // the program of the desktop entry's Exec line, found
    std::string icon;  // the entry's Icon: a theme icon name or a file path
};

// The desktop's handler of files with extension (with its dot, ".pdf"):
// the MIME type of the extension, then the first installed desktop entry
// among the defaults of the mimeapps.list files (user's configuration, the
// system's, then the data folders), else the first entry of the XDG data
// folders that names the type. An entry counts when it is an application,
// not hidden, and its TryExec and Exec programs are found. False when the
// type is unknown or no entry handles it.
bool FindRegisteredProgram(const std::string& extension, RegisteredProgram& program);

// The arguments that start a PDF viewer program (its path) with file shown
// at the 1-based page: "-i PAGE" for the viewers of the evince family,
// "-p PAGE" for okular, "-P PAGE" for zathura; any other viewer gets the
// file alone and opens it at its first page.
std::vector<std::string> PdfViewerArguments(const std::string& program, const std::string& file, int page);

// The tablet transfer helper "Tarnwick.exe" in the program's folder; empty
// when it is not there.
std::string GetTarnwickPath();

// The send-to target manager: a short-lived object that detects the
// targets and answers for the last detection.
class CTransAppMgr {
public:
    static constexpr int kRowCount = 9;
    // Icon sizes of the targets, in pixels.
    static constexpr int kLargeIconSize = 32;
    static constexpr int kSmallIconSize = 16;

    CTransAppMgr() = default;
    CTransAppMgr(const CTransAppMgr&) = delete;
    CTransAppMgr& operator=(const CTransAppMgr&) = delete;

    // Finds out which targets this machine has, with their icons of 32
    // pixels (largeIcons) or 16, in place of those of an earlier detection;
    // the number available.
    int DetectTargets(bool largeIcons);
    // Whether the program of the table's row (0-8) is there and passes its
    // rule (an Ichitaro handler must not be the office suite); its icon is
    // then kept. False for a row outside the table.
    bool DetectTarget(int row);
    // The command ids of the available targets, in table order.
    std::vector<unsigned> GetAvailableCommandIds() const;
    // The icons of the available targets, in table order.
    std::vector<QIcon> FillImageList() const;
    int GetAppCount() const { return m_availableCount; }
    bool largeIcons() const { return m_largeIcons; }

    // The program of a target: the office suite for Word, Excel and
    // PowerPoint, the desktop's handler of the file type for Ichitaro, the
    // web display and PDF, the form product's program from the registry.
    // Empty for the tablet, the cloud and a command outside the table. No
    // detection rule applies.
    static std::string GetTargetProgramPath(unsigned commandId);
    // The label of a target's button (UTF-8); empty for a command outside
    // the table.
    static std::string GetDisplayName(unsigned commandId);

private:
    std::array<bool, kRowCount> m_available{};
    // The icons of the available targets; null where the icon theme has
    // none (the button then shows its label alone).
    std::array<QIcon, kRowCount> m_icons;
    int m_availableCount = 0;
    bool m_largeIcons = false;
};

}  // namespace varnel

// The program's folders: the program folder, the user data folder (under
// the user's XDG data folder), the per-version application-data folder below
// it, the maker's folder for temporary files, the work folder with its fixed
// subfolders, and the program-wide table of folder paths by kind.
//
// Paths are UTF-8 std::strings with '/' separators. The folder table's
// entries and the user data, application-data and work folders go into
// stored formats and are at most kMaxStoredPathBytes long: a longer one is
// refused (an empty result), never cut. An empty result also means that the
// folder cannot be named or made.
// Folders the program makes are private to the user (mode 0700).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "windef.h"  // for MAX_PATH

namespace varnel {

// The longest folder path the folder table and the stored formats hold, in
// bytes without the terminator of their MAX_PATH buffers.
inline constexpr size_t kMaxStoredPathBytes = MAX_PATH - 1;

// Kinds of the folder table.
enum FolderKind : int {
    kFolderText = 1,      // profile "FolderPath"/"TextFolder"
    kFolderPicture = 2,   // profile "FolderPath"/"PictureFolder"
    kFolderTemplate = 4,  // profile "FolderPath"/"TemplateFolder"
    kFolderWork = 8,      // the work folder
};
inline constexpr int kFolderTableEntries = 10;

// Makes the table and fills every entry with the program folder; 1.
int InitAppFolderTable();
// Entry kind; empty for a kind outside 1..10 or before the table exists.
std::string GetAppFolderPath(int kind);
// Stores path (at most kMaxStoredPathBytes); 0 as above or for a longer path.
int SetAppFolderPath(int kind, const std::string& path);
int FreeAppFolderTable();

// A file name or path turned into the same name in the work folder; empty
// when the work folder is not set. An empty name gives the work folder with
// a final '/'.
std::string MakeWorkFilePath(const std::string& path);
// The name without extension followed by ".tif", in the work folder.
std::string MakeWorkTiffPath(const std::string& path);
// The work folder followed by "/FLT", "/FLA" and "/PDFWORK".
std::string GetWorkFltFolder();
std::string GetWorkFlaFolder();
std::string GetWorkPdfFolder();

// The program file's folder with a final '/'; empty when it cannot be read.
std::string GetProgramFolder();
// The program folder in front of a relative name; empty without the folder.
std::string PrependProgramFolder(const std::string& name);
// Removes one final '/' (not the root's own).
void RemoveTrailingSeparator(std::string& path);

// The user's base folders, from the XDG variables (or their defaults under
// $HOME): data ($XDG_DATA_HOME, ~/.local/share), cache ($XDG_CACHE_HOME,
// ~/.cache), runtime ($XDG_RUNTIME_DIR, else the temporary folder).
enum class SpecialFolder { Data, Cache, Runtime };
// create: make the folder (0700) when it is missing. Empty when there is no
// such folder or it cannot be made.
std::string GetSpecialFolderPath(SpecialFolder folder, bool create);

// The user data folder: "UserDataFolder" of the profile key
// "Software\Kestrow\Varnel\FolderPath" when that folder exists; otherwise
// "<data>/Varnel User Data" when it exists, else "<data>/kestrow/Varnel User
// Data" (made when missing). A stored value whose folder is gone is
// replaced. Empty when no folder can be named or made.
std::string GetUserDataFolder();
// Records path as the user data folder of the next start; false when the
// profile cannot be written.
bool SetUserDataFolder(const std::string& path);
// "<user data>/_AppData_/<product version>", made when missing.
std::string GetVersionAppDataFolder();
// "<cache>/Kestrow", made when missing: the camera import's temporary files.
std::string GetMakerAppDataFolder();

// Deletes every file and subfolder below folder, not folder itself; true
// when everything went. A subfolder that holds the current folder makes its
// parent current first.
bool DeleteFolderContents(const char* folder);

// Where the work folder lives and what it holds: "<app data>/Temp" ("Temp2"
// when automation; "Temp2-<server>" for the second and further automation
// servers running side by side), else a private "KesTemp-<uid>" ("KesTemp2-<uid>") in the
// temporary folder; subfolders PRV, TEXT, FLT, FLA, FLD, FLD/Image, PDFWORK.
struct WorkFolders {
    std::string path;       // without a final '/'; empty when it is too long
    bool complete = false;  // the folder and every subfolder exist
};
WorkFolders CreateWorkFolders(bool automation, int server = 1);

// Results of the folder copies of the user data folder's move.
enum FolderCopyResult : int {
    kCopyDone = 0,
    kCopyDestinationTooLong = -1,
    kCopyCannotCreate = -3,       // a destination folder cannot be made
    kCopySourceUnreadable = -99,  // the source cannot be listed, or a path is too long
};
// Copies the files of source into destination and, unless flat, its
// subfolders the same way (made hidden-free, private), leaving out a
// subfolder named like source itself. A file already in destination first
// moves beside the source file under a free "name(n).ext", so that nothing
// is overwritten. copied counts the files; a file that cannot be copied
// goes to failed (its path) and the copy goes on.
int CopyFolderTree(const std::string& destination, const std::string& source, bool flat, int& copied,
                   std::vector<std::string>* failed = nullptr);
// The subfolder name of sourceParent copied into destinationParent (made
// when missing).
int CopySubfolder(const std::string& sourceParent, const std::string& destinationParent, const std::string& name,
                  int& copied, std::vector<std::string>* failed = nullptr);

}  // namespace varnel

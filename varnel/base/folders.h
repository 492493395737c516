// The program's folders: the program folder, the user data folder (under
// the user's XDG data folder), the per-version application-data folder below
// it, the maker's folder for temporary files, the work folder with its fixed
// subfolders, and the program-wide table of folder paths by kind.
//
// Paths are UTF-8 with '/' separators, held in buffers of MAX_PATH (260)
// bytes as the stored formats keep them; a path that does not fit is refused
// (result 0), never cut. Folders the program makes are private to the user
// (mode 0700).
#pragma once

#include <cstddef>
#include <string>

#include "windef.h"  // for MAX_PATH

namespace varnel {

// Kinds of the folder table.
enum FolderKind : int {
    kFolderText = 1,      // profile "FolderPath"/"TextFolder"
    kFolderPicture = 2,   // profile "FolderPath"/"PictureFolder"
    kFolderTemplate = 4,  // profile "FolderPath"/"TemplateFolder"
    kFolderWork = 8,      // the work folder
};
inline constexpr int kFolderTableEntries = 10;

// Allocates the table and fills every entry with the program folder; 1.
int InitAppFolderTable();
// Copies entry kind into buffer (size bytes); 0 for a kind outside 1..10,
// before the table exists, or when the entry does not fit.
int GetAppFolderPath(int kind, char* buffer, size_t size = MAX_PATH);
// Stores path (at most MAX_PATH - 1 bytes); 0 as above or for a longer path.
int SetAppFolderPath(int kind, const char* path);
int FreeAppFolderTable();

// A file name or path turned into the same name in the work folder, in
// place; 0 when the work folder is not set or the result would not fit size
// bytes (path unchanged). An empty name gives the work folder with a final '/'.
int MakeWorkFilePath(char* path, size_t size);
// The name without extension followed by ".tif", in the work folder.
int MakeWorkTiffPath(char* path, size_t size);
// The work folder followed by "/FLT", "/FLA" and "/PDFWORK".
int GetWorkFltFolder(char* buffer, size_t size);
int GetWorkFlaFolder(char* buffer, size_t size);
int GetWorkPdfFolder(char* buffer, size_t size);

// The program file's folder with a final '/'; 0 when it cannot be read or
// does not fit.
int GetProgramFolder(char* buffer, size_t size);
// Puts the program folder in front of a relative name, in place; 0 when the
// result would not fit size bytes.
int PrependProgramFolder(char* name, size_t size = MAX_PATH);
// Removes one final '/' (not the root's own).
void RemoveTrailingSeparator(char* path);

// The user's base folders, from the XDG variables (or their defaults under
// $HOME): data ($XDG_DATA_HOME, ~/.local/share), cache ($XDG_CACHE_HOME,
// ~/.cache), runtime ($XDG_RUNTIME_DIR, else the temporary folder).
enum class SpecialFolder { Data, Cache, Runtime };
// create: make the folder (0700) when it is missing. 0 when there is no such
// folder or it does not fit.
int GetSpecialFolderPath(char* buffer, size_t size, SpecialFolder folder, bool create);

// The user data folder: "UserDataFolder" of the profile key
// "Software\Kestrow\Varnel\FolderPath" when that folder exists; otherwise
// "<data>/Varnel User Data" when it exists, else "<data>/kestrow/Varnel User
// Data" (made when missing). A stored value whose folder is gone is
// replaced. 1, or 0 when no folder can be named or made.
int GetUserDataFolder(char* buffer, size_t size);
// "<user data>/_AppData_/<product version>", made when missing.
int GetVersionAppDataFolder(char* buffer, size_t size);
// "<cache>/Kestrow", made when missing: the camera import's temporary files.
int GetMakerAppDataFolder(std::string& path);

// Deletes every file and subfolder below folder, not folder itself; true
// when everything went. A subfolder that holds the current folder makes its
// parent current first.
bool DeleteFolderContents(const char* folder);

// Where the work folder lives and what it holds: "<app data>/Temp" ("Temp2"
// when automation), else a private "KesTemp-<uid>" ("KesTemp2-<uid>") in the
// temporary folder; subfolders PRV, TEXT, FLT, FLA, FLD, FLD/Image, PDFWORK.
// buffer gets the folder's path without a final '/'. 1 when the folder and
// every subfolder exist afterwards, 0 otherwise (buffer still names it when
// it fits).
int CreateWorkFolders(char* buffer, size_t size, bool automation);

}  // namespace varnel

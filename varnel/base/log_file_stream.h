// CLogFileStream: a text log whose lines carry the local date and time, and
// CDllLoader: one library loaded by name with its entry points.
#pragma once

#include <cstdio>
#include <string>

#include "windef.h"

namespace varnel {

// A log file: "<date> <time> - <text>" per line. Writes do nothing while
// the log is closed, and no file error escapes.
class CLogFileStream {
public:
    // What OpenLog does with an existing file.
    enum class OpenMode { Append, Truncate };

    CLogFileStream() = default;
    virtual ~CLogFileStream();
    CLogFileStream(const CLogFileStream&) = delete;
    CLogFileStream& operator=(const CLogFileStream&) = delete;

    // Paths and texts in UTF-8; both are cut to 259 bytes as they were kept
    // in 260-byte fields.
    void SetFileName(const char* path);
    void SetHeaderLine(const char* text);
    void SetOpenMode(OpenMode mode) { m_mode = mode; }
    // Truncate mode keeps what the file held in this file first (replacing
    // it), so that the run before, also one that crashed, leaves its lines.
    void SetPreviousFileName(const char* path);
    const std::string& GetFileName() const { return m_fileName; }

    // Opens for writing, creating the file when missing and taking the lock
    // that keeps other writers out; appends to content (or, truncating,
    // moves it to the previous file), or writes the header line into an
    // empty file. 1 also when the file cannot be opened (the
    // log stays closed); 0 only for a file error after opening.
    int OpenLog();
    bool IsOpen() const { return m_file != nullptr; }
    // One line with the time stamp and a line feed (unless text ends in
    // one), flushed.
    void WriteLine(const char* text);
    // 1, or 0 when closing fails; a closed log gives 1.
    int CloseLog();
    // Open: cuts the file to the header line. Closed: deletes the file.
    int ClearLog();
    // Opens the log in the program the desktop uses for text files.
    bool ShowLogFile() const;
    // The header line and a line feed (nothing for an empty header); 0 on a
    // file error.
    virtual int WriteHeaderLine();

private:
    // Copies the open file's content to the previous file; false on a file error.
    bool keepPrevious();

    std::string m_fileName;
    std::string m_headerLine;
    std::string m_previousFileName;
    OpenMode m_mode = OpenMode::Append;
    std::FILE* m_file = nullptr;
};

// The local date and time as the log writes them ("<date> <time>").
std::string LogTimeStamp();

// One library, loaded from the program's folder by file name for as long as
// the loader lives. A missing library or entry point is not an error: callers
// test IsLoaded or the address and go without the feature.
class CDllLoader {
public:
    explicit CDllLoader(const char* fileName);
    virtual ~CDllLoader();
    CDllLoader(const CDllLoader&) = delete;
    CDllLoader& operator=(const CDllLoader&) = delete;

    bool IsLoaded() const { return m_module != nullptr; }
    // nullptr when the library is not loaded or lacks the entry point.
    FARPROC GetProcAddress(const char* name) const;

private:
    HMODULE m_module = nullptr;
};

}  // namespace varnel

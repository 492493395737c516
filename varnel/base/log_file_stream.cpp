#include "base/log_file_stream.h"

#include <sys/file.h>
#include <unistd.h>

#include <QDesktopServices>
#include <QUrl>
#include <cstring>
#include <ctime>

#include "module.h"  // for LoadLibraryA, FreeLibrary, GetProcAddress

namespace varnel {
namespace {

// The 260-byte fields the log keeps its name and header in.
constexpr size_t kFieldBytes = 260;

std::string fitField(const char* text) {
    std::string value = text != nullptr ? text : "";
    if (value.size() < kFieldBytes) return value;
    size_t length = kFieldBytes - 1;
    while (length > 0 && (static_cast<unsigned char>(value[length]) & 0xC0) == 0x80) --length;
    value.resize(length);
    return value;
}

}  // namespace

std::string LogTimeStamp() {
    // The C library's conversion, in the user's locale: the log also writes
    // while the program ends, after the toolkit's locale data is gone.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[128];
    const size_t length = std::strftime(text, sizeof text, "%x %X", &local);
    return std::string(text, length);
}

CLogFileStream::~CLogFileStream() { CloseLog(); }

void CLogFileStream::SetFileName(const char* path) { m_fileName = fitField(path); }

void CLogFileStream::SetHeaderLine(const char* text) { m_headerLine = fitField(text); }

void CLogFileStream::SetPreviousFileName(const char* path) { m_previousFileName = fitField(path); }

int CLogFileStream::OpenLog() {
    if (m_file != nullptr || m_fileName.empty()) return 1;
    std::FILE* file = std::fopen(m_fileName.c_str(), "a+");
    if (file == nullptr) return 1;
    // Another writer (a second copy of the program) keeps the log it has.
    if (flock(fileno(file), LOCK_EX | LOCK_NB) != 0) {
        std::fclose(file);
        return 1;
    }
    m_file = file;
    // Only the lock holder moves the old lines, so no other copy is writing
    // them meanwhile; when they cannot be kept elsewhere they stay and the
    // new lines follow them.
    if (m_mode == OpenMode::Truncate && (m_previousFileName.empty() || keepPrevious()) &&
        ftruncate(fileno(m_file), 0) != 0)
        return 0;
    if (std::fseek(m_file, 0, SEEK_END) != 0) return 0;
    if (std::ftell(m_file) == 0) return WriteHeaderLine();
    return 1;
}

bool CLogFileStream::keepPrevious() {
    if (std::fseek(m_file, 0, SEEK_SET) != 0) return false;
    std::string content;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, m_file)) > 0;) content.append(buffer, n);
    if (std::ferror(m_file) != 0) return false;
    if (content.empty()) return true;
    std::FILE* previous = std::fopen(m_previousFileName.c_str(), "w");
    if (previous == nullptr) return false;
    const bool written = std::fwrite(content.data(), 1, content.size(), previous) == content.size();
    return std::fclose(previous) == 0 && written;
}

void CLogFileStream::WriteLine(const char* text) {
    if (m_file == nullptr) return;
    const std::string line = text != nullptr ? text : "";
    std::fputs(LogTimeStamp().c_str(), m_file);
    std::fputs(" - ", m_file);
    std::fputs(line.c_str(), m_file);
    if (line.empty() || line.back() != '\n') std::fputc('\n', m_file);
    std::fflush(m_file);
}

int CLogFileStream::CloseLog() {
    if (m_file == nullptr) return 1;
    const int closed = std::fclose(m_file);  // also releases the lock
    m_file = nullptr;
    return closed == 0 ? 1 : 0;
}

int CLogFileStream::ClearLog() {
    if (m_file == nullptr) return m_fileName.empty() || std::remove(m_fileName.c_str()) == 0 ? 1 : 0;
    if (std::fflush(m_file) != 0 || ftruncate(fileno(m_file), 0) != 0) return 0;
    std::rewind(m_file);
    return WriteHeaderLine();
}

bool CLogFileStream::ShowLogFile() const {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(m_fileName)));
}

int CLogFileStream::WriteHeaderLine() {
    if (m_file == nullptr || m_headerLine.empty()) return 1;
    const bool written = std::fputs(m_headerLine.c_str(), m_file) >= 0 && std::fputc('\n', m_file) != EOF &&
                         std::fflush(m_file) == 0;
    return written ? 1 : 0;
}

CDllLoader::CDllLoader(const char* fileName) : m_module(LoadLibraryA(fileName)) {}

CDllLoader::~CDllLoader() {
    if (m_module != nullptr) FreeLibrary(m_module);
}

FARPROC CDllLoader::GetProcAddress(const char* name) const {
    return m_module != nullptr ? ::GetProcAddress(m_module, name) : nullptr;
}

}  // namespace varnel

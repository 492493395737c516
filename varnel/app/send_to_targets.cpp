#include "app/send_to_targets.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QPixmap>
#include <QStandardPaths>
#include <QStringList>
#include <algorithm>
#include <iterator>
#include <optional>

#include "app/external_programs.h"  // for kOfficeSuite, kDesktopOpener, FindExternalProgram
#include "base/command_ids.h"
#include "base/folders.h"  // for PrependProgramFolder
#include "codepage.h"      // for win::sjisToUtf8
#include "registry.h"  // for win::queryRegistryText

namespace varnel {
namespace {

// How the program of a target is found.
enum class Finder {
    kOfficeSuite,         // the office suite the office transfers start
    kRegisteredProgram,   // the desktop's handler of the row's extension
    kFormProduct,         // the form product's folder in the registry
    kTabletHelper,        // "Tarnwick.exe" in the program's folder
    kOwnProgram,          // this program: always there
};

struct TargetRow {
    unsigned commandId;
    const char* displayName;
    const char* extension;  // the file type of a registered program, or nullptr
    Finder finder;
    const char* themeIcon;  // the icon when the program's entry names none
};

// In toolbar order.
constexpr TargetRow kTargets[CTransAppMgr::kRowCount] = {
    {kCmdTransferWord, "Word", ".doc", Finder::kOfficeSuite, "libreoffice-writer"},
    {kCmdTransferExcel, "Excel", ".xls", Finder::kOfficeSuite, "libreoffice-calc"},
    {kCmdTransferPowerPoint, "PowerPoint", ".ppt", Finder::kOfficeSuite, "libreoffice-impress"},
    {kCmdTransferTaro, "一太郎", ".jtd", Finder::kRegisteredProgram, "x-office-document"},
    {kCmdTransferWeb, "Web表示／検索", ".htm", Finder::kRegisteredProgram, "internet-web-browser"},
    {kCmdTransferPdf, "Acrobat", ".pdf", Finder::kRegisteredProgram, "x-office-document"},
    {kCmdTransferText, "Tervane", nullptr, Finder::kFormProduct, "application-x-executable"},
    {kCmdTransferTablet, "タブレット", nullptr, Finder::kTabletHelper, "phone"},
    {kCmdTransferCloud, "クラウド", nullptr, Finder::kOwnProgram, "network-server"},
};
// The icon of a target whose own icon the theme lacks.
constexpr char kGenericProgramIcon[] = "application-x-executable";

// Where the form product keeps its folder, and its program there.
constexpr char kFormProductKey[] = "SOFTWARE\\Kestrow\\Tervane\\1.0";
constexpr char kFormProductValue[] = "InstPath";
constexpr char kFormProductProgram[] = "pindrel4.exe";
constexpr char kTabletHelper[] = "Tarnwick.exe";

const TargetRow* rowOf(unsigned commandId) {
    const auto* row = std::find_if(std::begin(kTargets), std::end(kTargets),
                                   [commandId](const TargetRow& r) { return r.commandId == commandId; });
    return row != std::end(kTargets) ? row : nullptr;
}

// ---- The desktop's handlers (XDG desktop entries and mimeapps.list) ----

// An XDG base folder variable, or its default below $HOME.
QString baseFolder(const char* variable, const char* underHome) {
    const QString value = qEnvironmentVariable(variable);
    if (!value.isEmpty() && QDir::isAbsolutePath(value)) return value;
    return QDir::homePath() + QLatin1Char('/') + QLatin1String(underHome);
}

// An XDG folder list variable, or its default.
QStringList folderList(const char* variable, const char* fallback) {
    QStringList folders;
    const QString value = qEnvironmentVariable(variable, QString::fromLatin1(fallback));
    for (const QString& folder : value.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (QDir::isAbsolutePath(folder)) folders << folder;
    return folders;
}

// The data folders, most important first: the user's, then the system's.
QStringList dataFolders() {
    return QStringList{baseFolder("XDG_DATA_HOME", ".local/share")} +
           folderList("XDG_DATA_DIRS", "/usr/local/share:/usr/share");
}

// The keys of one group of a desktop-entry-style file (localised keys left out).
QMap<QString, QString> readGroup(const QString& path, const QString& group) {
    QMap<QString, QString> keys;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return keys;
    const QString header = QLatin1Char('[') + group + QLatin1Char(']');
    bool inGroup = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        if (line.startsWith(QLatin1Char('['))) {
            inGroup = line == header;
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (!inGroup || equals <= 0) continue;
        const QString key = line.left(equals).trimmed();
        if (!key.contains(QLatin1Char('[')) && !keys.contains(key)) keys.insert(key, line.mid(equals + 1).trimmed());
    }
    return keys;
}

// The program of an Exec line: its first word, quoted or not.
QString execProgram(const QString& exec) {
    QString program;
    if (exec.startsWith(QLatin1Char('"'))) {
        for (qsizetype i = 1; i < exec.size() && exec[i] != QLatin1Char('"'); ++i) {
            if (exec[i] == QLatin1Char('\\') && i + 1 < exec.size()) ++i;
            program += exec[i];
        }
        return program;
    }
    return exec.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
}

// A program named in a desktop entry: a path to an executable file, or a
// name found on PATH; empty when it is not there.
QString findProgram(const QString& program) {
    if (program.isEmpty()) return {};
    if (!program.contains(QLatin1Char('/'))) return QStandardPaths::findExecutable(program);
    const QFileInfo info(program);
    return info.isAbsolute() && info.isFile() && info.isExecutable() ? program : QString();
}

struct DesktopEntry {
    QString id;    // "org.example.Viewer.desktop"
    QString path;
};

// The desktop entries of the data folders, each id once (the most important
// folder's), in folder order and by name within a folder.
std::vector<DesktopEntry> desktopEntries() {
    std::vector<DesktopEntry> entries;
    for (const QString& folder : dataFolders()) {
        const QDir applications(folder + QStringLiteral("/applications"));
        if (!applications.exists()) continue;
        QStringList files;
        QDirIterator it(applications.path(), {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) files << it.next();
        files.sort();
        for (const QString& file : files) {
            QString id = applications.relativeFilePath(file);
            id.replace(QLatin1Char('/'), QLatin1Char('-'));
            const bool shadowed = std::any_of(entries.begin(), entries.end(), [&id](const DesktopEntry& e) { return e.id == id; });
            if (!shadowed) entries.push_back({id, file});
        }
    }
    return entries;
}

// The entry's program and icon when it is an application the desktop may
// start with a file of one of types (any type when types is empty).
std::optional<RegisteredProgram> usableEntry(const QString& path, const QStringList& types) {
    const QMap<QString, QString> keys = readGroup(path, QStringLiteral("Desktop Entry"));
    if (keys.value(QStringLiteral("Type")) != QLatin1String("Application") ||
        keys.value(QStringLiteral("Hidden")) == QLatin1String("true"))
        return std::nullopt;
    if (!types.isEmpty()) {
        const QStringList handled = keys.value(QStringLiteral("MimeType")).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        if (std::none_of(types.begin(), types.end(), [&handled](const QString& type) { return handled.contains(type); }))
            return std::nullopt;
    }
    const QString tryExec = keys.value(QStringLiteral("TryExec"));
    if (!tryExec.isEmpty() && findProgram(tryExec).isEmpty()) return std::nullopt;
    const QString program = findProgram(execProgram(keys.value(QStringLiteral("Exec"))));
    if (program.isEmpty()) return std::nullopt;
    return RegisteredProgram{program.toStdString(), keys.value(QStringLiteral("Icon")).toStdString()};
}

// The mimeapps.list files, most important first.
QStringList mimeAppsLists() {
    QStringList folders{baseFolder("XDG_CONFIG_HOME", ".config")};
    folders += folderList("XDG_CONFIG_DIRS", "/etc/xdg");
    for (const QString& folder : dataFolders()) folders << folder + QStringLiteral("/applications");
    QStringList lists;
    for (const QString& folder : folders) lists << folder + QStringLiteral("/mimeapps.list");
    return lists;
}

// The MIME type of an extension with its aliases; empty when unknown.
QStringList mimeTypesOf(const std::string& extension) {
    const QMimeDatabase database;
    const QMimeType type = database.mimeTypeForFile(QStringLiteral("file") + QString::fromStdString(extension),
                                                    QMimeDatabase::MatchExtension);
    if (!type.isValid() || type.isDefault()) return {};
    return QStringList{type.name()} + type.aliases();
}

// The path's file name after symbolic links ("libreoffice" is "soffice").
QString realFileName(const std::string& path) {
    const QFileInfo info(QString::fromStdString(path));
    const QString real = info.canonicalFilePath();
    return QFileInfo(real.isEmpty() ? info.filePath() : real).fileName();
}

// The form product's program from its registry folder; empty when it is
// not registered.
std::string formProductProgram() {
    const std::optional<std::string> folder = win::queryRegistryText(HKEY_LOCAL_MACHINE, kFormProductKey, kFormProductValue);
    if (!folder || folder->empty()) return {};
    return QDir(QString::fromStdString(win::sjisToUtf8(*folder))).filePath(QString::fromLatin1(kFormProductProgram)).toStdString();
}

// The icon of a found target at size pixels: its program's entry's icon,
// else the row's theme icon.
QIcon targetIcon(const TargetRow& row, const std::string& entryIcon, int size) {
    const QString name = QString::fromStdString(entryIcon);
    QIcon icon = QDir::isAbsolutePath(name) ? QIcon(name) : QIcon::fromTheme(name);
    if (icon.isNull()) icon = QIcon::fromTheme(QString::fromLatin1(row.themeIcon), QIcon::fromTheme(QString::fromLatin1(kGenericProgramIcon)));
    const QPixmap pixmap = icon.pixmap(size, size);
    return pixmap.isNull() ? QIcon() : QIcon(pixmap);
}

}  // namespace

bool FindRegisteredProgram(const std::string& extension, RegisteredProgram& program) {
    const QStringList types = mimeTypesOf(extension);
    if (types.isEmpty()) return false;
    const std::vector<DesktopEntry> entries = desktopEntries();
    const auto use = [&program](const std::optional<RegisteredProgram>& found) {
        if (found) program = *found;
        return found.has_value();
    };
    // The defaults the user or the system chose come first.
    for (const QString& list : mimeAppsLists()) {
        const QMap<QString, QString> defaults = readGroup(list, QStringLiteral("Default Applications"));
        for (const QString& type : types) {
            for (const QString& id : defaults.value(type).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
                const auto entry = std::find_if(entries.begin(), entries.end(), [&id](const DesktopEntry& e) { return e.id == id; });
                if (entry != entries.end() && use(usableEntry(entry->path, {}))) return true;
            }
        }
    }
    return std::any_of(entries.begin(), entries.end(), [&](const DesktopEntry& entry) { return use(usableEntry(entry.path, types)); });
}

std::vector<std::string> PdfViewerArguments(const std::string& program, const std::string& file, int page) {
    struct PageOption {
        const char* viewer;
        const char* option;
    };
    static constexpr PageOption kPageOptions[] = {
        {"evince", "-i"}, {"atril", "-i"}, {"xreader", "-i"}, {"okular", "-p"}, {"zathura", "-P"},
    };
    const QString name = realFileName(program);
    for (const PageOption& o : kPageOptions)
        if (name == QLatin1String(o.viewer) || QFileInfo(QString::fromStdString(program)).fileName() == QLatin1String(o.viewer))
            return {o.option, std::to_string(std::max(1, page)), file};
    return {file};
}

std::string GetTarnwickPath() {
    const std::string path = PrependProgramFolder(kTabletHelper);
    return !path.empty() && QFileInfo(QString::fromStdString(path)).isFile() ? path : std::string();
}

std::string CTransAppMgr::GetTargetProgramPath(unsigned commandId) {
    const TargetRow* row = rowOf(commandId);
    if (row == nullptr) return {};
    switch (row->finder) {
    case Finder::kOfficeSuite: return FindExternalProgram(kOfficeSuite);
    case Finder::kRegisteredProgram: {
        RegisteredProgram program;
        return FindRegisteredProgram(row->extension, program) ? program.path : std::string();
    }
    case Finder::kFormProduct: return formProductProgram();
    case Finder::kTabletHelper:
    case Finder::kOwnProgram: return {};
    }
    return {};
}

std::string CTransAppMgr::GetDisplayName(unsigned commandId) {
    const TargetRow* row = rowOf(commandId);
    return row != nullptr ? row->displayName : std::string();
}

int CTransAppMgr::DetectTargets(bool largeIcons) {
    m_largeIcons = largeIcons;
    m_availableCount = 0;
    m_icons.fill(QIcon());
    m_available.fill(false);
    for (int row = 0; row < kRowCount; ++row)
        if (DetectTarget(row)) ++m_availableCount;
    return m_availableCount;
}

bool CTransAppMgr::DetectTarget(int index) {
    if (index < 0 || index >= kRowCount) return false;
    const TargetRow& row = kTargets[index];
    std::string program;
    std::string entryIcon;
    switch (row.finder) {
    case Finder::kOfficeSuite: program = GetTargetProgramPath(row.commandId); break;
    case Finder::kRegisteredProgram: {
        // The transfer opens its file through the desktop's opener.
        RegisteredProgram handler;
        if (FindExternalProgram(kDesktopOpener).empty() || !FindRegisteredProgram(row.extension, handler)) return false;
        // Ichitaro documents that the office suite took over are the Word
        // and Excel targets' already.
        const QString office = QString::fromLatin1(kOfficeSuite.command);
        if (row.commandId == kCmdTransferTaro && realFileName(handler.path) == office) return false;
        program = handler.path;
        entryIcon = handler.icon;
        break;
    }
    case Finder::kFormProduct:
        program = formProductProgram();
        if (!QFileInfo(QString::fromStdString(program)).isFile()) return false;
        break;
    case Finder::kTabletHelper: program = GetTarnwickPath(); break;
    case Finder::kOwnProgram: program = QCoreApplication::applicationFilePath().toStdString(); break;
    }
    if (program.empty()) return false;
    m_available[index] = true;
    m_icons[index] = targetIcon(row, entryIcon, m_largeIcons ? kLargeIconSize : kSmallIconSize);
    return true;
}

std::vector<unsigned> CTransAppMgr::GetAvailableCommandIds() const {
    std::vector<unsigned> ids;
    for (int row = 0; row < kRowCount; ++row)
        if (m_available[row]) ids.push_back(kTargets[row].commandId);
    return ids;
}

std::vector<QIcon> CTransAppMgr::FillImageList() const {
    std::vector<QIcon> icons;
    for (int row = 0; row < kRowCount; ++row)
        if (m_available[row]) icons.push_back(m_icons[row]);
    return icons;
}

}  // namespace varnel

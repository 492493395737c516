#include "registry.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "codepage.h"  // for IsDBCSLeadByte
#include "files.h"     // for win::joinPath

// The file: a header, then self-contained records, each carrying the full
// path of its key, so that a damaged record costs only itself.
//
//   header  "VARNREG\x1A"  u32 version (1)  u32 0  u64 nonce (new on every save)
//   record  u32 kRecordMagic  u32 bodySize  u32 crc32(body)  body
//   body    u8 kind (1 key, 2 value)  u8 root (1 HKCU, 2 HKLM)
//           u16 count, then count times: u16 size, key name bytes
//           value only: u16 size, value name bytes  u32 type  u32 size, data
//
// All integers little-endian. A loader checks every size against the body,
// every body against its CRC, and after a bad record looks for the next
// record magic.

namespace {

constexpr std::string_view kFileMagic("VARNREG\x1A", 8);
constexpr std::uint32_t kFileVersion = 1;
constexpr size_t kHeaderSize = 24;
constexpr std::uint32_t kRecordMagic = 0xC7524BA9;  // bytes A9 4B 52 C7
constexpr size_t kRecordHeaderSize = 12;
constexpr std::uint32_t kMaxBody = 64u << 20;
constexpr size_t kMaxKeyName = 255;     // Win32's limits
constexpr size_t kMaxValueName = 16383;
// Deepest key: twice Win32's 512 levels, so every tree Win32 can hold loads,
// while a file cannot make lookups, saves or the tree's teardown scale with
// a depth of tens of thousands.
constexpr size_t kMaxKeyDepth = 1024;
constexpr std::uint8_t kKindKey = 1, kKindValue = 2;

// ---------------------------------------------------------------- the tree

enum Root : std::uint8_t { kNoRoot = 0, kCurrentUser = 1, kLocalMachine = 2 };

// ASCII letters folded; trail bytes of double-byte characters kept.
std::string fold(std::string_view name) {
    std::string out(name);
    for (size_t i = 0; i < out.size(); ++i) {
        const auto c = static_cast<unsigned char>(out[i]);
        if (IsDBCSLeadByte(c) && i + 1 < out.size()) {
            ++i;
        } else if (c >= 'A' && c <= 'Z') {
            out[i] = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

// "a\\b\\c" to {"a", "b", "c"}; a 0x5C trail byte is no separator.
std::vector<std::string> splitPath(LPCSTR path) {
    std::vector<std::string> parts;
    if (path == nullptr) return parts;
    std::string part;
    for (size_t i = 0; path[i] != '\0'; ++i) {
        const auto c = static_cast<unsigned char>(path[i]);
        if (IsDBCSLeadByte(c) && path[i + 1] != '\0') {
            part += path[i];
            part += path[++i];
        } else if (c == '\\') {
            if (!part.empty()) parts.push_back(std::move(part));
            part.clear();
        } else {
            part += path[i];
        }
    }
    if (!part.empty()) parts.push_back(std::move(part));
    return parts;
}

// A stored key name is one path component: not empty, no NUL, no separator
// (a 0x5C trail byte of a double-byte character is none). A name with a
// separator would open another key than the one it names, and a walk over
// subkeys could then come back to where it started.
bool isKeyName(std::string_view name) {
    if (name.empty() || name.size() > kMaxKeyName) return false;
    for (size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (c == '\\' || c == '\0') return false;
        if (IsDBCSLeadByte(c) && i + 1 < name.size() && name[i + 1] != '\0') ++i;
    }
    return true;
}

struct Value {
    std::string name;
    DWORD type = REG_NONE;
    std::string data;
};

struct Key {
    std::string name;  // as first created
    std::vector<Value> values;
    std::map<std::string, std::unique_ptr<Key>> children;  // by folded name

    Key() = default;
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    Key(Key&&) = default;
    Key& operator=(Key&& other) {
        releaseChildren();
        name = std::move(other.name);
        values = std::move(other.values);
        children = std::move(other.children);
        return *this;
    }
    ~Key() { releaseChildren(); }

    // Frees the subtree with a list instead of recursion, which a deep tree
    // would take past the end of the stack.
    void releaseChildren() {
        std::vector<std::unique_ptr<Key>> pending;
        for (auto& [folded, child] : children) pending.push_back(std::move(child));
        children.clear();
        while (!pending.empty()) {
            std::unique_ptr<Key> key = std::move(pending.back());
            pending.pop_back();
            for (auto& [folded, child] : key->children) pending.push_back(std::move(child));
            key->children.clear();
        }
    }

    Key* child(std::string_view name) const {
        const auto it = children.find(fold(name));
        return it == children.end() ? nullptr : it->second.get();
    }
    Key* addChild(const std::string& name) {
        auto& slot = children[fold(name)];
        if (!slot) {
            slot = std::make_unique<Key>();
            slot->name = name;
        }
        return slot.get();
    }
    Value* value(std::string_view name) {
        const std::string wanted = fold(name);
        for (Value& v : values) {
            if (fold(v.name) == wanted) return &v;
        }
        return nullptr;
    }
    void setValue(const std::string& name, DWORD type, std::string data) {
        Value* v = value(name);
        if (v == nullptr) {
            values.push_back({name, type, std::move(data)});
        } else {
            v->type = type;
            v->data = std::move(data);
        }
    }
};

struct Tree {
    Key currentUser;
    Key localMachine;

    Key* root(Root r) {
        if (r == kCurrentUser) return &currentUser;
        if (r == kLocalMachine) return &localMachine;
        return nullptr;
    }
    Key* find(Root r, const std::vector<std::string>& path) {
        Key* key = root(r);
        for (size_t i = 0; key != nullptr && i < path.size(); ++i) key = key->child(path[i]);
        return key;
    }
    Key* create(Root r, const std::vector<std::string>& path) {
        Key* key = root(r);
        for (size_t i = 0; key != nullptr && i < path.size(); ++i) key = key->addChild(path[i]);
        return key;
    }
    void clear() {
        currentUser = Key{};
        localMachine = Key{};
    }
};

// ---------------------------------------------------------------- the file

std::uint32_t crc32(std::string_view bytes) {
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (const char ch : bytes) c = table[(c ^ static_cast<unsigned char>(ch)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

class Writer {
public:
    void u8(std::uint8_t v) { out_ += static_cast<char>(v); }
    void u16(std::uint16_t v) { little(v, 2); }
    void u32(std::uint32_t v) { little(v, 4); }
    void u64(std::uint64_t v) { little(v, 8); }
    void bytes(std::string_view b) { out_.append(b); }
    std::string& str() { return out_; }

private:
    void little(std::uint64_t v, int n) {
        for (int i = 0; i < n; ++i) out_ += static_cast<char>((v >> (8 * i)) & 0xFF);
    }
    std::string out_;
};

class Reader {
public:
    explicit Reader(std::string_view in) : in_(in) {}
    bool u8(std::uint8_t& v) { return little(v, 1); }
    bool u16(std::uint16_t& v) { return little(v, 2); }
    bool u32(std::uint32_t& v) { return little(v, 4); }
    bool u64(std::uint64_t& v) { return little(v, 8); }
    bool bytes(size_t n, std::string& v) {
        if (in_.size() - pos_ < n) return false;
        v.assign(in_.substr(pos_, n));
        pos_ += n;
        return true;
    }
    bool atEnd() const { return pos_ == in_.size(); }

private:
    template <typename T>
    bool little(T& v, size_t n) {
        if (in_.size() - pos_ < n) return false;
        std::uint64_t r = 0;
        for (size_t i = 0; i < n; ++i) r |= static_cast<std::uint64_t>(static_cast<unsigned char>(in_[pos_ + i])) << (8 * i);
        v = static_cast<T>(r);
        pos_ += n;
        return true;
    }
    std::string_view in_;
    size_t pos_ = 0;
};

void writeRecord(Writer& file, const std::string& body) {
    file.u32(kRecordMagic);
    file.u32(static_cast<std::uint32_t>(body.size()));
    file.u32(crc32(body));
    file.bytes(body);
}

// One record per value, and one per key that has neither values nor
// subkeys: every other key is implied by the paths of the records below it,
// so that a save is as large as the tree and not as its depth squared. The
// walk keeps its own stack: a deep tree must not exhaust the call stack.
void writeTree(Writer& file, Root root, const Key& top) {
    std::vector<std::string> path;
    const auto bodyStart = [&](std::uint8_t kind) {
        Writer body;
        body.u8(kind);
        body.u8(root);
        body.u16(static_cast<std::uint16_t>(path.size()));
        for (const std::string& part : path) {
            body.u16(static_cast<std::uint16_t>(part.size()));
            body.bytes(part);
        }
        return body;
    };
    struct Visit {
        const Key* key;
        std::map<std::string, std::unique_ptr<Key>>::const_iterator next;  // next child to visit
    };
    const auto writeValues = [&](const Key& key) {
        for (const Value& v : key.values) {
            Writer body = bodyStart(kKindValue);
            body.u16(static_cast<std::uint16_t>(v.name.size()));
            body.bytes(v.name);
            body.u32(v.type);
            body.u32(static_cast<std::uint32_t>(v.data.size()));
            body.bytes(v.data);
            writeRecord(file, body.str());
        }
    };
    writeValues(top);
    std::vector<Visit> stack{{&top, top.children.begin()}};
    while (!stack.empty()) {
        Visit& visit = stack.back();
        if (visit.next == visit.key->children.end()) {
            stack.pop_back();
            if (!path.empty()) path.pop_back();
            continue;
        }
        const Key& key = *(visit.next++)->second;
        path.push_back(key.name);
        if (key.values.empty() && key.children.empty()) writeRecord(file, bodyStart(kKindKey).str());
        writeValues(key);
        stack.push_back({&key, key.children.begin()});
    }
}

std::string serialize(const Tree& tree, std::uint64_t nonce) {
    Writer file;
    file.bytes(kFileMagic);
    file.u32(kFileVersion);
    file.u32(0);
    file.u64(nonce);
    writeTree(file, kCurrentUser, tree.currentUser);
    writeTree(file, kLocalMachine, tree.localMachine);
    return std::move(file.str());
}

struct Record {
    std::uint8_t kind = 0;
    Root root = kNoRoot;
    std::vector<std::string> path;
    std::string name;  // value only
    std::uint32_t type = 0;
    std::string data;
};

// Reads one record body; false when it does not parse.
bool readRecord(std::string_view body, Record& record) {
    Reader in(body);
    std::uint8_t root = 0;
    std::uint16_t count = 0;
    if (!in.u8(record.kind) || !in.u8(root) || !in.u16(count)) return false;
    if ((record.kind != kKindKey && record.kind != kKindValue) || (root != kCurrentUser && root != kLocalMachine)) {
        return false;
    }
    if (count > kMaxKeyDepth) return false;
    record.root = static_cast<Root>(root);
    record.path.resize(count);
    for (std::string& part : record.path) {
        std::uint16_t size = 0;
        if (!in.u16(size) || !in.bytes(size, part) || !isKeyName(part)) return false;
    }
    if (record.kind == kKindKey) return in.atEnd();
    std::uint16_t nameSize = 0;
    std::uint32_t dataSize = 0;
    // Value names reach the API as C strings: one with a NUL could never be asked for.
    if (!in.u16(nameSize) || nameSize > kMaxValueName || !in.bytes(nameSize, record.name) ||
        record.name.find('\0') != std::string::npos) {
        return false;
    }
    return in.u32(record.type) && in.u32(dataSize) && in.bytes(dataSize, record.data) && in.atEnd();
}

void applyRecord(Tree& tree, Record& record) {
    Key* key = tree.create(record.root, record.path);
    if (record.kind == kKindValue) key->setValue(record.name, record.type, std::move(record.data));
}

std::uint32_t readU32(std::string_view bytes, size_t at) {
    std::uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    return v;
}

// Loads every intact record; returns the offset of the first damage, or
// npos when the file is whole.
size_t parse(Tree& tree, std::string_view file) {
    size_t damage = std::string_view::npos;
    size_t pos = 0;
    if (file.size() >= kHeaderSize && file.substr(0, kFileMagic.size()) == kFileMagic) {
        pos = kHeaderSize;
    } else if (!file.empty()) {
        damage = 0;
    }
    while (pos < file.size()) {
        if (file.size() - pos >= kRecordHeaderSize && readU32(file, pos) == kRecordMagic) {
            const std::uint32_t size = readU32(file, pos + 4);
            const std::uint32_t crc = readU32(file, pos + 8);
            if (size <= kMaxBody && file.size() - pos - kRecordHeaderSize >= size) {
                const std::string_view body = file.substr(pos + kRecordHeaderSize, size);
                Record record;
                if (crc32(body) == crc && readRecord(body, record)) {
                    applyRecord(tree, record);
                    pos += kRecordHeaderSize + size;
                    continue;
                }
            }
        }
        if (damage == std::string_view::npos) damage = pos;
        // Look for the next record.
        const char magic[4] = {'\xA9', '\x4B', '\x52', '\xC7'};
        const size_t next = file.find(std::string_view(magic, 4), pos + 1);
        pos = next == std::string_view::npos ? file.size() : next;
    }
    return damage;
}

// ---------------------------------------------------------------- the store

struct FileId {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    timespec modified{};
    std::uint64_t nonce = 0;

    bool operator==(const FileId& o) const {
        return device == o.device && inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec &&
               modified.tv_nsec == o.modified.tv_nsec && nonce == o.nonce;
    }
};

std::string configFolder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && config[0] == '/') return win::joinPath(config, "varnel");
    const char* home = std::getenv("HOME");
    std::string homeFolder = home != nullptr ? home : "";
    if (homeFolder.empty()) {
        passwd entry{};
        passwd* found = nullptr;
        char buffer[4096];
        if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr) {
            homeFolder = found->pw_dir;
        }
    }
    return win::joinPath(win::joinPath(homeFolder, ".config"), "varnel");
}

bool makeFolders(const std::string& folder) {
    for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
        if (slash == std::string::npos) return true;
    }
}

bool readAll(int fd, std::string& out) {
    out.clear();
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        out.append(buffer, static_cast<size_t>(n));
    }
}

bool writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

std::uint64_t newNonce() {
    static std::uint64_t counter = 0;
    std::uint64_t z = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                      (static_cast<std::uint64_t>(getpid()) << 40) ^ (++counter * 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// An open key: the path it names, looked up afresh on every use, since the
// tree is reloaded when another process changes the file.
struct OpenKey {
    Root root = kNoRoot;
    std::vector<std::string> path;
    REGSAM access = 0;
};

class Registry {
public:
    std::mutex mutex;
    Tree tree;

    // Brings the tree up to date with the file, for reading.
    void refresh() {
        const std::string file = filePath();
        if (file != loadedPath_) {
            tree.clear();
            loadedId_ = FileId{};
            loadedPath_ = file;
        }
        const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            if (loadedId_.size != -1) tree.clear();
            loadedId_ = FileId{};
            return;
        }
        loadFrom(fd, file, false);
        close(fd);
    }

    // Applies change to the latest file contents under the lock shared by
    // all processes, and saves when change reports that it changed
    // something. change returns an error code and sets *changed.
    template <typename Change>
    LSTATUS modify(Change change) {
        const std::string file = filePath();
        const std::string folder = file.substr(0, file.rfind('/'));
        if (!makeFolders(folder)) return report(ERROR_CANTWRITE, folder, "cannot create the folder");
        const std::string lockPath = win::joinPath(folder, "registry.lock");
        const int lock = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (lock < 0) return report(ERROR_CANTWRITE, lockPath, "cannot open the lock file");
        while (flock(lock, LOCK_EX) != 0 && errno == EINTR) {
        }
        // Always re-read under the lock: the file identity alone could miss
        // a rewrite by another process within one clock tick.
        loadedPath_ = file;
        const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            loadFrom(fd, file, true);
            close(fd);
        } else {
            tree.clear();
            loadedId_ = FileId{};
        }
        bool changed = false;
        LSTATUS status = change(tree, &changed);
        if (status == ERROR_SUCCESS && changed) status = save(file);
        close(lock);  // releases the lock
        return status;
    }

    FILETIME fileTime() const {
        const auto ticks = (static_cast<std::uint64_t>(loadedId_.modified.tv_sec) + 11644473600ull) * 10000000ull +
                           static_cast<std::uint64_t>(loadedId_.modified.tv_nsec) / 100;
        return {static_cast<DWORD>(ticks & 0xFFFFFFFF), static_cast<DWORD>(ticks >> 32)};
    }

    HKEY addHandle(OpenKey key) {
        auto* handle = new OpenKey(std::move(key));
        handles_.insert(handle);
        return reinterpret_cast<HKEY>(handle);
    }

    bool removeHandle(HKEY key) {
        const auto it = handles_.find(reinterpret_cast<OpenKey*>(key));
        if (it == handles_.end()) return false;
        delete *it;
        handles_.erase(it);
        return true;
    }

    // The key a handle names; false for an unknown handle.
    bool resolve(HKEY key, OpenKey& out) const {
        if (key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE) {
            out = OpenKey{key == HKEY_CURRENT_USER ? kCurrentUser : kLocalMachine, {}, KEY_ALL_ACCESS};
            return true;
        }
        const auto it = handles_.find(reinterpret_cast<OpenKey*>(key));
        if (it == handles_.end()) return false;
        out = **it;
        return true;
    }

private:
    static std::string filePath() { return win::joinPath(configFolder(), "registry"); }

    static LSTATUS report(LSTATUS status, const std::string& path, const char* what) {
        std::fprintf(stderr, "registry: %s: %s (%s)\n", path.c_str(), what, std::strerror(errno));
        return status;
    }

    // Reloads from fd unless it is the file already loaded (always when
    // force is set).
    void loadFrom(int fd, const std::string& file, bool force) {
        struct stat st {};
        if (fstat(fd, &st) != 0) return;
        FileId id;
        id.device = st.st_dev;
        id.inode = st.st_ino;
        id.size = st.st_size;
        id.modified = st.st_mtim;
        unsigned char header[kHeaderSize];
        if (pread(fd, header, kHeaderSize, 0) == static_cast<ssize_t>(kHeaderSize)) {
            Reader in(std::string_view(reinterpret_cast<const char*>(header) + 16, 8));
            in.u64(id.nonce);
        }
        if (!force && id == loadedId_) return;
        std::string bytes;
        if (lseek(fd, 0, SEEK_SET) != 0 || !readAll(fd, bytes)) {
            report(0, file, "cannot read");
            return;
        }
        tree.clear();
        const size_t damage = parse(tree, bytes);
        if (damage != std::string_view::npos && !(id == damagedId_)) {
            std::fprintf(stderr, "registry: %s: damaged at offset %zu of %zu; kept every intact record\n",
                         file.c_str(), damage, bytes.size());
            damagedId_ = id;
        }
        loadedId_ = id;
    }

    // Writes the tree to a temporary file beside the registry and renames it
    // over the old one: readers and a crash see the old file or the new one,
    // never a part. No fsync: a process crash cannot lose a renamed file, and
    // ext4 flushes a file renamed over another before the rename.
    LSTATUS save(const std::string& file) {
        const std::string temp = file + ".tmp";  // only one writer: we hold the lock
        const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0) return discard(report(ERROR_CANTWRITE, temp, "cannot create"));
        FileId id;
        id.nonce = newNonce();
        const bool written = writeAll(fd, serialize(tree, id.nonce));
        struct stat st {};
        const bool statted = written && fstat(fd, &st) == 0;
        if (close(fd) != 0 || !statted) {
            unlink(temp.c_str());
            return discard(report(ERROR_CANTWRITE, temp, "cannot write"));
        }
        if (rename(temp.c_str(), file.c_str()) != 0) {
            unlink(temp.c_str());
            return discard(report(ERROR_CANTWRITE, file, "cannot replace"));
        }
        // The tree is what the file now holds: no need to read it back.
        id.device = st.st_dev;
        id.inode = st.st_ino;
        id.size = st.st_size;
        id.modified = st.st_mtim;
        loadedId_ = id;
        return ERROR_SUCCESS;
    }

    // After a failed save the tree no longer matches the file: forget it.
    LSTATUS discard(LSTATUS status) {
        loadedId_ = FileId{};
        loadedPath_.clear();
        tree.clear();
        return status;
    }

    std::string loadedPath_;
    FileId loadedId_;
    FileId damagedId_;  // warn once per damaged file
    std::unordered_set<OpenKey*> handles_;
};

// Never destroyed: keys may be closed by static destructors of other modules.
Registry& registry() {
    static Registry* const instance = new Registry;
    return *instance;
}

std::vector<std::string> joined(const std::vector<std::string>& base, LPCSTR subKey) {
    std::vector<std::string> path = base;
    for (std::string& part : splitPath(subKey)) path.push_back(std::move(part));
    return path;
}

bool validKeyPath(const std::vector<std::string>& path) {
    for (const std::string& part : path) {
        if (part.size() > kMaxKeyName) return false;
    }
    return path.size() <= kMaxKeyDepth;
}

LSTATUS copyName(const std::string& name, LPSTR buffer, LPDWORD size) {
    if (*size < name.size() + 1) return ERROR_MORE_DATA;
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    *size = static_cast<DWORD>(name.size());
    return ERROR_SUCCESS;
}

LSTATUS copyData(const Value& value, LPDWORD type, LPBYTE data, LPDWORD dataSize) {
    if (type != nullptr) *type = value.type;
    if (data != nullptr && *dataSize < value.data.size()) {
        *dataSize = static_cast<DWORD>(value.data.size());
        return ERROR_MORE_DATA;
    }
    if (data != nullptr) std::memcpy(data, value.data.data(), value.data.size());
    if (dataSize != nullptr) *dataSize = static_cast<DWORD>(value.data.size());
    return ERROR_SUCCESS;
}

}  // namespace

namespace {

// The key an open handle names, for a call that needs `access` on it, as the
// file holds it now. The caller holds the registry's lock.
LSTATUS findOpenKey(Registry& r, HKEY key, REGSAM access, Key*& found) {
    OpenKey k;
    if (!r.resolve(key, k)) return ERROR_INVALID_HANDLE;
    if ((k.access & access) == 0) return ERROR_ACCESS_DENIED;
    r.refresh();
    found = r.tree.find(k.root, k.path);
    return found == nullptr ? ERROR_KEY_DELETED : ERROR_SUCCESS;
}

}  // namespace

LSTATUS RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD, LPSTR, DWORD, REGSAM access, LPSECURITY_ATTRIBUTES,
                        PHKEY result, LPDWORD disposition) {
    if (result == nullptr) return ERROR_INVALID_PARAMETER;
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    OpenKey base;
    if (!r.resolve(key, base)) return ERROR_INVALID_HANDLE;
    const std::vector<std::string> path = joined(base.path, subKey);
    if (!validKeyPath(path)) return ERROR_INVALID_PARAMETER;
    r.refresh();
    bool created = false;
    if (r.tree.find(base.root, path) == nullptr) {
        if ((base.access & KEY_CREATE_SUB_KEY) != KEY_CREATE_SUB_KEY) return ERROR_ACCESS_DENIED;
        const LSTATUS status = r.modify([&](Tree& tree, bool* changed) -> LSTATUS {
            if (tree.find(base.root, base.path) == nullptr) return ERROR_KEY_DELETED;
            created = *changed = tree.find(base.root, path) == nullptr;
            tree.create(base.root, path);
            return ERROR_SUCCESS;
        });
        if (status != ERROR_SUCCESS) return status;
    }
    *result = r.addHandle(OpenKey{base.root, path, access});
    if (disposition != nullptr) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return ERROR_SUCCESS;
}

LSTATUS RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD, REGSAM access, PHKEY result) {
    if (result == nullptr) return ERROR_INVALID_PARAMETER;
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    OpenKey base;
    if (!r.resolve(key, base)) return ERROR_INVALID_HANDLE;
    const std::vector<std::string> path = joined(base.path, subKey);
    r.refresh();
    if (r.tree.find(base.root, base.path) == nullptr) return ERROR_KEY_DELETED;
    if (r.tree.find(base.root, path) == nullptr) return ERROR_FILE_NOT_FOUND;
    *result = r.addHandle(OpenKey{base.root, path, access});
    return ERROR_SUCCESS;
}

LSTATUS RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD dataSize) {
    if (data != nullptr && dataSize == nullptr) return ERROR_INVALID_PARAMETER;
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    Key* found = nullptr;
    if (const LSTATUS status = findOpenKey(r, key, KEY_QUERY_VALUE, found); status != ERROR_SUCCESS) return status;
    const Value* value = found->value(valueName != nullptr ? valueName : "");
    if (value == nullptr) return ERROR_FILE_NOT_FOUND;
    return copyData(*value, type, data, dataSize);
}

LSTATUS RegSetValueExA(HKEY key, LPCSTR valueName, DWORD, DWORD type, const BYTE* data, DWORD dataSize) {
    const std::string name = valueName != nullptr ? valueName : "";
    if ((data == nullptr && dataSize > 0) || name.size() > kMaxValueName) return ERROR_INVALID_PARAMETER;
    if (type == REG_DWORD && dataSize != sizeof(DWORD)) return ERROR_INVALID_PARAMETER;
    std::string bytes(reinterpret_cast<const char*>(data), data != nullptr ? dataSize : 0);
    if (type == REG_SZ && (bytes.empty() || bytes.back() != '\0')) bytes += '\0';
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    OpenKey k;
    if (!r.resolve(key, k)) return ERROR_INVALID_HANDLE;
    if ((k.access & KEY_SET_VALUE) == 0) return ERROR_ACCESS_DENIED;
    return r.modify([&](Tree& tree, bool* changed) -> LSTATUS {
        Key* found = tree.find(k.root, k.path);
        if (found == nullptr) return ERROR_KEY_DELETED;
        const Value* old = found->value(name);
        *changed = old == nullptr || old->type != type || old->data != bytes;
        found->setValue(name, type, std::move(bytes));
        return ERROR_SUCCESS;
    });
}

LSTATUS RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD, LPSTR className,
                      LPDWORD classSize, PFILETIME lastWriteTime) {
    if (name == nullptr || nameSize == nullptr) return ERROR_INVALID_PARAMETER;
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    Key* found = nullptr;
    if (const LSTATUS status = findOpenKey(r, key, KEY_ENUMERATE_SUB_KEYS, found); status != ERROR_SUCCESS) {
        return status;
    }
    if (index >= found->children.size()) return ERROR_NO_MORE_ITEMS;
    auto it = found->children.begin();
    std::advance(it, index);
    const LSTATUS status = copyName(it->second->name, name, nameSize);
    if (status != ERROR_SUCCESS) return status;
    if (className != nullptr && classSize != nullptr && *classSize > 0) className[0] = '\0';
    if (classSize != nullptr) *classSize = 0;
    if (lastWriteTime != nullptr) *lastWriteTime = r.fileTime();
    return ERROR_SUCCESS;
}

LSTATUS RegEnumValueA(HKEY key, DWORD index, LPSTR valueName, LPDWORD valueNameSize, LPDWORD, LPDWORD type,
                      LPBYTE data, LPDWORD dataSize) {
    if (valueName == nullptr || valueNameSize == nullptr || (data != nullptr && dataSize == nullptr)) {
        return ERROR_INVALID_PARAMETER;
    }
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    Key* found = nullptr;
    if (const LSTATUS status = findOpenKey(r, key, KEY_QUERY_VALUE, found); status != ERROR_SUCCESS) return status;
    if (index >= found->values.size()) return ERROR_NO_MORE_ITEMS;
    const Value& value = found->values[index];
    const LSTATUS status = copyName(value.name, valueName, valueNameSize);
    if (status != ERROR_SUCCESS) return status;
    return copyData(value, type, data, dataSize);
}

LSTATUS RegDeleteKeyA(HKEY key, LPCSTR subKey) {
    if (subKey == nullptr) return ERROR_INVALID_PARAMETER;
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    OpenKey base;
    if (!r.resolve(key, base)) return ERROR_INVALID_HANDLE;
    const std::vector<std::string> path = joined(base.path, subKey);
    if (path.empty()) return ERROR_ACCESS_DENIED;
    return r.modify([&](Tree& tree, bool* changed) -> LSTATUS {
        if (tree.find(base.root, base.path) == nullptr) return ERROR_KEY_DELETED;
        const Key* target = tree.find(base.root, path);
        if (target == nullptr) return ERROR_FILE_NOT_FOUND;
        if (!target->children.empty()) return ERROR_ACCESS_DENIED;
        Key* parent = tree.find(base.root, std::vector<std::string>(path.begin(), path.end() - 1));
        parent->children.erase(fold(path.back()));
        *changed = true;
        return ERROR_SUCCESS;
    });
}

LSTATUS RegDeleteValueA(HKEY key, LPCSTR valueName) {
    const std::string name = valueName != nullptr ? valueName : "";
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    OpenKey k;
    if (!r.resolve(key, k)) return ERROR_INVALID_HANDLE;
    if ((k.access & KEY_SET_VALUE) == 0) return ERROR_ACCESS_DENIED;
    return r.modify([&](Tree& tree, bool* changed) -> LSTATUS {
        Key* found = tree.find(k.root, k.path);
        if (found == nullptr) return ERROR_KEY_DELETED;
        const std::string wanted = fold(name);
        for (auto it = found->values.begin(); it != found->values.end(); ++it) {
            if (fold(it->name) == wanted) {
                found->values.erase(it);
                *changed = true;
                return ERROR_SUCCESS;
            }
        }
        return ERROR_FILE_NOT_FOUND;
    });
}

LSTATUS RegCloseKey(HKEY key) {
    if (key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE) return ERROR_SUCCESS;
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    return r.removeHandle(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

namespace win {

std::string userConfigFolder() { return configFolder(); }

std::optional<std::string> queryRegistryText(HKEY key, const char* subKey, const char* valueName) {
    HKEY opened = nullptr;
    if (RegOpenKeyExA(key, subKey, 0, KEY_QUERY_VALUE, &opened) != ERROR_SUCCESS) return std::nullopt;
    DWORD type = REG_NONE;
    DWORD size = 0;
    std::string text;
    LSTATUS status = RegQueryValueExA(opened, valueName, nullptr, &type, nullptr, &size);
    if (status == ERROR_SUCCESS && type == REG_SZ) {
        text.resize(size);
        status = RegQueryValueExA(opened, valueName, nullptr, &type, reinterpret_cast<LPBYTE>(text.data()), &size);
    }
    RegCloseKey(opened);
    if (status != ERROR_SUCCESS || type != REG_SZ) return std::nullopt;
    // The stored size counts the terminator.
    text.resize(std::strlen(text.c_str()));
    return text;
}

}  // namespace win

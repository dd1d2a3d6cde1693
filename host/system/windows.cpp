// The system interface on Windows: UTF-16 towards the system, UTF-8 inside varns-roll.
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#ifndef NOMINMAX
#define NOMINMAX  // std::numeric_limits<T>::max, not the macro
#endif
#include <windows.h>
// windows.h first: shellapi.h needs its types.
#include <shellapi.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <iterator>
#include <random>
#include <string>

#include "host/system/system.h"

namespace host {
namespace {

constexpr const wchar_t* kCommonModule = L"Common.dll";  // the module CommonSymbol reads

UINT g_previous_output_cp = 0;

void RestoreConsole() {
    if (g_previous_output_cp != 0) SetConsoleOutputCP(g_previous_output_cp);
}

// The system's text for an error code, on one line, with each insert (%1 ...) replaced by
// `file`: FORMAT_MESSAGE_IGNORE_INSERTS leaves them in literally.
std::string SystemText(DWORD code, const std::string& file) {
    wchar_t* text = nullptr;
    const DWORD size = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string raw = size != 0 && text != nullptr ? Narrow(std::wstring_view(text, size))
                                                   : "error " + std::to_string(code);
    if (text != nullptr) LocalFree(text);
    std::string message;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '%' && i + 1 < raw.size() && raw[i + 1] >= '1' && raw[i + 1] <= '9') {
            message += file;
            ++i;
            while (i + 1 < raw.size() && raw[i + 1] >= '0' && raw[i + 1] <= '9')
                ++i;
        } else if (raw[i] == '\r' || raw[i] == '\n') {
            if (!message.empty() && message.back() != ' ') message += ' ';
        } else {
            message += raw[i];
        }
    }
    while (!message.empty() && (message.back() == ' ' || message.back() == '.'))
        message.pop_back();
    return message;
}

// The reason for a failed file call, in the C library's words where it has them, so that
// messages read as on Linux.
std::string FileReason(DWORD code) {
    switch (code) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
            return std::strerror(ENOENT);
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_WRITE_PROTECT:
            return std::strerror(EACCES);
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return std::strerror(ENOSPC);
        case ERROR_FILENAME_EXCED_RANGE:
            return "File name too long";
        case ERROR_CANT_RESOLVE_FILENAME:
            return "a loop of symbolic links";
        default:
            return SystemText(code, "the file");
    }
}

// The whole file, up to 256 MB; "" if it cannot be read.
std::string ImageBytes(const std::wstring& path) {
    std::string bytes, why;
    return ReadFileUpTo(Narrow(path), 256 << 20, bytes, why) == ReadEnd::whole ? bytes : "";
}

std::wstring WideFolderOf(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

// Which DLL that the module at `full` imports cannot be found where its load looks: already
// loaded, beside it, or by the default search (varns-roll's folder, the system folders). A DLL
// found beside it is looked into in turn, once. Returns "" when every import can be found.
std::string MissingImport(const std::wstring& full, int depth) {
    const std::wstring folder = WideFolderOf(full);
    for (const std::string& name : PeImports(ImageBytes(full))) {
        const std::wstring wide = Widen(name);
        if (GetModuleHandleW(wide.c_str()) != nullptr) continue;
        const std::wstring beside = folder + wide;
        if (FileExists(beside)) {
            if (depth > 0) {
                const std::string inner = MissingImport(beside, depth - 1);
                if (!inner.empty()) return inner + " (needed by " + name + " beside it)";
            }
            continue;
        }
        HMODULE module = LoadLibraryExW(wide.c_str(), nullptr, LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
        if (module != nullptr) {
            FreeLibrary(module);
            continue;
        }
        return name;
    }
    return "";
}

// The full form of a path, or "" with `why`.
std::wstring FullPath(const std::string& path, std::string& why) {
    const std::wstring wide = Widen(path);
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n =
            GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (n == 0) {
            why = SystemText(GetLastError(), path);
            return L"";
        }
        if (n < full.size()) {
            full.resize(n);
            return full;
        }
        full.resize(n);
    }
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of("\\/");
    if (slash != std::string::npos) return path.substr(0, slash + 1);
    return path.size() >= 2 && path[1] == ':' ? path.substr(0, 2) : std::string();
}

std::string NameOf(const std::string& path) {
    return path.substr(FolderOf(path).size());
}

// The name of the file open at `file`, with every symbolic link or junction on its way
// followed; `path` itself when the system cannot say. Asked whatever the attributes show: wine
// does not report a Unix link as a reparse point, yet resolves it here.
std::string FinalName(HANDLE file, const std::string& path) {
    std::wstring final_name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetFinalPathNameByHandleW(file, final_name.data(),
                                                  static_cast<DWORD>(final_name.size()),
                                                  FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (n == 0) return path;
        if (n < final_name.size()) {
            final_name.resize(n);
            return Narrow(final_name);
        }
        final_name.resize(n);
    }
}

int DescriptorOf(HANDLE handle, int flags) {
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), flags | _O_BINARY);
    if (fd < 0) CloseHandle(handle);
    return fd;
}

// The temporary folder (GetTempPathW) with its final separator, or "" when the system gives none.
std::string TempFolder() {
    wchar_t folder[MAX_PATH + 1] = {};
    const DWORD n = GetTempPathW(MAX_PATH + 1, folder);
    return n > 0 ? Narrow(std::wstring_view(folder, n)) : "";
}

// A new file in `folder` (a path ending in a separator; "": the working folder), open for reading
// and writing and shared with no one, that the system deletes when it is closed: it has a name,
// "varns-roll-<pid>-<n>.tmp", only as long as it is open. INVALID_HANDLE_VALUE on failure, with
// GetLastError's code in `code`.
HANDLE CreateUnnamedIn(const std::string& folder, DWORD& code) {
    std::random_device device;
    const std::wstring name = Widen(folder + "varns-roll-" + std::to_string(_getpid()) + "-" +
                                    std::to_string(device() % 1000000u) + ".tmp");
    HANDLE file = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) code = GetLastError();
    return file;
}

// The file being written goes when a console event (Ctrl-C, Ctrl-Break, a closed console, a
// logoff or shutdown) ends the process. The path lives in a fixed buffer: the handler runs on
// a thread of its own while the main thread goes on.
wchar_t g_signal_path[32768];
volatile LONG g_signal_armed = 0;

// Taken by the console handler before it ends the process, and held wherever an event must
// wait: a rewrite in place for its whole copy (an event acts once the file is whole again), and
// a temporary file from its making until it is registered (an event never leaves it behind).
SRWLOCK g_event_lock = SRWLOCK_INIT;

// Holds console events back for its lifetime, as blocked signals do on Linux.
class HeldEvents {
public:
    HeldEvents() { AcquireSRWLockExclusive(&g_event_lock); }
    ~HeldEvents() { ReleaseSRWLockExclusive(&g_event_lock); }
    HeldEvents(const HeldEvents&) = delete;
    HeldEvents& operator=(const HeldEvents&) = delete;
};

BOOL WINAPI OnConsoleEvent(DWORD) {
    AcquireSRWLockExclusive(&g_event_lock);  // never given back: the process ends here
    if (InterlockedExchange(&g_signal_armed, 0) != 0) DeleteFileW(g_signal_path);
    // As the system's own handler ends a console program (wine's would give 0). Terminated,
    // not exited: the main thread may hold the C runtime's locks.
    TerminateProcess(GetCurrentProcess(), STATUS_CONTROL_C_EXIT);
    return TRUE;
}

void InstallConsoleHandler() {
    static const bool installed = SetConsoleCtrlHandler(OnConsoleEvent, TRUE) != 0;
    (void)installed;
}

// Writes the first `length` bytes of `from` over `to` from its start, cuts `to` to that length
// and flushes it to disk. Through the handles, so that a failure gives the system's reason.
bool CopyRange(int from, int to, long long length, std::string& why) {
    const HANDLE in = reinterpret_cast<HANDLE>(_get_osfhandle(from));
    const HANDLE out = reinterpret_cast<HANDLE>(_get_osfhandle(to));
    LARGE_INTEGER start{};
    if (!SetFilePointerEx(in, start, nullptr, FILE_BEGIN) ||
        !SetFilePointerEx(out, start, nullptr, FILE_BEGIN)) {
        why = FileReason(GetLastError());
        return false;
    }
    char buffer[64 * 1024];
    for (long long at = 0; at < length;) {
        const long long left = length - at;
        const DWORD want =
            static_cast<DWORD>(left < static_cast<long long>(sizeof buffer) ? left : sizeof buffer);
        DWORD n = 0;
        if (!ReadFile(in, buffer, want, &n, nullptr)) {
            why = FileReason(GetLastError());
            return false;
        }
        if (n == 0) {
            why = std::strerror(EIO);  // shorter than it was
            return false;
        }
        for (DWORD done = 0; done < n;) {
            DWORD w = 0;
            if (!WriteFile(out, buffer + done, n - done, &w, nullptr)) {
                why = FileReason(GetLastError());
                return false;
            }
            if (w == 0) {
                why = FileReason(ERROR_DISK_FULL);
                return false;
            }
            done += w;
        }
        at += n;
    }
    if (!SetEndOfFile(out) || !FlushFileBuffers(out)) {
        why = FileReason(GetLastError());
        return false;
    }
    return true;
}

}  // namespace

std::wstring Widen(std::string_view utf8) {
    if (utf8.empty()) return {};
    const int size = static_cast<int>(utf8.size());
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), n);
    return wide;
}

std::string Narrow(std::wstring_view wide) {
    if (wide.empty()) return {};
    const int size = static_cast<int>(wide.size());
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
    if (n > 0) WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), n, nullptr, nullptr);
    return utf8;
}

Arguments Utf8Arguments(int argc, char** argv) {
    Arguments arguments;
    int n = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &n);
    if (wide != nullptr) {
        for (int i = 0; i < n; ++i)
            arguments.text.push_back(Narrow(wide[i]));
        LocalFree(wide);
    } else {
        for (int i = 0; i < argc; ++i)
            arguments.text.emplace_back(argv[i]);
    }
    return arguments;
}

void UseUtf8Console() {
    const UINT previous = GetConsoleOutputCP();
    if (previous != 0 && previous != CP_UTF8 && SetConsoleOutputCP(CP_UTF8)) {
        g_previous_output_cp = previous;
        std::atexit(RestoreConsole);
    }
}

bool IsTerminal(int fd) {
    return _isatty(fd) != 0;
}

bool SameTerminal() {
    return IsTerminal(1) && IsTerminal(2);  // one console per process
}

void SetEnvironment(const char* name, const std::string& value) {
    SetEnvironmentVariableA(name, value.c_str());
}

std::optional<std::string> GetEnvironment(const char* name) {
    const std::wstring wide = Widen(name);
    const DWORD size = GetEnvironmentVariableW(wide.c_str(), nullptr, 0);
    if (size == 0) {
        if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
        return std::string();
    }
    std::wstring value(size, L'\0');
    const DWORD n = GetEnvironmentVariableW(wide.c_str(), value.data(), size);
    value.resize(n < size ? n : 0);
    return Narrow(value);
}

bool FileExists(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool FileExists(const std::string& path) {
    return FileExists(Widen(path));
}

unsigned UsableCpus() {
    // A job object's CPU rate limit does not bound the threads that run at once; its affinity
    // does, and it narrows the process's own mask, which is the one read here.
    DWORD_PTR process_mask = 0, system_mask = 0;
    unsigned count = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process_mask, &system_mask)) {
        for (; process_mask != 0; process_mask &= process_mask - 1)
            ++count;
    }
    return count > 0 ? count : 1;
}

std::vector<int> UsableCpuNumbers() {
    return {};
}

bool PluginSeedsThreadsAtStart() {
    return true;
}

namespace {

// The volume and file index of the file at `path` (links followed), or false.
bool FileIdentity(const std::string& path, BY_HANDLE_FILE_INFORMATION& info) {
    const HANDLE file =
        CreateFileW(Widen(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const bool ok = GetFileInformationByHandle(file, &info) != 0;
    CloseHandle(file);
    return ok;
}

}  // namespace

bool SameFile(const std::string& a, const std::string& b) {
    BY_HANDLE_FILE_INFORMATION first{}, second{};
    return FileIdentity(a, first) && FileIdentity(b, second) &&
           first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
           first.nFileIndexHigh == second.nFileIndexHigh &&
           first.nFileIndexLow == second.nFileIndexLow;
}

std::string ExecutablePath() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n =
            GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return "";
        if (n < buffer.size()) return Narrow(std::wstring_view(buffer.data(), n));
        if (buffer.size() >= 32768) return "";  // the longest path Windows has
        buffer.resize(buffer.size() * 2);
    }
}

void* OpenLibrary(const std::string& path, std::string& why) {
    // The search for the library's own imports starts in its folder only when it is named by a
    // full path; a relative one is taken from the working directory, as a file.
    const std::wstring full = FullPath(path, why);
    if (full.empty()) return nullptr;
    if (!FileExists(full)) {
        why = "no such file";
        return nullptr;
    }

    // No error dialog for a missing or damaged DLL: the message goes to stderr.
    DWORD old_mode = 0;
    SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &old_mode);
    HMODULE module = LoadLibraryExW(
        full.c_str(), nullptr, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    const DWORD code = module == nullptr ? GetLastError() : 0;
    if (module == nullptr) {
        std::string missing;
        if (code == ERROR_MOD_NOT_FOUND) missing = MissingImport(full, 1);
        if (!missing.empty()) {
            why = "it needs " + missing +
                  ", which is neither in its folder nor in varns-roll's or the system's";
        } else if (code == ERROR_DLL_INIT_FAILED) {
            why =
                "its initialisation failed (its entry function refused the load, for instance "
                "when no thread-local storage slot was free)";
        } else if (code == ERROR_BAD_EXE_FORMAT) {
            why = "it is not a 32-bit Windows DLL";
        } else {
            why = SystemText(code, path);
        }
    }
    SetThreadErrorMode(old_mode, nullptr);
    return reinterpret_cast<void*>(module);
}

void* LibrarySymbol(void* library, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void CloseLibrary(void* library) {
    FreeLibrary(static_cast<HMODULE>(library));
}

const char* OperationName(const OperationNames& names) {
    return names.windows;
}

void* CommonSymbol(void*, const char* name) {
    HMODULE module = GetModuleHandleW(kCommonModule);
    return module == nullptr ? nullptr : reinterpret_cast<void*>(GetProcAddress(module, name));
}

ReadEnd ReadFileUpTo(const std::string& path, std::size_t limit, std::string& bytes,
                     std::string& why) {
    bytes.clear();
    const std::wstring wide = Widen(path);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        why = std::strerror(EISDIR);
        return ReadEnd::failed;
    }
    HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        why = FileReason(GetLastError());
        return ReadEnd::failed;
    }
    ReadEnd end = ReadEnd::whole;
    char buffer[64 * 1024];
    for (;;) {
        const std::size_t room = limit + 1 - bytes.size();
        DWORD n = 0;
        if (!ReadFile(file, buffer, static_cast<DWORD>(room < sizeof buffer ? room : sizeof buffer),
                      &n, nullptr)) {
            const DWORD code = GetLastError();
            if (code == ERROR_BROKEN_PIPE || code == ERROR_HANDLE_EOF) break;  // the end
            why = FileReason(code);
            end = ReadEnd::failed;
            break;
        }
        if (n == 0) break;
        bytes.append(buffer, n);
        if (bytes.size() > limit) {
            end = ReadEnd::too_long;
            break;
        }
    }
    CloseHandle(file);
    if (end != ReadEnd::whole) bytes.clear();
    return end;
}

bool OpenTarget(const std::string& path, Target& target, std::string& why) {
    target = Target{};
    target.path = path;
    const std::wstring wide = Widen(path);
    // A name longer than a folder entry takes (255 UTF-16 units on NTFS and FAT) would fail
    // only at the rename, after the whole run; the temporary file's name is kept shorter.
    constexpr std::size_t kMostNameUnits = 255;
    if (Widen(NameOf(path)).size() > kMostNameUnits) {
        why = FileReason(ERROR_FILENAME_EXCED_RANGE);
        return false;
    }
    // Opening for writing checks the permission (and a read-only file) before anything is
    // rolled; it changes nothing in the file.
    HANDLE file = CreateFileW(wide.c_str(), GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        const DWORD attributes = GetFileAttributesW(wide.c_str());
        const bool link = attributes != INVALID_FILE_ATTRIBUTES &&
                          (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        if (code == ERROR_FILE_NOT_FOUND && link) {
            // Its target is not made through it here: the rename would put a file in place of
            // the link.
            why = "a symbolic link to a file that does not exist";
            return false;
        }
        if (code == ERROR_FILE_NOT_FOUND) return true;  // absent: CreateTemporary checks the folder
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            why = "Is a directory";
        } else {
            why = FileReason(code);
        }
        return false;
    }
    const DWORD type = GetFileType(file);
    if (type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE) {
        target.kind = TargetKind::stream;
        target.fd = DescriptorOf(file, _O_WRONLY);
        if (target.fd < 0) why = std::strerror(errno);
        return target.fd >= 0;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = type == FILE_TYPE_DISK && GetFileInformationByHandle(file, &info);
    if (known && (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
        // Refused as Windows refuses to open it for writing (wine lets root do it).
        CloseHandle(file);
        why = std::strerror(EACCES);
        return false;
    }
    if (known && info.nNumberOfLinks > 1) {
        // Opened again to read too: the old text is copied before it is written over.
        target.kind = TargetKind::linked;
        HANDLE both = CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (both != INVALID_HANDLE_VALUE) {
            CloseHandle(file);
            file = both;
        }
        target.fd = DescriptorOf(file, both != INVALID_HANDLE_VALUE ? _O_RDWR : _O_WRONLY);
        if (target.fd < 0) {
            why = std::strerror(errno);
            return false;
        }
        if (AwaitUnlocked(target.fd, why)) return true;
        _close(target.fd);
        target.fd = -1;
        return false;
    }
    target.kind = TargetKind::regular;
    target.path = FinalName(file, path);
    CloseHandle(file);
    return true;
}

int CreateTemporary(const Target& target, std::string& temp, std::string& why) {
    constexpr std::size_t kMostNameBytes = 200;
    const std::string folder = FolderOf(target.path);
    const std::string name = NameOf(target.path).substr(0, kMostNameBytes);
    std::random_device device;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate = folder + name + ".tmp-" + std::to_string(_getpid()) + "-" +
                                      std::to_string(device() % 1000000u);
        const HeldEvents held;  // made and registered with no event between the two
        HANDLE file = CreateFileW(Widen(candidate).c_str(), GENERIC_READ | GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            const DWORD code = GetLastError();
            if (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS) continue;
            why = FileReason(code);
            return -1;
        }
        const int fd = DescriptorOf(file, _O_RDWR);
        if (fd < 0) {
            DeleteFileW(Widen(candidate).c_str());
            why = std::strerror(errno);
            return -1;
        }
        RemoveOnSignal(candidate);
        temp = candidate;
        return fd;
    }
    why = FileReason(ERROR_FILE_EXISTS);
    return -1;
}

int CreateUnnamed(const Target& target, std::string& why) {
    DWORD code = ERROR_PATH_NOT_FOUND;
    for (const std::string& folder : {FolderOf(target.path), TempFolder()}) {
        HANDLE file = CreateUnnamedIn(folder, code);
        if (file != INVALID_HANDLE_VALUE) return DescriptorOf(file, _O_RDWR);
    }
    why = FileReason(code);
    return -1;
}

long WriteSome(int fd, const char* data, std::size_t size) {
    const unsigned chunk = size > (1u << 30) ? (1u << 30) : static_cast<unsigned>(size);
    return _write(fd, data, chunk);
}

long ReadSome(int fd, char* data, std::size_t size) {
    const unsigned chunk = size > (1u << 30) ? (1u << 30) : static_cast<unsigned>(size);
    return _read(fd, data, chunk);
}

int TakeStandardOutput() {
    _setmode(0, _O_BINARY);
    const int answers = _dup(1);
    if (answers < 0) return -1;
    _setmode(answers, _O_BINARY);
    _dup2(2, 1);
    return answers;
}

bool SyncFile(int fd) {
    return _commit(fd) == 0;
}

bool CloseFile(int fd) {
    return _close(fd) == 0;
}

bool ReplaceWith(const std::string& temp, const Target& target, std::string& why) {
    std::string unused;
    const std::wstring from = FullPath(temp, unused);
    const std::wstring to = FullPath(target.path, unused);
    // ReplaceFileW keeps the replaced file's security descriptor, attributes and streams (the
    // attributes are set again for wine, whose ReplaceFileW drops them); a file system that
    // cannot do that (or a target gone meanwhile) takes a plain rename.
    const DWORD attributes = GetFileAttributesW(to.c_str());
    if (target.kind == TargetKind::regular &&
        ReplaceFileW(to.c_str(), from.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                     nullptr) != 0) {
        if (attributes != INVALID_FILE_ATTRIBUTES) SetFileAttributesW(to.c_str(), attributes);
        return true;
    }
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) !=
        0) {
        return true;
    }
    why = FileReason(GetLastError());
    return false;
}

Lock TryLockFile(int fd) {
    OVERLAPPED whole{};
    if (LockFileEx(reinterpret_cast<HANDLE>(_get_osfhandle(fd)),
                   LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD,
                   &whole)) {
        return Lock::taken;
    }
    const DWORD code = GetLastError();
    return code == ERROR_LOCK_VIOLATION || code == ERROR_IO_PENDING ? Lock::busy : Lock::none;
}

void UnlockFile(int fd) {
    OVERLAPPED whole{};
    UnlockFileEx(reinterpret_cast<HANDLE>(_get_osfhandle(fd)), 0, MAXDWORD, MAXDWORD, &whole);
}

Rewrite RewriteInPlace(int from, int to, std::string& why) {
    // Waited for before the console events are held, so that Ctrl-C ends a run that waits.
    if (!LockFile(to, why)) return Rewrite::kept;
    struct Unlock {
        int fd;
        ~Unlock() { UnlockFile(fd); }
    } unlock{to};
    const HeldEvents held;
    const long long old_length = _filelengthi64(to);
    const long long new_length = _filelengthi64(from);
    // A copy of the old text first, in a file that goes when it is closed: wine reserves no
    // room ahead, so a full disk shows only midway, and then the copy goes back. It goes in the
    // temporary folder: the target's disk may have no room to spare.
    int old_copy = -1;
    std::string unused;
    if (old_length >= 0 && new_length >= 0) {
        DWORD code = 0;
        HANDLE file = CreateUnnamedIn(TempFolder(), code);
        if (file != INVALID_HANDLE_VALUE) {
            old_copy = DescriptorOf(file, _O_RDWR);
        } else {
            unused = FileReason(code);
        }
    }
    Rewrite end = Rewrite::done;
    if (old_copy < 0 || !CopyRange(to, old_copy, old_length, why)) {
        if (old_copy < 0) why = unused.empty() ? std::strerror(errno) : unused;
        why = "no room for a copy of its old text: " + why;
        end = Rewrite::kept;
    } else if (!CopyRange(from, to, new_length, why)) {
        end = CopyRange(old_copy, to, old_length, unused) ? Rewrite::restored : Rewrite::damaged;
    }
    if (old_copy >= 0) _close(old_copy);
    return end;
}

void RemoveFile(const std::string& path) {
    DeleteFileW(Widen(path).c_str());
}

void UseBinaryStandardOutput() {
    _setmode(1, _O_BINARY);
}

void EndOnConsoleEvents() {
    InstallConsoleHandler();
}

void RemoveOnSignal(const std::string& path) {
    const std::wstring wide = Widen(path);
    if (wide.size() >= std::size(g_signal_path)) return;
    InterlockedExchange(&g_signal_armed, 0);
    std::wmemcpy(g_signal_path, wide.c_str(), wide.size() + 1);
    InstallConsoleHandler();
    InterlockedExchange(&g_signal_armed, 1);
}

void ForgetOnSignal() {
    InterlockedExchange(&g_signal_armed, 0);
}

bool SignalIgnored(int signal) {
    const auto previous = std::signal(signal, SIG_IGN);
    if (previous != SIG_ERR) std::signal(signal, previous);
    return previous == SIG_IGN;
}

const std::vector<int>& EndingSignals() {
    static const std::vector<int> signals = {SIGINT, SIGTERM};
    return signals;
}

}  // namespace host

// Children on Windows: CreateProcessW with a command line quoted for CommandLineToArgvW, a named
// pipe of one instance whose client end is the child's standard input and output (the server's
// end open for overlapped I/O), and every child in one job object that ends its processes when
// the last handle to it closes, so that no child outlives the server.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include "host/system/process_child.h"
#include "host/system/system.h"  // Widen, Narrow

namespace host::process {

namespace {

std::string SystemError(const char* what) {
    return std::string(what) + " failed with error " + std::to_string(GetLastError());
}

struct Handle {
    HANDLE h = nullptr;
    Handle() = default;
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() { Close(); }
    void Close() {
        if (h != nullptr && h != INVALID_HANDLE_VALUE) CloseHandle(h);
        h = nullptr;
    }
    HANDLE Release() {
        HANDLE taken = h;
        h = nullptr;
        return taken;
    }
};

// The job object of every child: never closed by hand, so it ends them when the server ends.
HANDLE ChildrenJob() {
    static const HANDLE job = [] {
        const HANDLE made = CreateJobObjectW(nullptr, nullptr);
        if (made != nullptr) {
            JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
            limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
            SetInformationJobObject(made, JobObjectExtendedLimitInformation, &limits,
                                    sizeof limits);
        }
        return made;
    }();
    return job;
}

// Only one child is being made at a time: its ends are inheritable only until it has started.
std::mutex g_start_mutex;

// A named pipe of one instance, of a name no other pipe has, and its client end opened at once:
// no other process can take the pipe's one instance in between (the client's open would fail).
// The server's end is for overlapped I/O, the client's for the child's plain reads and writes.
bool MakeChannel(Handle& server, Handle& client, std::string& error) {
    static std::atomic<unsigned> made{0};
    const std::wstring name = L"\\\\.\\pipe\\varns-roll-" + std::to_wstring(GetCurrentProcessId()) +
                              L"-" + std::to_wstring(made++);
    server.h = CreateNamedPipeW(
        name.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
        PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, 1 << 16,
        1 << 16, 0, nullptr);
    if (server.h == INVALID_HANDLE_VALUE) {
        server.h = nullptr;
        error = SystemError("CreateNamedPipeW");
        return false;
    }
    client.h = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0,
                           nullptr);
    if (client.h == INVALID_HANDLE_VALUE) {
        client.h = nullptr;
        error = SystemError("CreateFileW of the channel");
        return false;
    }
    return true;
}

}  // namespace

struct Process::State {
    std::mutex mutex;  // orders Kill against Reap's closing of the process handle
    HANDLE process = nullptr;
    HANDLE channel = nullptr;  // the server's end, until taken
};

Process::Process() : state_(std::make_unique<State>()) {}

Process::~Process() {
    if (Started()) {
        Kill();
        Reap();
    }
    if (state_->channel != nullptr) CloseHandle(state_->channel);
}

bool Process::Start(const std::vector<std::string>& arguments, std::string& error, int) {
    Handle server, client, client_out, err;
    if (!MakeChannel(server, client, error)) return false;
    if (!DuplicateHandle(GetCurrentProcess(), client.h, GetCurrentProcess(), &client_out.h, 0,
                         FALSE, DUPLICATE_SAME_ACCESS)) {
        error = SystemError("DuplicateHandle");
        return false;
    }
    // Standard error: an inheritable copy of the server's, or NUL where it has none.
    const HANDLE server_error = GetStdHandle(STD_ERROR_HANDLE);
    if (server_error == nullptr || server_error == INVALID_HANDLE_VALUE ||
        !DuplicateHandle(GetCurrentProcess(), server_error, GetCurrentProcess(), &err.h, 0, TRUE,
                         DUPLICATE_SAME_ACCESS)) {
        err.h = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
    }
    std::wstring command = Widen(WindowsCommandLine(arguments));
    const std::wstring program = Widen(arguments.front());

    PROCESS_INFORMATION info{};
    {
        std::lock_guard lock(g_start_mutex);
        SetHandleInformation(client.h, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
        SetHandleInformation(client_out.h, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
        SetHandleInformation(err.h, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
        // The child inherits these three handles and no other (the server's sockets stay
        // its own).
        HANDLE inherited[3] = {client.h, client_out.h, err.h};
        SIZE_T size = 0;
        InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        std::vector<char> list_memory(size);
        auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(list_memory.data());
        const bool listed =
            InitializeProcThreadAttributeList(list, 1, 0, &size) &&
            UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited,
                                      sizeof inherited, nullptr, nullptr);
        STARTUPINFOEXW startup{};
        startup.StartupInfo.cb = sizeof startup;
        startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
        startup.StartupInfo.hStdInput = client.h;
        startup.StartupInfo.hStdOutput = client_out.h;
        startup.StartupInfo.hStdError = err.h;
        startup.lpAttributeList = listed ? list : nullptr;
        const BOOL started =
            CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, TRUE,
                           CREATE_SUSPENDED | CREATE_NO_WINDOW | CREATE_NEW_PROCESS_GROUP |
                               (listed ? EXTENDED_STARTUPINFO_PRESENT : 0),
                           nullptr, nullptr, &startup.StartupInfo, &info);
        if (listed) DeleteProcThreadAttributeList(list);
        client.Close();
        client_out.Close();
        err.Close();
        if (!started) {
            error = SystemError("CreateProcessW");
            return false;
        }
    }
    if (ChildrenJob() != nullptr) AssignProcessToJobObject(ChildrenJob(), info.hProcess);
    ResumeThread(info.hThread);
    CloseHandle(info.hThread);
    std::lock_guard lock(state_->mutex);
    state_->process = info.hProcess;
    if (state_->channel != nullptr) CloseHandle(state_->channel);
    state_->channel = server.Release();
    return true;
}

bool Process::Started() const {
    return state_->process != nullptr;
}

Channel Process::TakeChannel() {
    const HANDLE channel = state_->channel;
    state_->channel = nullptr;
    return reinterpret_cast<Channel>(channel);
}

Channel Process::TakeExitHandle() {
    HANDLE copy = nullptr;
    std::lock_guard lock(state_->mutex);
    if (state_->process == nullptr ||
        !DuplicateHandle(GetCurrentProcess(), state_->process, GetCurrentProcess(), &copy,
                         SYNCHRONIZE, FALSE, 0)) {
        return -1;
    }
    return reinterpret_cast<Channel>(copy);
}

void Process::Kill() {
    std::lock_guard lock(state_->mutex);
    if (state_->process != nullptr) TerminateProcess(state_->process, 1);
}

int Process::Reap() {
    if (!Started()) return -1;
    WaitForSingleObject(state_->process, INFINITE);
    DWORD status = 1;
    GetExitCodeProcess(state_->process, &status);
    std::lock_guard lock(state_->mutex);
    CloseHandle(state_->process);
    state_->process = nullptr;
    if (state_->channel != nullptr) CloseHandle(state_->channel);
    state_->channel = nullptr;
    return static_cast<int>(status);
}

void EndWithParent() {
    SetConsoleCtrlHandler(nullptr, TRUE);  // the job object ends every child with the server
}

std::size_t RaiseOpenFileLimit() {
    return 0;
}

bool PrivateCopy::Make(std::string_view contents, const std::string& name, std::string& error) {
    wchar_t temp[MAX_PATH + 1];
    const DWORD n = GetTempPathW(MAX_PATH + 1, temp);
    if (n == 0 || n > MAX_PATH) {
        error = SystemError("GetTempPathW");
        return false;
    }
    // A new folder of a name not taken yet; the user's temporary folder is private to them.
    std::wstring folder;
    for (unsigned attempt = 0; folder.empty(); ++attempt) {
        const std::wstring tried = std::wstring(temp) + L"varns-roll-serve-" +
                                   std::to_wstring(GetCurrentProcessId()) + L"-" +
                                   std::to_wstring(attempt);
        if (CreateDirectoryW(tried.c_str(), nullptr)) {
            folder = tried;
        } else if (GetLastError() != ERROR_ALREADY_EXISTS || attempt > 100) {
            error = SystemError("CreateDirectoryW");
            return false;
        }
    }
    folder_ = Narrow(folder);
    const std::wstring path = folder + L"\\" + Widen(name);
    Handle file;
    file.h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_READONLY, nullptr);
    if (file.h == INVALID_HANDLE_VALUE) {
        error = SystemError("CreateFileW");
        return false;
    }
    path_ = Narrow(path);
    DWORD written = 0;
    if (!WriteFile(file.h, contents.data(), static_cast<DWORD>(contents.size()), &written,
                   nullptr) ||
        written != contents.size()) {
        error = SystemError("WriteFile");
        return false;
    }
    return true;
}

PrivateCopy::~PrivateCopy() {
    if (!path_.empty()) {
        const std::wstring path = Widen(path_);
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(path.c_str());
    }
    if (!folder_.empty()) RemoveDirectoryW(Widen(folder_).c_str());
}

}  // namespace host::process

// Children on Windows: CreateProcessW with a command line quoted for CommandLineToArgvW, pipes
// for standard input and output, and every child in one job object that ends its processes
// when the last handle to it closes, so that no child outlives the server.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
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

}  // namespace

struct Process::State {
    std::mutex mutex;        // orders Kill against Reap's closing of the process handle
    std::mutex input_mutex;  // orders Write against Reap's closing of the input
    HANDLE process = nullptr;
    HANDLE input = nullptr;   // the child's standard input, our end
    HANDLE output = nullptr;  // the child's standard output, our end
};

Process::Process() : state_(std::make_unique<State>()) {}

Process::~Process() {
    if (Started()) {
        Kill();
        Reap();
    }
}

bool Process::Start(const std::vector<std::string>& arguments, std::string& error) {
    Handle in_read, in_write, out_read, out_write, err;
    if (!CreatePipe(&in_read.h, &in_write.h, nullptr, 0) ||
        !CreatePipe(&out_read.h, &out_write.h, nullptr, 0)) {
        error = SystemError("CreatePipe");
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
        SetHandleInformation(in_read.h, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
        SetHandleInformation(out_write.h, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
        SetHandleInformation(err.h, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
        // The child inherits these three handles and no other (the server's sockets stay
        // its own).
        HANDLE inherited[3] = {in_read.h, out_write.h, err.h};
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
        startup.StartupInfo.hStdInput = in_read.h;
        startup.StartupInfo.hStdOutput = out_write.h;
        startup.StartupInfo.hStdError = err.h;
        startup.lpAttributeList = listed ? list : nullptr;
        const BOOL started =
            CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, TRUE,
                           CREATE_SUSPENDED | CREATE_NO_WINDOW | CREATE_NEW_PROCESS_GROUP |
                               (listed ? EXTENDED_STARTUPINFO_PRESENT : 0),
                           nullptr, nullptr, &startup.StartupInfo, &info);
        if (listed) DeleteProcThreadAttributeList(list);
        in_read.Close();
        out_write.Close();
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
    state_->input = in_write.Release();
    state_->output = out_read.Release();
    return true;
}

bool Process::Started() const {
    return state_->output != nullptr;
}

bool Process::Write(std::string_view data) {
    std::lock_guard lock(state_->input_mutex);
    if (state_->input == nullptr) return false;
    while (!data.empty()) {
        DWORD n = 0;
        if (!WriteFile(state_->input, data.data(), static_cast<DWORD>(data.size()), &n, nullptr) ||
            n == 0) {
            return false;
        }
        data.remove_prefix(n);
    }
    return true;
}

// Reads what the pipe holds, and otherwise waits on the process as well as for bytes: a child
// that has ended with nothing left to read ends the read even where a handle to the pipe's
// other end outlives it (wine ends a child that is still starting so). The wait grows from 1 ms
// to 16 ms while nothing comes.
bool Process::ReadExactly(char* data, std::size_t size) {
    DWORD wait = 1;
    while (size > 0) {
        DWORD available = 0;
        if (!PeekNamedPipe(state_->output, nullptr, 0, nullptr, &available, nullptr)) return false;
        if (available == 0) {
            if (WaitForSingleObject(state_->process, wait) == WAIT_OBJECT_0) {
                if (!PeekNamedPipe(state_->output, nullptr, 0, nullptr, &available, nullptr) ||
                    available == 0) {
                    return false;
                }
            }
            wait = std::min<DWORD>(wait * 2, 16);
            continue;
        }
        wait = 1;
        DWORD n = 0;
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size, available));
        if (!ReadFile(state_->output, data, want, &n, nullptr) || n == 0) return false;
        data += n;
        size -= n;
    }
    return true;
}

void Process::Kill() {
    std::lock_guard lock(state_->mutex);
    if (state_->process != nullptr) TerminateProcess(state_->process, 1);
}

int Process::Reap() {
    if (!Started()) return -1;
    {
        std::lock_guard lock(state_->input_mutex);
        CloseHandle(state_->input);  // a worker that waits for its next request ends at this
        state_->input = nullptr;
    }
    WaitForSingleObject(state_->process, INFINITE);
    DWORD status = 1;
    GetExitCodeProcess(state_->process, &status);
    std::lock_guard lock(state_->mutex);
    CloseHandle(state_->process);
    state_->process = nullptr;
    CloseHandle(state_->output);
    state_->output = nullptr;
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

// Children on Windows: CreateProcessW with a command line quoted for CommandLineToArgvW, pipes
// for standard output and error read by a thread each, and every child in one job object that
// ends its processes when the last handle to it closes, so that no child outlives the server.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "host/system/process_child.h"
#include "host/system/system.h"  // Widen, Narrow

namespace host::process {

struct Children::State {
    mutable std::mutex mutex;
    bool stopped = false;
    HANDLE job = nullptr;
    std::set<HANDLE> processes;  // one per running child
};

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
};

// Reads `pipe` to its end into `into`, keeping at most `limit` bytes; past it, ends `process`.
void ReadAll(HANDLE pipe, std::string& into, std::size_t limit, bool& over, HANDLE process) {
    char buffer[65536];
    DWORD n = 0;
    while (ReadFile(pipe, buffer, sizeof buffer, &n, nullptr) && n > 0) {
        const std::size_t room = limit - std::min(limit, into.size());
        into.append(buffer, std::min<std::size_t>(room, n));
        if (n > room && !over) {
            over = true;
            TerminateProcess(process, 1);
        }
    }
}

}  // namespace

Children::Children() : state_(std::make_unique<State>()) {
    state_->job = CreateJobObjectW(nullptr, nullptr);
    if (state_->job != nullptr) {
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        SetInformationJobObject(state_->job, JobObjectExtendedLimitInformation, &limits,
                                sizeof limits);
    }
}

Children::~Children() {
    Stop();
    if (state_->job != nullptr) CloseHandle(state_->job);
}

Result Children::Run(const std::vector<std::string>& arguments, const Limits& limits) {
    Result result;
    Handle out_read, out_write, err_read, err_write, input;
    if (!CreatePipe(&out_read.h, &out_write.h, nullptr, 0) ||
        !CreatePipe(&err_read.h, &err_write.h, nullptr, 0)) {
        result.error = SystemError("CreatePipe");
        return result;
    }
    input.h = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                          OPEN_EXISTING, 0, nullptr);
    std::wstring command = Widen(WindowsCommandLine(arguments));
    const std::wstring program = Widen(arguments.front());

    PROCESS_INFORMATION info{};
    {
        // Under the lock: only this child's ends are inheritable, and only until it has
        // started, so no other child holds them open; and Stop either sees this child or stops
        // it from starting.
        std::lock_guard lock(state_->mutex);
        if (state_->stopped) {
            result.end = End::stopped;
            return result;
        }
        SetHandleInformation(out_write.h, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
        SetHandleInformation(err_write.h, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
        SetHandleInformation(input.h, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
        // The child inherits these three handles and no other (the server's sockets stay
        // its own).
        HANDLE inherited[3] = {input.h, out_write.h, err_write.h};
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
        startup.StartupInfo.hStdInput = input.h;
        startup.StartupInfo.hStdOutput = out_write.h;
        startup.StartupInfo.hStdError = err_write.h;
        startup.lpAttributeList = listed ? list : nullptr;
        const BOOL started = CreateProcessW(
            program.c_str(), command.data(), nullptr, nullptr, TRUE,
            CREATE_SUSPENDED | CREATE_NO_WINDOW | (listed ? EXTENDED_STARTUPINFO_PRESENT : 0),
            nullptr, nullptr, &startup.StartupInfo, &info);
        if (listed) DeleteProcThreadAttributeList(list);
        out_write.Close();
        err_write.Close();
        input.Close();
        if (!started) {
            result.error = SystemError("CreateProcessW");
            return result;
        }
        if (state_->job != nullptr) AssignProcessToJobObject(state_->job, info.hProcess);
        state_->processes.insert(info.hProcess);
    }
    Handle process, thread;
    process.h = info.hProcess;
    thread.h = info.hThread;
    ResumeThread(thread.h);

    bool over = false, error_over = false;
    std::thread error_reader(
        [&] { ReadAll(err_read.h, result.error, limits.max_error, error_over, process.h); });
    std::thread output_reader(
        [&] { ReadAll(out_read.h, result.output, limits.max_output, over, process.h); });
    const auto left = limits.deadline - std::chrono::steady_clock::now();
    const auto ms =
        std::max<long long>(0, std::chrono::ceil<std::chrono::milliseconds>(left).count());
    const bool timed_out =
        WaitForSingleObject(process.h, static_cast<DWORD>(std::min<long long>(ms, 0x7ffffffe))) ==
        WAIT_TIMEOUT;
    if (timed_out) TerminateProcess(process.h, 1);
    WaitForSingleObject(process.h, INFINITE);
    output_reader.join();
    error_reader.join();

    DWORD status = 1;
    GetExitCodeProcess(process.h, &status);
    bool was_stopped;
    {
        std::lock_guard lock(state_->mutex);
        state_->processes.erase(process.h);
        was_stopped = state_->stopped;
    }
    if (timed_out) {
        result.end = End::timed_out;
    } else if (over) {
        result.end = End::too_large;
    } else if (was_stopped) {
        result.end = End::stopped;
    } else {
        result.end = End::exited;
        result.status = static_cast<int>(status);
    }
    return result;
}

void Children::Stop() {
    std::lock_guard lock(state_->mutex);
    state_->stopped = true;
    for (HANDLE process : state_->processes)
        TerminateProcess(process, 1);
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

std::size_t Children::Running() const {
    std::lock_guard lock(state_->mutex);
    return state_->processes.size();
}

}  // namespace host::process

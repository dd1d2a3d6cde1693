// The plug-in's platform code for Windows, chosen by the build (plugin/posix/ is the other): the
// calling thread's roll state in a system TLS slot, the entry function's calling convention,
// keeping the thread's last-error value and reading the seed variable.
#pragma once

#include <windows.h>

#include <cstdint>

// The calling convention of DllEntryPoint (plugin/entry.h), as the loader calls it.
#define VARNSGEN_STDCALL __stdcall

namespace random_detail {

// The roll state interface (plugin/random.h builds on it), in plugin/windows/platform.cpp:
// LoadState gives the calling thread's state (state 1 for a thread never seeded), StoreState
// keeps a new one, SeedState sets it. Touch only the calling thread's slot value.
std::uint32_t LoadState();
void StoreState(std::uint32_t value);
void SeedState(std::uint32_t seed);

// The system TLS slot that holds every thread's state. TakeStateSlot takes one unless the
// module holds one already and says whether it holds one; GiveBackStateSlot frees it. Called by
// the entry function under the loader lock, and once at start-up.
bool TakeStateSlot();
void GiveBackStateSlot();
bool HasStateSlot();

}  // namespace random_detail

namespace varnsgen {

// The calling thread's last-error value, kept across a generator call: the system calls that
// reach the random state's TLS slot reset it, and the host's value must survive us. Saves it when
// made and restores it when destroyed, also when an exception leaves the scope. Make it before
// anything that touches the random state.
struct KeepLastError {
    DWORD saved = GetLastError();
    ~KeepLastError() { SetLastError(saved); }
    KeepLastError() = default;
    KeepLastError(const KeepLastError&) = delete;
    KeepLastError& operator=(const KeepLastError&) = delete;
};

}  // namespace varnsgen

namespace seed_override {

// The seed variable's value (plugin/seed_override.h) in `buffer`, or null where it is not set or
// longer than a seed can be. Reads the process's environment block (GetEnvironmentVariableA), so
// a host built with any C runtime can set it with SetEnvironmentVariableA; the thread's
// last-error value is left as it was.
inline const char* ReadVariable(const char* name, char (&buffer)[12]) {
    const DWORD last_error = GetLastError();
    const DWORD length = GetEnvironmentVariableA(name, buffer, sizeof buffer);
    SetLastError(last_error);
    if (length == 0 || length >= sizeof buffer) return nullptr;
    return buffer;
}

}  // namespace seed_override

// The calling thread's last-error value on Windows, kept across a generator call: the system
// calls that reach the random state's TLS slot reset it, and the host's value must survive us.
// Elsewhere an empty object.
#pragma once

#if defined(_WIN32)
#include <windows.h>
#endif

namespace varnsgen {

// Saves the calling thread's last-error value when made and restores it when destroyed, also
// when an exception leaves the scope. Make it before anything that touches the random state.
struct KeepLastError {
#if defined(_WIN32)
    DWORD saved = GetLastError();
    ~KeepLastError() {
        SetLastError(saved);
    }
#endif
    KeepLastError() = default;
    KeepLastError(const KeepLastError&) = delete;
    KeepLastError& operator=(const KeepLastError&) = delete;
};

}  // namespace varnsgen

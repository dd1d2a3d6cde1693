// Setting and clearing VARNSGEN_SEED in the test's own process, the way a host does before it
// loads the plug-in: SetEnvironmentVariableA on Windows (the process's environment block, which
// the plug-in reads), setenv elsewhere. Not for use while another thread reads the environment.
#pragma once

#if defined(_WIN32)
#include <windows.h>
#else
#include <cstdlib>
#endif

namespace seed_variable {

// Sets VARNSGEN_SEED to `value` for the object's lifetime; unset again afterwards.
class Scoped {
public:
    explicit Scoped(const char* value) { Set(value); }
    ~Scoped() { Set(nullptr); }
    Scoped(const Scoped&) = delete;
    Scoped& operator=(const Scoped&) = delete;

    // Sets the variable to `value`, or removes it when `value` is null.
    static void Set(const char* value) {
#if defined(_WIN32)
        SetEnvironmentVariableA("VARNSGEN_SEED", value);
#else
        if (value == nullptr) {
            unsetenv("VARNSGEN_SEED");
        } else {
            setenv("VARNSGEN_SEED", value, 1);
        }
#endif
    }
};

}  // namespace seed_variable

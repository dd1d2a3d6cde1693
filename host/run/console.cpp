/*
 * Sets the seed in the process environment and uses isatty on descriptors 1 and 2 to tell whether
 * a progress line has a place.
 */
#include "host/run/console.h"

#include <string>

#if defined(_WIN32)
#include <io.h>
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#endif

#include "plugin/seed_override.h"

namespace host {
namespace {

bool IsTerminal(int fd) {
#if defined(_WIN32)
    return _isatty(fd) != 0;
#else
    return isatty(fd) != 0;
#endif
}

}  // namespace

void SetSeedVariable(std::uint32_t seed) {
    const std::string value = std::to_string(seed);
#if defined(_WIN32)
    SetEnvironmentVariableA(seed_override::kVariable, value.c_str());
#else
    setenv(seed_override::kVariable, value.c_str(), 1);
#endif
}

bool ErrorIsTerminal() {
    return IsTerminal(2);
}

bool OutputSharesTheTerminal() {
    if (!IsTerminal(1) || !IsTerminal(2)) return false;
#if defined(_WIN32)
    return true;
#else
    struct stat out {
    }, err{};
    // If either stream can't be examined, they count as shared, which keeps a progress line off
    // the output.
    if (fstat(1, &out) != 0 || fstat(2, &err) != 0) return true;
    // Two terminals differ in device number even where both are terminals.
    return out.st_rdev == err.st_rdev;
#endif
}

}  // namespace host

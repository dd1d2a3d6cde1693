// The seed override: the environment variable VARNSGEN_SEED, read where a thread's random state
// is seeded from the clock. Header-only, so that the plug-in and the stand-in Common each build
// their own copy without linking each other. Any thread may call these; they keep no state.
#pragma once

#include <cstdint>

#include "platform.h"  // ReadVariable, the build's platform

namespace seed_override {

// The variable's name.
inline constexpr char kVariable[] = "VARNSGEN_SEED";

// Whether `text` is a seed: 1 to 10 decimal digits and nothing else (no sign, space, prefix or
// empty text), with a value from 0 to 4294967295. On success the value goes to `seed`; on
// failure `seed` is left alone. A null `text` is no seed.
inline bool ParseSeed(const char* text, std::uint32_t& seed) {
    if (text == nullptr) return false;
    std::uint64_t value = 0;
    int digits = 0;
    for (; text[digits] != '\0'; ++digits) {
        const char c = text[digits];
        if (c < '0' || c > '9' || digits == 10) return false;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (digits == 0 || value > 0xFFFFFFFFull) return false;
    seed = static_cast<std::uint32_t>(value);
    return true;
}

// Whether the process's environment holds a valid VARNSGEN_SEED; its value goes to `seed`.
// Windows reads the process's environment block and leaves the last-error value as it was;
// elsewhere getenv, which a concurrent setenv must not race (the platform's ReadVariable).
inline bool SeedFromEnvironment(std::uint32_t& seed) {
    char buffer[12];  // Windows: ten digits, a NUL, and one byte to see a longer value
    return ParseSeed(ReadVariable(kVariable, buffer), seed);
}

}  // namespace seed_override

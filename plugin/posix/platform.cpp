// The POSIX roll state and load-time seeding.
#include "plugin/entry.h"
#include "plugin/random.h"

namespace random_detail {

constinit thread_local State t_state = {1, false};

std::uint32_t SeedFromClock() {
    t_state.value = ClockSeed();
    t_state.seeded = true;
    return t_state.value;
}

}  // namespace random_detail

int VARNSGEN_STDCALL DllEntryPoint(void* /*module*/, unsigned long /*reason*/, void* /*reserved*/) {
    SeedRandom(ClockSeed());
    return 1;
}

// Linux has no loader call: seed the loading thread when the library is loaded.
__attribute__((constructor)) static void SeedLoadingThread() {
    DllEntryPoint(nullptr, kProcessAttach, nullptr);
}

// The single-threaded module's roll state, its start-up seeding and its reseed entry.
#include "plugin/entry.h"
#include "plugin/random.h"
#include "plugin/wasm/reseed.h"

namespace random_detail {

constinit std::uint32_t g_state = 1;

}  // namespace random_detail

int VARNSGEN_STDCALL DllEntryPoint(void* /*module*/, unsigned long /*reason*/, void* /*reserved*/) {
    SeedRandom(ClockSeed());
    return 1;
}

void ReseedPlugin() {
    DllEntryPoint(nullptr, kProcessAttach, nullptr);
}

// The module has no loader: seed when it starts, as a load would.
__attribute__((constructor)) static void SeedAtStart() {
    DllEntryPoint(nullptr, kProcessAttach, nullptr);
}

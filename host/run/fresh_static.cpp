// Rolling fresh in the single-threaded module: the plug-in and Common reseeded in place.
#include "common/reseed.h"
#include "host/run/fresh.h"
#include "plugin/wasm/reseed.h"

namespace host {

std::thread StartFresh(std::function<void()> work) {
    RestartDraws();
    work();
    return {};
}

void RestartDraws() {
    ReseedPlugin();
    CommonReseed();
}

bool FreshOnCallingThread() {
    return true;
}

}  // namespace host

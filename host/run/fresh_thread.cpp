// Rolling on a fresh thread: a new one, which the plug-in and Common seed at its first draw.
#include <utility>

#include "host/run/fresh.h"

namespace host {

std::thread StartFresh(std::function<void()> work) {
    return std::thread(std::move(work));
}

void RestartDraws() {}

bool FreshOnCallingThread() {
    return false;
}

}  // namespace host

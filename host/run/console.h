// What the run asks of the process and its terminal: the seed variable that the plug-in and
// Common read, and whether a progress line can be shown. Call from the main thread.
#pragma once

#include <cstdint>

namespace host {

// Sets VARNSGEN_SEED, which the plug-in and Common read when they seed a thread.
void SetSeedVariable(std::uint32_t seed);

// True when standard error is a terminal.
bool ErrorIsTerminal();

// True when standard output and standard error are one terminal: a progress line there would
// end up between the sheets.
bool OutputSharesTheTerminal();

}  // namespace host

// A served request rolled as main rolls its command line (host/main.cpp: keep the two alike):
// the page's chrome made from its checked request, the run warm. For serve's workers and the
// WebAssembly page, which each hold one WarmPlugin.
#pragma once

#include <memory>
#include <string>

#include "host/run/run.h"
#include "host/serve/roll_request.h"

namespace host::serve {

// Rolls `request` with the plug-in and rules of `warm` on the calling thread (as RunWarm: a
// fresh one, the seed set by SetRunSeed where a thread is seeded as it starts): how it ended,
// standard output in `output`; its messages go through Message.
RunResult RollServed(const RollRequest& request, WarmPlugin& warm, std::string& output);

// What RollServed makes and checks before the run, for one that rolls it in slices (SlicedRun):
// the page's chrome in `chrome` (none for a download); false, said, where the request's plug-in
// or rules file is not that of `warm`. Throws std::bad_alloc.
bool PrepareServed(const RollRequest& request, const WarmPlugin& warm,
                   std::unique_ptr<HtmlChrome>& chrome);

}  // namespace host::serve

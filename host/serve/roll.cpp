/*
 * Rolls a served request on a WarmPlugin in two steps, making the page's chrome and matching the
 * paths first, so that a caller rolling in slices can share the first step.
 */
#include "host/serve/roll.h"

#include <memory>
#include <new>

#include "host/catalog/statuses.h"
#include "host/output/output.h"
#include "host/serve/pages.h"

namespace host::serve {

bool PrepareServed(const RollRequest& request, const WarmPlugin& warm,
                   std::unique_ptr<HtmlChrome>& chrome) {
    if (request.page) chrome = MakePageChrome(*request.page);
    // Both paths are compared as plain text.
    if (request.plan.plugin == warm.plugin_path && request.plan.rules == warm.rules_path)
        return true;
    Message("this roll takes the plug-in and rules file it was started with only");
    return false;
}

RunResult RollServed(const RollRequest& request, WarmPlugin& warm, std::string& output) {
    try {
        std::unique_ptr<HtmlChrome> chrome;
        if (!PrepareServed(request, warm, chrome)) return RunResult::failed;
        return RunWarm(request.plan, warm, chrome.get(), output);
    } catch (const std::bad_alloc&) {
        // Drops any output already written, so that out_of_memory comes with an empty answer.
        output.clear();
        Message("out of memory");
        return RunResult::out_of_memory;
    }
}

}  // namespace host::serve

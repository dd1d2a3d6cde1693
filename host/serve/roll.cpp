#include "host/serve/roll.h"

#include <memory>
#include <new>

#include "host/catalog/statuses.h"
#include "host/output/output.h"
#include "host/serve/pages.h"

namespace host::serve {

RunResult RollServed(const RollRequest& request, WarmPlugin& warm, std::string& output) {
    try {
        std::unique_ptr<HtmlChrome> chrome;
        if (request.page) chrome = MakePageChrome(*request.page);
        const RunPlan& plan = request.plan;
        if (plan.plugin != warm.plugin_path || plan.rules != warm.rules_path) {
            Message("this roll takes the plug-in and rules file it was started with only");
            return RunResult::failed;
        }
        return RunWarm(plan, warm, chrome.get(), output);
    } catch (const std::bad_alloc&) {
        output.clear();
        Message("out of memory");
        return RunResult::out_of_memory;
    }
}

}  // namespace host::serve

#include "host/run/dealt.h"

#include "host/system/system.h"

namespace host {

DealtLog::DealtLog(const Plugin& plugin, bool wanted) {
    if (!wanted || plugin.handle == nullptr) return;
    log_draws_ =
        reinterpret_cast<CommonLogDraws>(CommonSymbol(plugin.handle, COMMON_LOG_DRAWS_NAME));
    if (log_draws_ == nullptr) return;
    draws_.resize(kDealtCapacity);
    log_ = {draws_.data(), kDealtCapacity, 0};
    log_draws_(&log_);
}

DealtLog::~DealtLog() {
    if (log_draws_ != nullptr) log_draws_(nullptr);
}

}  // namespace host

/*
 * Finds Common's draw-logging export and hands it this object's row buffer; where the export is
 * absent, Listen and Stop do nothing.
 */
#include "host/run/dealt.h"

#include "host/system/system.h"

namespace host {

DealtLog::DealtLog(const Plugin& plugin, bool wanted) {
    if (!wanted || plugin.handle == nullptr) return;
    log_draws_ =
        reinterpret_cast<CommonLogDraws>(CommonSymbol(plugin.handle, COMMON_LOG_DRAWS_NAME));
    if (log_draws_ == nullptr) return;
    draws_.resize(kDealtCapacity);
    // Holds a raw pointer into draws_, so the vector must not be resized after this.
    log_ = {draws_.data(), kDealtCapacity, 0};
}

void DealtLog::Listen() {
    if (log_draws_ == nullptr) return;
    log_draws_(&log_);
    listening_ = true;
}

void DealtLog::Stop() {
    // The destructor calls Stop again, possibly after the plug-in is unloaded, so a stopped log
    // must not call into Common.
    if (!listening_) return;
    log_draws_(nullptr);
    listening_ = false;
}

}  // namespace host

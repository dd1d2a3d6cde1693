// The rows the rules library deals while a thread rolls, for --stats: the stand-in Common logs
// them through its own export (common/dealt.h), which is found by name; another Common (the real
// host's) logs nothing, and the summary says that its tables are not counted.
//
// A DealtLog is made, used and ended on the thread whose draws it logs: it turns the logging on
// for that thread when it is made and off when it goes. One thread, one log at a time.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "common/dealt.h"
#include "host/run/plugin.h"

namespace host {

// Rows a log holds: well above the most one generator call deals (a master psionicist's two
// batches of six powers, each drawn again up to vocabulary::kMaxDraws times, 12,000 rows).
constexpr std::uint32_t kDealtCapacity = 1u << 14;

class DealtLog {
public:
    // Logs the calling thread's draws where `wanted` and `plugin`'s Common has the export.
    DealtLog(const Plugin& plugin, bool wanted);
    ~DealtLog();
    DealtLog(const DealtLog&) = delete;
    DealtLog& operator=(const DealtLog&) = delete;

    // Whether the thread's draws are logged.
    bool logs() const { return log_draws_ != nullptr; }
    // Forgets the rows logged: before each roll.
    void Clear() { log_.count = 0; }
    // The rows dealt since Clear, in the order dealt; none where nothing is logged or a call
    // dealt more than kDealtCapacity.
    std::optional<std::span<const CommonDraw>> Dealt() const {
        if (log_draws_ == nullptr || log_.count > log_.capacity) return std::nullopt;
        return std::span<const CommonDraw>(draws_.data(), log_.count);
    }

private:
    CommonLogDraws log_draws_ = nullptr;
    std::vector<CommonDraw> draws_;
    CommonDrawLog log_{};
};

}  // namespace host

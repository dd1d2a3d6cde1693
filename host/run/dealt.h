// The rows the rules library deals while a thread rolls, for --stats: the stand-in Common logs
// them through its own export (common/dealt.h), which is found by name; another Common (the real
// host's) logs nothing, and the summary says that its tables are not counted.
//
// A DealtLog is listened to and stopped on the thread whose draws it logs, and stopped before
// the plug-in goes (it calls into Common); it stops itself when it goes. A thread logs into one
// log at a time: the last it listened to.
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
    // A log for the draws of `plugin`'s Common where `wanted` and that Common has the export.
    DealtLog(const Plugin& plugin, bool wanted);
    ~DealtLog() { Stop(); }
    DealtLog(const DealtLog&) = delete;
    DealtLog& operator=(const DealtLog&) = delete;

    // Whether the thread's draws are logged once it listens.
    bool logs() const { return log_draws_ != nullptr; }
    // The calling thread logs what its rules library deals here from now on.
    void Listen();
    // The thread that listened logs no more: call on it.
    void Stop();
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
    bool listening_ = false;
};

}  // namespace host

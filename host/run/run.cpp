#include "host/run/run.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "host/catalog/classes.h"
#include "host/catalog/statuses.h"
#include "host/formats/format.h"
#include "host/formats/formats.h"
#include "host/output/output.h"
#include "host/rules/apply.h"
#include "host/run/character.h"
#include "host/run/dealt.h"
#include "host/run/fresh.h"
#include "host/run/plugin.h"
#include "host/run/table.h"
#include "host/system/system.h"
#include "host/view/nearest.h"
#include "host/view/text.h"  // UserText
#include "host/view/view.h"

namespace host {
namespace {

constexpr long long kProgressFrom = 2000;  // runs at least this long show progress
constexpr long long kWholeRun = std::numeric_limits<long long>::max();  // rolls: all of them
constexpr int kClassRolls = 10000;  // rolls for one character of a chosen class
constexpr int kUniqueRolls = 1000;  // rolls for one character of a name or class not had

// --unique: the names or classes of the characters written so far (picks, then the run's).
struct Written {
    std::string_view what;  // "name", "class", or "" without --unique
    std::set<std::string, std::less<>> keys;

    std::string_view KeyOf(const CharacterView& view) const {
        return what == "class" ? view.OwnTitle(TextForm::readable) : view.Name(TextForm::utf8);
    }
    bool IsNew(const CharacterView& view) const {
        return what.empty() || keys.find(KeyOf(view)) == keys.end();
    }
    void Add(const CharacterView& view) {
        if (!what.empty()) keys.emplace(KeyOf(view));
    }
};

// Progress on stderr, where stderr is a terminal that does not also show the output.
struct Progress {
    long long total = 0;
    bool shown = false;
    long long next = 0;

    void Update(long long done) {
        if (!shown || (done < next && done != total)) return;
        std::fprintf(stderr, "\rrolling %lld/%lld", done, total);
        std::fflush(stderr);
        next = done + (total / 100 > 0 ? total / 100 : 1);
    }
    void Finish() {
        if (shown) std::fprintf(stderr, "\r%*s\r", 40, "");
    }
};

// Puts `seed` in the environment, where the plug-in and Common read it: when the plug-in loads,
// and for each new thread.
void SetSeedVariable(std::uint32_t seed) {
    SetEnvironment(std::string(kSeedVariable).c_str(), std::to_string(seed));
}

// Opens the plan's output, unless it is kept in memory (open already): false, said, for a
// target that cannot take it.
bool OpenPlanOutput(const RunPlan& plan, Output& out) {
    if (out.memory != nullptr || OpenOutput(plan.output, out)) return true;
    Message(out.error);
    return false;
}

// A failure that ends the rolling, with its message.
struct Stop {
    RunResult result;
    std::string message;
};

// Rolls the seed's stream and shows each character that the plan keeps in `view`.
class Roller {
public:
    // `progress` counts the rolls towards --index, where the plan has one.
    // `dealt` logs what the rules library deals on this thread, or nothing.
    Roller(const RunPlan& plan, const Plugin& plugin, std::uint32_t seed, Progress& progress,
           Written& written, DealtLog& dealt)
        : plan_(plan),
          plugin_(plugin),
          seed_(seed),
          progress_(progress),
          written_(written),
          dealt_(dealt) {}

    long long rolls() const { return rolls_; }

    // The next character the plan keeps, shown in `view`: true once it is there, false when
    // `budget` rolls ran out first (each roll takes one; the next call goes on from there).
    // Throws Stop where the plan has no such character.
    bool Next(CharacterView& view, long long& budget) {
        if (plan_.index > 0) {
            while (rolls_ < plan_.index) {
                if (budget-- <= 0) return false;
                RollOne(view);
            }
            if (!Kept(view)) {
                throw Stop{
                    RunResult::failed,
                    fmt::format("character #{} of seed {} is a {}, not a {}", plan_.index, seed_,
                                view.OwnTitle(TextForm::readable), plan_.class_title)};
            }
            return true;
        }
        for (; tries_ < kClassRolls; ++tries_) {
            if (budget-- <= 0) return false;
            RollOne(view);
            if (!Kept(view)) continue;
            if (written_.IsNew(view)) {
                written_.Add(view);
                tries_ = fresh_ = 0;
                return true;
            }
            if (++fresh_ == kUniqueRolls) {
                throw Stop{RunResult::failed,
                           fmt::format("--unique {}: no new {} in {} rolls (#{} to #{} of seed "
                                       "{}): the {} ran out after {} characters",
                                       written_.what, written_.what, kUniqueRolls,
                                       rolls_ - kUniqueRolls + 1, rolls_, seed_,
                                       written_.what == "class" ? "classes" : "names",
                                       written_.keys.size())};
            }
        }
        throw Stop{RunResult::failed,
                   fmt::format("no {} in {} rolls (#{} to #{} of seed {})", plan_.class_title,
                               kClassRolls, rolls_ - kClassRolls + 1, rolls_, seed_)};
    }

private:
    void RollOne(CharacterView& view) {
        ++rolls_;
        dealt_.Clear();
        RollCharacter(plugin_, plan_.kind, plan_.bonus_a, plan_.bonus_b, character_);
        view.Show(character_.record, plan_.kind, CharacterId{seed_, rolls_});
        view.ShowDealt(dealt_.Dealt());
        if (plan_.index > 0) progress_.Update(rolls_);
    }

    bool Kept(const CharacterView& view) const {
        return plan_.class_title.empty() || view.OwnTitle(TextForm::readable) == plan_.class_title;
    }

    const RunPlan& plan_;
    const Plugin& plugin_;
    std::uint32_t seed_;
    Progress& progress_;
    Written& written_;
    DealtLog& dealt_;
    long long rolls_ = 0;
    int tries_ = 0;  // rolls for the character under way
    int fresh_ = 0;  // of them, rolls since the last of a new name or class
    Character character_;
};

// The message for an exception from the plug-in or its rules library while rolling the `kind`'s
// #roll. Called from within the handler: it rethrows the exception being handled.
Stop Failure(Kind kind, long long roll) {
    const std::string what = fmt::format("{} #{}", KindName(kind), roll);
    try {
        throw;
    } catch (const Stop& stop) {
        return stop;
    } catch (const std::bad_alloc&) {
        return {RunResult::out_of_memory, "out of memory while rolling " + what};
    } catch (const std::exception& e) {
        return {RunResult::failed,
                fmt::format("the plug-in or its rules library failed while rolling {}: {}", what,
                            e.what())};
    } catch (...) {
        return {RunResult::failed, "the plug-in or its rules library failed while rolling " + what};
    }
}

// Rolls #first to #last of `pick`'s stream into `character`: from the stream's start, fresh
// (host/run/fresh.h) once VARNSGEN_SEED holds the pick's seed, where `first` is 1, so the pick
// rolls that seed's stream as a run of that seed does; else going on from the calling thread's
// draws (where FreshOnCallingThread()). `dealt` logs what the rules library deals for each
// roll, on the thread that rolls.
void RollPickRolls(const Plugin& plugin, const Pick& pick, long long first, long long last,
                   Character& character, DealtLog& dealt) {
    std::exception_ptr failure;
    const auto rolls = [&] {
        try {
            dealt.Listen();
            for (long long roll = first; roll <= last; ++roll) {
                dealt.Clear();
                RollCharacter(plugin, pick.kind, pick.bonus_a, pick.bonus_b, character);
            }
        } catch (...) {
            failure = std::current_exception();
        }
        dealt.Stop();
    };
    if (first == 1) {
        SetSeedVariable(pick.seed);
        std::thread roller = StartFresh(rolls);
        if (roller.joinable()) roller.join();
    } else {
        rolls();
    }
    if (failure) std::rethrow_exception(failure);
}

// True for the run's character `id` that a pick has written already.
bool Picked(const RunPlan& plan, const CharacterId& id) {
    const Pick mine{plan.kind, id.seed, id.index, plan.bonus_a, plan.bonus_b};
    return std::find(plan.picks.begin(), plan.picks.end(), mine) != plan.picks.end();
}

// Writes the block out once it is full. False once the output has failed.
bool Pass(Output& out) {
    return Write(out, {});
}

// The rolling of one run into `format`: the picks first (Start), then the stream's characters,
// a slice of rolls at a time (Step), until the plan has them all or a failure ends it.
class Rolling {
public:
    Rolling(const RunPlan& plan, const Plugin& plugin, std::uint32_t seed, Format& format,
            const RunInfo& info, Output& out)
        : plan_(plan),
          plugin_(plugin),
          seed_(seed),
          format_(format),
          out_(out),
          wanted_(plan.index > 0 ? 1 : plan.count),
          picks_total_(PickRolls(plan)),
          pick_dealt_(plugin, info.count_dealt),
          once_{plan.unique, {}},
          dealt_(plugin, info.count_dealt),
          roller_(plan, plugin, seed, progress_, once_, dealt_),
          view_(*info.labels) {
        progress_.total = plan.index > 0 ? plan.index : plan.count;
        // A kept output has nobody watching the terminal for it.
        progress_.shown = !plan.quiet && out.memory == nullptr &&
                          progress_.total >= kProgressFrom && IsTerminal(2) &&
                          (!IsStandardOutput(out) || !SameTerminal());
    }

    // Rolls at most `rolls` more, the picks' first and then the stream's: true while the plan
    // wants more, false once it has them all or a failure (said) ended the rolling. A pick is
    // rolled whole unless its rolls go on from the calling thread's draws.
    bool Step(long long rolls) {
        long long budget = rolls;
        if (!StepPicks(budget)) return !Ended();
        // Each slice logs again: whatever ran on the thread before (a pick, another run between
        // slices) may have ended its logging.
        dealt_.Listen();
        while (written_ < wanted_ && !out_.failed) {
            const std::size_t mark = out_.block.size();
            try {
                do {
                    if (!roller_.Next(view_, budget)) return true;
                } while (Picked(plan_, view_.id()));
                format_.Character(view_, out_.block);
            } catch (...) {
                out_.block.resize(mark);  // a character is written whole or not at all
                const Stop stop = Failure(plan_.kind, roller_.rolls());
                Message(stop.message);
                result_ = stop.result;
                return false;
            }
            Pass(out_);
            ++written_;
            if (plan_.index == 0) progress_.Update(written_);
        }
        return false;
    }

    // Before the plug-in (and its Common) may go.
    void Finish() {
        progress_.Finish();
        dealt_.Stop();
    }

    RunResult result() const { return result_; }
    long long written() const { return written_; }
    // The picks' rolls while they are rolled, then the stream's progress.
    long long done() const {
        if (next_pick_ < plan_.picks.size()) return picks_done_ + pick_rolls_;
        return plan_.index > 0 ? roller_.rolls() : written_;
    }
    long long total() const {
        return next_pick_ < plan_.picks.size() ? picks_total_ : progress_.total;
    }

private:
    // Writes the picks not written yet, within `budget` rolls: true once they all are, false
    // where the budget ran out or a pick failed (said; Ended()). VARNSGEN_SEED holds the run's
    // seed again afterwards, and the next draws are fresh, for the run's own characters.
    bool StepPicks(long long& budget) {
        if (next_pick_ == plan_.picks.size()) return true;
        for (; next_pick_ < plan_.picks.size() && !out_.failed; ++next_pick_) {
            const Pick& pick = plan_.picks[next_pick_];
            const std::size_t mark = out_.block.size();
            try {
                const long long left = pick.index - pick_rolls_;
                const long long last = !FreshOnCallingThread() || budget >= left
                                           ? pick.index
                                           : pick_rolls_ + std::max(budget, 0LL);
                if (last > pick_rolls_)
                    RollPickRolls(plugin_, pick, pick_rolls_ + 1, last, pick_, pick_dealt_);
                budget -= last - pick_rolls_;
                pick_rolls_ = last;
                if (pick_rolls_ < pick.index) return false;
                view_.Show(pick_.record, pick.kind, CharacterId{pick.seed, pick.index});
                view_.ShowDealt(pick_dealt_.Dealt());
                once_.Add(view_);
                format_.Character(view_, out_.block);
            } catch (...) {
                out_.block.resize(mark);
                Stop stop = Failure(pick.kind, pick.index);
                stop.message += fmt::format(" (seed {})", pick.seed);
                Message(stop.message);
                result_ = stop.result;
                next_pick_ = plan_.picks.size();
                failed_ = true;
                return false;
            }
            Write(out_, {});
            picks_done_ += pick.index;
            pick_rolls_ = 0;
        }
        next_pick_ = plan_.picks.size();
        SetSeedVariable(seed_);
        RestartDraws();
        return true;
    }

    bool Ended() const { return failed_; }

    static long long PickRolls(const RunPlan& plan) {
        long long rolls = 0;
        for (const Pick& pick : plan.picks)
            rolls += pick.index;
        return rolls;
    }

    const RunPlan& plan_;
    const Plugin& plugin_;
    std::uint32_t seed_;
    Format& format_;
    Output& out_;
    long long wanted_;
    long long written_ = 0;  // of the stream's characters
    RunResult result_ = RunResult::done;
    bool failed_ = false;          // a pick failed: the rolling ended
    std::size_t next_pick_ = 0;    // the pick being rolled
    long long pick_rolls_ = 0;     // its rolls so far
    long long picks_done_ = 0;     // the rolls of the picks written
    const long long picks_total_;  // the rolls of all the picks
    Character pick_;               // the pick being rolled
    DealtLog pick_dealt_;          // what the rules library deals while it rolls
    Progress progress_;
    Written once_;
    DealtLog dealt_;  // what the rules library deals while the stream rolls
    Roller roller_;
    CharacterView view_;
};

std::unique_ptr<Format> MakeFormat(const RunPlan& plan) {
    const FormatEntry* entry = FindFormat(plan.format);
    return plan.stats ? entry->summary_form() : entry->cards();
}

// Ends the output: a file is kept only when the whole run went well; what the reader sees as the
// run goes (standard output, a device, a FIFO) keeps every character completed before a failure.
RunResult Finish(const RunPlan& plan, Output& out, RunResult result) {
    if (!WritesAsItGoes(out) && result != RunResult::done) {
        Discard(out);
        Message(UserText(plan.output) + " is not written");
        return result;
    }
    if (!Commit(out)) {
        Message(out.error);
        return RunResult::failed;
    }
    return result;
}

// Reads and checks the rules file at `path`; its notices and errors go to `notice_lines` and
// `lines`, as the messages that say them.
bool ReadRulesLines(const std::string& path, rules::RunRules& run_rules,
                    std::vector<std::string>& notice_lines, std::vector<std::string>& lines) {
    std::vector<std::string> errors, notices;
    const bool ok = rules::ReadRules(path, run_rules, errors, notices);
    for (const std::string& notice : notices)
        notice_lines.push_back("notice: " + UserText(notice));
    for (const std::string& error : errors)
        lines.push_back(UserText(error));
    if (!ok) lines.push_back(UserText(path) + " changes nothing: nothing is rolled");
    return ok;
}

// The stand-in Common's own export in the Common that the plug-in loaded, or null (another
// Common, such as the real host's).
CommonTakeTables TakeTables(const Plugin& plugin) {
    return reinterpret_cast<CommonTakeTables>(CommonSymbol(plugin.handle, COMMON_TAKE_TABLES_NAME));
}

// The labels of the Common that the plug-in loaded: from its labels export, or the neutral ones
// for a Common without it (such as the real host's).
Labels CommonLabelsOf(const Plugin& plugin, const RunPlan& plan) {
    const auto labels =
        reinterpret_cast<CommonLabelsFunction>(CommonSymbol(plugin.handle, COMMON_LABELS_NAME));
    Labels made =
        labels != nullptr && labels() != nullptr ? LabelsFrom(*labels()) : NeutralLabels();
    made.all_fields = plan.all_fields;
    made.glossary = plan.glossary;
    return made;
}

// The rules file's lines of a run, notices left out where it is quiet.
void SayRulesLines(const RunPlan& plan, const std::vector<std::string>& notices,
                   const std::vector<std::string>& lines) {
    if (!plan.quiet) {
        for (const std::string& notice : notices)
            Message(notice);
    }
    for (const std::string& line : lines)
        Message(line);
}

// False, said, when -o names the rules file itself (by any of its names): the output would
// replace the rules it is rolled with.
bool OutputSparesRules(const RunPlan& plan) {
    if (plan.rules.empty() || plan.output.empty() || plan.output == "-" ||
        !SameFile(plan.rules, plan.output)) {
        return true;
    }
    Message(
        fmt::format("-o {} is the rules file {}: the output would replace it; write it to "
                    "another file",
                    UserText(plan.output), UserText(plan.rules)));
    return false;
}

// Reads and checks the plan's rules file, if it has one; its errors and notices go to stderr.
bool ReadPlanRules(const RunPlan& plan, rules::RunRules& run_rules) {
    if (plan.rules.empty()) return true;
    std::vector<std::string> notices, lines;
    const bool ok = ReadRulesLines(plan.rules, run_rules, notices, lines);
    SayRulesLines(plan, notices, lines);
    return ok;
}

// Hands the rules file's tables to the Common that the plug-in loaded: the message that says why
// it did not take them, or "".
std::string GiveRulesTables(const std::string& path, const rules::RunRules& run_rules,
                            const Plugin& plugin) {
    rules::TableTakers takers;
    takers.take = TakeTables(plugin);
    takers.take_weighted = reinterpret_cast<CommonTakeTablesWeighted>(
        CommonSymbol(plugin.handle, COMMON_TAKE_TABLES_WEIGHTED_NAME));
    const std::string error = rules::GiveTables(run_rules.rules, takers);
    return error.empty() ? error : UserText(path) + ": " + error;
}

bool GivePlanTables(const RunPlan& plan, const rules::RunRules& run_rules, const Plugin& plugin) {
    if (plan.rules.empty()) return true;
    const std::string error = GiveRulesTables(plan.rules, run_rules, plugin);
    if (error.empty()) return true;
    Message(error);
    return false;
}

// `table NAME`: the table's results instead of characters, in the plan's format.
RunResult TableRun(const RunPlan& plan, std::uint32_t seed, const Plugin& plugin,
                   const Labels& labels, Output& out) {
    if (!IsTableName(plan.table, labels)) {
        const std::vector<std::string_view> names = TableNamesFor(labels);
        const std::optional<std::string_view> nearest = NearestWord(plan.table, names);
        Message(fmt::format("table: no table '{}'{}", UserText(plan.table),
                            nearest ? fmt::format(": did you mean {}?", *nearest)
                                    : std::string("; the tables are ") +
                                          fmt::format("{}", fmt::join(names, ", "))));
        Discard(out);
        return RunResult::usage;
    }
    const long long first = plan.index > 0 ? plan.index : 1;
    const long long last = plan.index > 0 ? plan.index : plan.count;
    std::vector<TableResult> results;
    std::string error;
    if (!RollTable(plan.table, labels, plugin, seed, first, last, results, error)) {
        Message(error);
        Discard(out);
        return RunResult::failed;
    }
    AppendTableResults(out.block, plan.format, true, results);
    Pass(out);
    return Finish(plan, out, out.failed ? RunResult::failed : RunResult::done);
}

// One run with its plug-in loaded and its rules read: the output's start (Start), the rolling
// (Step, a slice at a time) and the output's end (End). `unload`: the plug-in goes once the
// rolling is done, before the output's end is written.
class RunState {
public:
    RunState(const RunPlan& plan, std::uint32_t seed, Plugin& plugin, rules::RunRules& run_rules,
             const HtmlChrome* chrome, Output& out, bool unload)
        : plan_(plan),
          seed_(seed),
          plugin_(plugin),
          out_(out),
          unload_(unload),
          common_(CommonLabelsOf(plugin, plan)) {
        info_.kind = plan.kind;
        info_.seed = seed;
        info_.count = plan.index > 0 ? 1 : plan.count;
        info_.class_title = plan.class_title;
        info_.kept = static_cast<long long>(plan.picks.size());
        info_.html_chrome = chrome;
        info_.card = plan.card;
        info_.paper = plan.paper;
        info_.labels = &common_;
        if (!plan.rules.empty()) {
            rules::MakeLabels(run_rules, common_);
            info_.rules = run_rules.shown;
            info_.labels = &run_rules.labels;
        }
        if (!plan.details) {
            without_details_ = *info_.labels;
            without_details_.details = nullptr;
            info_.labels = &without_details_;
        }
        // A summary counts the rows of Common's tables where that Common logs what it deals.
        info_.count_dealt = plan.stats && plan.details;
        if (info_.count_dealt && CommonSymbol(plugin.handle, COMMON_LOG_DRAWS_NAME) != nullptr) {
            dealt_ = rules::DealtTables(run_rules.rules);
            info_.dealt_tables = dealt_;
        }
    }

    // The output's start (a table run is rolled whole here): true while there is more to
    // roll, false once End may follow at once.
    bool Start() {
        if (!plan_.table.empty()) {
            result_ = TableRun(plan_, seed_, plugin_, *info_.labels, out_);
            return false;
        }
        format_ = MakeFormat(plan_);
        format_->Begin(info_, out_.block);
        Pass(out_);
        rolling_.emplace(plan_, plugin_, seed_, *format_, info_, out_);
        return true;
    }

    bool Step(long long rolls) {
        if (!rolling_ || ended_) return false;
        if (rolling_->Step(rolls)) return true;
        result_ = rolling_->result();
        ended_ = true;
        return false;
    }

    // Ends the output; before the rolling ended (stopped), as a run of the characters written
    // so far. How the run ended.
    RunResult End() {
        if (!format_) return result_;  // a table run, ended by Start
        if (rolling_) {
            rolling_->Finish();
            if (!ended_ && result_ == RunResult::done) info_.count = rolling_->written();
        }
        if (unload_) UnloadPlugin(plugin_);
        try {
            format_->End(info_, result_ == RunResult::done, out_.block);
        } catch (const std::bad_alloc&) {
            Message("out of memory while writing the output");
            return RunResult::out_of_memory;
        }
        return Finish(plan_, out_, result_);
    }

    long long done() const { return rolling_ ? rolling_->done() : 0; }
    long long total() const { return rolling_ ? rolling_->total() : 0; }

private:
    const RunPlan& plan_;
    std::uint32_t seed_;
    Plugin& plugin_;
    Output& out_;
    bool unload_;
    const Labels common_;
    Labels without_details_;
    std::vector<DealtTable> dealt_;  // the rows of Common's tables, where the run counts them
    RunInfo info_;
    std::unique_ptr<Format> format_;
    std::optional<Rolling> rolling_;
    RunResult result_ = RunResult::done;
    bool ended_ = false;  // the rolling ended by itself
};

// The whole run at once.
RunResult RunWith(const RunPlan& plan, std::uint32_t seed, Plugin& plugin,
                  rules::RunRules& run_rules, const HtmlChrome* chrome, Output& out) {
    RunState run(plan, seed, plugin, run_rules, chrome, out, true);
    if (run.Start()) run.Step(kWholeRun);
    return run.End();
}

// The class titles, one a line, each with the file's own title before it where it gives one:
// "Cinder Sorcerer (Monstrous Master Sorcerer)".
std::string ClassList(const rules::Rules& rules) {
    const std::vector<ClassRename> renames = rules::ClassRenames(rules);
    std::string lines;
    for (const std::string_view title : MonsterClassTitles()) {
        const auto own = std::find_if(renames.begin(), renames.end(),
                                      [&](const ClassRename& r) { return r.title == title; });
        if (own != renames.end()) {
            lines += MakeText(own->own, TextForm::readable) + " (" + std::string(title) + ")\n";
        } else {
            lines += std::string(title) + "\n";
        }
    }
    return lines;
}

// --class as given, found among the file's own titles: false, said, where it names none.
bool FindPlanClass(const rules::Rules& rules, RunPlan& plan) {
    if (plan.class_name.empty()) return true;
    const std::vector<ClassRename> renames = rules::ClassRenames(rules);
    const ClassMatch match = FindMonsterClass(plan.class_name, renames);
    if (match.result == ClassMatch::found) {
        plan.class_title = match.titles.front();
        return true;
    }
    const std::string given = MakeText(plan.class_name, TextForm::readable);
    if (match.result == ClassMatch::ambiguous) {
        Message("--class '" + given +
                "' names more than one of the classes; give more of the title");
    } else {
        Message("--class '" + given + "' names none of the classes, nor a title of its own in " +
                MakeText(plan.rules, TextForm::readable) + " (varns-roll --list-classes --rules " +
                "FILE lists them)");
    }
    return false;
}

// The run's seed: the plan's, or one from the system's random source (false, said, without one).
bool ChooseSeed(const RunPlan& plan, std::uint32_t& seed) {
    try {
        seed = plan.seed.has_value() ? *plan.seed : std::random_device{}();
        return true;
    } catch (const std::exception& e) {  // no random source for the seed
        Message(e.what());
        return false;
    }
}

}  // namespace

WarmPlugin::~WarmPlugin() {
    if (plugin.handle != nullptr) UnloadPlugin(plugin);
}

void PrepareWarm(WarmPlugin& warm) {
    if (!warm.rules_path.empty())
        warm.rules_ok =
            ReadRulesLines(warm.rules_path, warm.rules, warm.rules_notices, warm.rules_messages);
    if (!warm.rules_ok) return;  // Run loads no plug-in for a file that does not check
    if (!LoadPlugin(warm.plugin_path.empty() ? DefaultPluginPath() : warm.plugin_path, warm.plugin,
                    warm.load_error)) {
        return;
    }
    if (!warm.rules_path.empty())
        warm.tables_error = GiveRulesTables(warm.rules_path, warm.rules, warm.plugin);
}

namespace {

// The part of RunWarm before the rolling: false with `result` when the run ends there.
bool PrepareWarmRun(RunPlan& plan, WarmPlugin& warm, std::uint32_t seed, Output& out,
                    RunResult& result) {
    SayRulesLines(plan, warm.rules_notices, warm.rules_messages);
    result = RunResult::bad_rules;
    if (!warm.rules_ok) return false;
    result = RunResult::usage;
    if (!FindPlanClass(warm.rules.rules, plan)) return false;
    result = RunResult::failed;
    if (!OpenPlanOutput(plan, out)) return false;
    // The rolling thread draws first from the plug-in and Common after this: both seed it from
    // here (where a thread is seeded as it starts, SetRunSeed put the same seed here before).
    SetSeedVariable(seed);
    if (warm.plugin.handle == nullptr) {
        Message(warm.load_error);
        Discard(out);
        return false;
    }
    if (!warm.tables_error.empty()) {
        Message(warm.tables_error);
        Discard(out);
        result = RunResult::bad_rules;
        return false;
    }
    return true;
}

}  // namespace

bool SetRunSeed(RunPlan& plan) {
    std::uint32_t seed = 0;
    if (!ChooseSeed(plan, seed)) return false;
    plan.seed = seed;
    SetSeedVariable(seed);
    return true;
}

// A sliced run's own copy of its plan, its output and the run itself.
struct SlicedRun::State {
    RunPlan plan;
    Output out;
    std::optional<RunState> run;
    RunResult result = RunResult::failed;  // without `run`: how it ended before it
};

SlicedRun::SlicedRun() = default;
SlicedRun::~SlicedRun() = default;

bool SlicedRun::Begin(const RunPlan& plan, WarmPlugin& warm, const HtmlChrome* chrome,
                      std::string& output) {
    state_ = std::make_unique<State>();
    State& state = *state_;
    state.plan = plan;
    try {
        std::uint32_t seed = 0;
        if (!ChooseSeed(state.plan, seed)) return false;
        if (state.plan.output.empty() || state.plan.output == "-")
            OpenMemoryOutput(state.out, &output);
        if (!PrepareWarmRun(state.plan, warm, seed, state.out, state.result)) return false;
        RestartDraws();  // the calling thread's next draws: a fresh thread's
        state.run.emplace(state.plan, seed, warm.plugin, warm.rules, chrome, state.out, false);
        return state.run->Start();
    } catch (const std::bad_alloc&) {
        return OutOfMemory();
    }
}

bool SlicedRun::Step(long long rolls) {
    if (!state_ || !state_->run) return false;
    try {
        return state_->run->Step(rolls);
    } catch (const std::bad_alloc&) {
        return OutOfMemory();
    }
}

RunResult SlicedRun::End() {
    if (!state_) return RunResult::failed;
    if (state_->run) {
        try {
            state_->result = state_->run->End();
        } catch (const std::bad_alloc&) {
            OutOfMemory();
        }
    }
    const RunResult result = state_->result;
    state_.reset();
    return result;
}

long long SlicedRun::done() const {
    return state_ && state_->run ? state_->run->done() : 0;
}

long long SlicedRun::total() const {
    return state_ && state_->run ? state_->run->total() : 0;
}

bool SlicedRun::OutOfMemory() {
    state_->run.reset();
    Message("out of memory");
    state_->result = RunResult::out_of_memory;
    return false;
}

RunResult RunWarm(const RunPlan& plan, WarmPlugin& warm, const HtmlChrome* chrome,
                  std::string& output) {
    SlicedRun run;
    if (run.Begin(plan, warm, chrome, output)) run.Step(kWholeRun);
    return run.End();
}

RunResult PrintText(std::string_view text, const std::string& output) {
    Output out;
    if (!OpenOutput(output, out)) {
        Message(out.error);
        return RunResult::failed;
    }
    if (!Write(out, text)) {
        Message(out.error);
        Discard(out);
        return RunResult::failed;
    }
    if (!Commit(out)) {
        Message(out.error);
        return RunResult::failed;
    }
    return RunResult::done;
}

RunResult Run(const RunPlan& given, const HtmlChrome* chrome) {
    if (!OutputSparesRules(given)) return RunResult::usage;
    rules::RunRules run_rules;
    if (!ReadPlanRules(given, run_rules)) return RunResult::bad_rules;
    if (given.list_classes) return PrintText(ClassList(run_rules.rules), given.output);
    RunPlan plan = given;
    if (!FindPlanClass(run_rules.rules, plan)) return RunResult::usage;
    std::uint32_t seed = 0;
    if (!ChooseSeed(plan, seed)) return RunResult::failed;
    // A target that cannot take the output ends the run before the plug-in loads.
    Output out;
    if (!OpenPlanOutput(plan, out)) return RunResult::failed;
    // The plug-in and Common read the seed when the plug-in loads.
    SetSeedVariable(seed);
    Plugin plugin;
    std::string error;
    if (!LoadPlugin(plan.plugin.empty() ? DefaultPluginPath() : plan.plugin, plugin, error)) {
        Message(error);
        Discard(out);
        return RunResult::failed;
    }
    if (!GivePlanTables(plan, run_rules, plugin)) {
        UnloadPlugin(plugin);
        Discard(out);
        return RunResult::bad_rules;
    }
    const RunResult result = RunWith(plan, seed, plugin, run_rules, chrome, out);
    if (plugin.handle != nullptr) UnloadPlugin(plugin);
    return result;
}

}  // namespace host

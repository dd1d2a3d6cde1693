#include "host/run/run.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <memory>
#include <new>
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
constexpr int kClassRolls = 10000;         // rolls for one character of a chosen class
constexpr int kUniqueRolls = 1000;         // rolls for one character of a name or class not had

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

    // The next character the plan keeps, shown in `view`; throws Stop where there is none.
    void Next(CharacterView& view) {
        if (plan_.index > 0) {
            while (rolls_ < plan_.index)
                RollOne(view);
            if (!Kept(view)) {
                throw Stop{
                    RunResult::failed,
                    fmt::format("character #{} of seed {} is a {}, not a {}", plan_.index, seed_,
                                view.OwnTitle(TextForm::readable), plan_.class_title)};
            }
            return;
        }
        int fresh = 0;  // rolls since the last of a new name or class
        for (int tries = 0; tries < kClassRolls; ++tries) {
            RollOne(view);
            if (!Kept(view)) continue;
            if (written_.IsNew(view)) {
                written_.Add(view);
                return;
            }
            if (++fresh == kUniqueRolls) {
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

// Rolls the character that `pick` names into `character`, fresh (host/run/fresh.h) once
// VARNSGEN_SEED holds the pick's seed: the plug-in and Common seed from it, so the pick rolls
// that seed's stream from its start, as a run of that seed does. Where `count_dealt`, what the
// rules library dealt for the character goes to `dealt` (none where it logs nothing).
void RollPick(const Plugin& plugin, const Pick& pick, Character& character, bool count_dealt,
              std::optional<std::vector<CommonDraw>>& dealt) {
    SetSeedVariable(pick.seed);
    std::exception_ptr failure;
    std::thread roller = StartFresh([&] {
        try {
            DealtLog log(plugin, count_dealt);
            for (long long roll = 1; roll <= pick.index; ++roll) {
                log.Clear();
                RollCharacter(plugin, pick.kind, pick.bonus_a, pick.bonus_b, character);
            }
            if (const auto rows = log.Dealt()) dealt.emplace(rows->begin(), rows->end());
        } catch (...) {
            failure = std::current_exception();
        }
    });
    if (roller.joinable()) roller.join();
    if (failure) std::rethrow_exception(failure);
}

// Writes the plan's picks; false (with the message given) when one fails. VARNSGEN_SEED holds
// `seed` again afterwards, and the next draws are fresh, for the run's own characters.
bool WritePicks(const RunPlan& plan, const Plugin& plugin, std::uint32_t seed, Format& format,
                const Labels& labels, Output& out, RunResult& result, Written& written) {
    CharacterView view(labels);
    for (const Pick& pick : plan.picks) {
        if (out.failed) break;
        const std::size_t mark = out.block.size();
        try {
            Character character;
            std::optional<std::vector<CommonDraw>> dealt;
            RollPick(plugin, pick, character, plan.stats && plan.details, dealt);
            view.Show(character.record, pick.kind, CharacterId{pick.seed, pick.index});
            if (dealt) view.ShowDealt(*dealt);
            written.Add(view);
            format.Character(view, out.block);
        } catch (...) {
            out.block.resize(mark);
            Stop stop = Failure(pick.kind, pick.index);
            stop.message += fmt::format(" (seed {})", pick.seed);
            Message(stop.message);
            result = stop.result;
            return false;
        }
        Write(out, {});
    }
    SetSeedVariable(seed);
    RestartDraws();
    return true;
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

// Rolls every character of the plan into `format`; returns how the rolling ended.
RunResult RollAll(const RunPlan& plan, const Plugin& plugin, std::uint32_t seed, Format& format,
                  const RunInfo& info, Output& out) {
    Progress progress;
    progress.total = plan.index > 0 ? plan.index : plan.count;
    // A kept output has nobody watching the terminal for it.
    progress.shown = !plan.quiet && out.memory == nullptr && progress.total >= kProgressFrom &&
                     IsTerminal(2) && (!IsStandardOutput(out) || !SameTerminal());
    const long long wanted = plan.index > 0 ? 1 : plan.count;
    RunResult result = RunResult::done;
    Written once{plan.unique, {}};
    if (!WritePicks(plan, plugin, seed, format, *info.labels, out, result, once)) return result;
    {
        DealtLog dealt(plugin, info.count_dealt);
        Roller roller(plan, plugin, seed, progress, once, dealt);
        CharacterView view(*info.labels);
        for (long long written = 0; written < wanted && !out.failed; ++written) {
            const std::size_t mark = out.block.size();
            try {
                do
                    roller.Next(view);
                while (Picked(plan, view.id()));
                format.Character(view, out.block);
            } catch (...) {
                out.block.resize(mark);  // a character is written whole or not at all
                const Stop stop = Failure(plan.kind, roller.rolls());
                Message(stop.message);
                result = stop.result;
                break;
            }
            Pass(out);
            if (plan.index == 0) progress.Update(written + 1);
        }
    }
    progress.Finish();
    return result;
}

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

// `unload`: the plug-in goes once the rolling is done, before the output's end is written.
RunResult RunWith(const RunPlan& plan, std::uint32_t seed, Plugin& plugin,
                  rules::RunRules& run_rules, const HtmlChrome* chrome, Output& out,
                  bool unload = true) {
    RunInfo info;
    info.kind = plan.kind;
    info.seed = seed;
    info.count = plan.index > 0 ? 1 : plan.count;
    info.class_title = plan.class_title;
    info.kept = static_cast<long long>(plan.picks.size());
    info.html_chrome = chrome;
    info.card = plan.card;
    info.paper = plan.paper;
    const Labels common = CommonLabelsOf(plugin, plan);
    info.labels = &common;
    if (!plan.rules.empty()) {
        rules::MakeLabels(run_rules, common);
        info.rules = run_rules.shown;
        info.labels = &run_rules.labels;
    }
    Labels without_details;
    if (!plan.details) {
        without_details = *info.labels;
        without_details.details = nullptr;
        info.labels = &without_details;
    }
    if (!plan.table.empty()) return TableRun(plan, seed, plugin, *info.labels, out);
    // A summary counts the rows of Common's tables where that Common logs what it deals.
    info.count_dealt = plan.stats && plan.details;
    std::vector<DealtTable> dealt;
    if (info.count_dealt && CommonSymbol(plugin.handle, COMMON_LOG_DRAWS_NAME) != nullptr) {
        dealt = rules::DealtTables(run_rules.rules);
        info.dealt_tables = dealt;
    }
    const std::unique_ptr<Format> format = MakeFormat(plan);
    format->Begin(info, out.block);
    Pass(out);
    RunResult result = RollAll(plan, plugin, seed, *format, info, out);
    if (unload) UnloadPlugin(plugin);
    try {
        format->End(info, result == RunResult::done, out.block);
    } catch (const std::bad_alloc&) {
        Message("out of memory while writing the output");
        return RunResult::out_of_memory;
    }
    return Finish(plan, out, result);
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
bool PrepareWarmRun(const RunPlan& plan, WarmPlugin& warm, std::uint32_t seed, Output& out,
                    RunResult& result) {
    SayRulesLines(plan, warm.rules_notices, warm.rules_messages);
    result = RunResult::bad_rules;
    if (!warm.rules_ok) return false;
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

RunResult RunWarm(const RunPlan& plan, WarmPlugin& warm, const HtmlChrome* chrome,
                  std::string& output) {
    std::uint32_t seed = 0;
    if (!ChooseSeed(plan, seed)) return RunResult::failed;
    Output out;
    if (plan.output.empty() || plan.output == "-") OpenMemoryOutput(out, &output);
    RunResult result = RunResult::failed;
    if (!PrepareWarmRun(plan, warm, seed, out, result)) return result;
    RestartDraws();  // the calling thread's next draws: a fresh thread's
    try {
        return RunWith(plan, seed, warm.plugin, warm.rules, chrome, out, false);
    } catch (const std::bad_alloc&) {
        Message("out of memory");
        return RunResult::out_of_memory;
    }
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

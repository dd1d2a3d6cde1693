// varns-roll's formats against the plug-in-only loop, in one run.
//
// "Formats/<name>" rolls 10^6 monsters through the shared plug-in, loaded as varns-roll loads
// it, and renders each one's view (with the labels of the plug-in's Common, as
// `varns-roll --no-details` shows them) into a 64 KiB block that is emptied whenever it fills (a
// null sink); in chunks of 10^4 between them it runs the floor, the same 10^6 calls with their
// releases and nothing else ("load, call, release"). Counters: `loop_ns` and `format_ns` per
// character, `bytes` per character, `own_ns_per_byte` = (format - loop) / bytes, `ratio` =
// format / loop. "Formats/stats_<form>" does the same for the summary's forms.
//
// "Formats/json_rapidjson" writes the json format's objects with RapidJSON's Writer instead, for
// the choice between the two (its `same_bytes` is 1 when its lines equal the json format's for
// the first 1000 characters, whose texts hold nothing that the two escape differently).
//
// "Formats/peak/<name>" runs varns-roll itself, `-n 1000000 --no-details` into a pipe that this
// process drains, and reports its peak resident memory (`peak_mb`). These run first: the kernel
// counts in a child's peak the resident size of the process that started it, and this process is
// smallest before it loads the plug-in.
#include <benchmark/benchmark.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "common/number_labels.h"
#include "host/formats/format.h"
#include "host/formats/formats.h"
#include "host/run/character.h"
#include "host/run/plugin.h"
#include "host/system/system.h"
#include "host/view/labels.h"
#include "host/view/view.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr long long kCount = 1000000;
constexpr long long kChunk = 10000;
constexpr std::size_t kBlock = 64 * 1024;

const host::Plugin* LoadedPlugin() {
    static const host::Plugin* const plugin = [] {
        static host::Plugin loaded;
        std::string error;
        return host::LoadPlugin(VARNSGEN_PLUGIN_PATH, loaded, error) ? &loaded : nullptr;
    }();
    return plugin;
}

// The labels that `varns-roll --no-details` shows with the plug-in's Common: from its labels
// export, without the detail tables.
const host::Labels& RunLabels(const host::Plugin& plugin) {
    static const host::Labels labels = [&] {
        const auto made = reinterpret_cast<CommonLabelsFunction>(
            host::CommonSymbol(plugin.handle, COMMON_LABELS_NAME));
        host::Labels shown = made != nullptr && made() != nullptr ? host::LabelsFrom(*made())
                                                                  : host::NeutralLabels();
        shown.details = nullptr;
        return shown;
    }();
    return labels;
}

// The floor: `n` calls of the generator, each releasing the notes of the one before.
Clock::duration Loop(const host::Plugin& plugin, host::Character& character, long long n) {
    const Clock::time_point start = Clock::now();
    for (long long i = 0; i < n; ++i)
        host::RollCharacter(plugin, host::Kind::monster, 0, 0, character);
    return Clock::now() - start;
}

// The same calls, each character shown in the view and rendered into the block.
Clock::duration Render(const host::Plugin& plugin, host::Character& character,
                       host::CharacterView& view, host::Format& format, std::string& block,
                       long long first, long long n, double& bytes) {
    const Clock::time_point start = Clock::now();
    for (long long i = 0; i < n; ++i) {
        host::RollCharacter(plugin, host::Kind::monster, 0, 0, character);
        view.Show(character.record, host::Kind::monster, {1, first + i});
        format.Character(view, block);
        if (block.size() >= kBlock) {
            bytes += static_cast<double>(block.size());
            block.clear();
        }
    }
    return Clock::now() - start;
}

// The json format's object for one character, written with RapidJSON.
class RapidJsonFormat final : public host::Format {
public:
    void Character(const host::CharacterView& view, std::string& out) override {
        buffer_.Clear();
        rapidjson::Writer<rapidjson::StringBuffer> w(buffer_);
        w.StartObject();
        w.Key("generator");
        const std::string_view kind = host::KindName(view.kind());
        w.String(kind.data(), static_cast<rapidjson::SizeType>(kind.size()));
        w.Key("seed");
        w.Uint(view.id().seed);
        w.Key("index");
        w.Int64(view.id().index);
        Text(w, "name", view.Name(host::TextForm::utf8));
        Text(w, "title", view.Title(host::TextForm::utf8));
        Text(w, "class_name", view.ClassName(host::TextForm::utf8));
        const char* open = nullptr;
        for (const host::FieldSpec& field : host::AllFields()) {
            const char* array = field.group == host::FieldGroup::attributes      ? "attributes"
                                : field.group == host::FieldGroup::bonuses       ? "bonuses"
                                : field.group == host::FieldGroup::extra_bonuses ? "extra_bonuses"
                                                                                 : nullptr;
            if (open != nullptr && array != open) w.EndArray();
            if (array == nullptr) {
                w.Key(field.column);
            } else if (array != open) {
                w.Key(array);
                w.StartArray();
            }
            open = array;
            w.Int(view.Value(field));
        }
        if (open != nullptr) w.EndArray();
        w.Key("notes");
        w.StartArray();
        for (const host::Note& note : view.Notes(host::TextForm::utf8)) {
            w.StartObject();
            Text(w, "title", note.title);
            Text(w, "text", note.text);
            w.EndObject();
        }
        w.EndArray();
        w.EndObject();
        out.append(buffer_.GetString(), buffer_.GetSize());
        out += '\n';
    }

private:
    static void Text(rapidjson::Writer<rapidjson::StringBuffer>& w, const char* key,
                     std::string_view text) {
        w.Key(key);
        w.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
    }

    rapidjson::StringBuffer buffer_;
};

std::unique_ptr<host::Format> MakeRapidJson() {
    return std::make_unique<RapidJsonFormat>();
}

// 1 when RapidJSON's lines equal the json format's for the first 1000 characters of seed 1.
double SameBytes(const host::Plugin& plugin) {
    host::Character character;
    host::CharacterView view(RunLabels(plugin));
    const std::unique_ptr<host::Format> ours = host::FindFormat("json")->cards();
    RapidJsonFormat theirs;
    std::string a, b;
    for (long long i = 1; i <= 1000; ++i) {
        host::RollCharacter(plugin, host::Kind::monster, 0, 0, character);
        view.Show(character.record, host::Kind::monster, {1, i});
        ours->Character(view, a);
        theirs.Character(view, b);
    }
    return a == b ? 1 : 0;
}

void BM_Format(benchmark::State& state, const host::FormatEntry* entry, bool stats) {
    const host::Plugin* plugin = LoadedPlugin();
    if (plugin == nullptr) {
        state.SkipWithError("could not load the plug-in: " VARNSGEN_PLUGIN_PATH);
        return;
    }
    Clock::duration loop{}, render{};
    double bytes = 0;
    for (auto _ : state) {
        host::Character character;
        host::CharacterView view(RunLabels(*plugin));
        const std::unique_ptr<host::Format> format = stats ? entry->summary_form() : entry->cards();
        host::RunInfo run;
        run.labels = &RunLabels(*plugin);
        run.seed = 1;
        run.count = kCount;
        std::string block;
        block.reserve(kBlock + 64 * 1024);
        const Clock::time_point start = Clock::now();
        format->Begin(run, block);
        render += Clock::now() - start;
        for (long long done = 0; done < kCount; done += kChunk) {
            loop += Loop(*plugin, character, kChunk);
            render += Render(*plugin, character, view, *format, block, done + 1, kChunk, bytes);
        }
        const Clock::time_point end_start = Clock::now();
        format->End(run, true, block);
        render += Clock::now() - end_start;
        bytes += static_cast<double>(block.size());
        benchmark::DoNotOptimize(block.data());
        state.SetIterationTime(std::chrono::duration<double>(render).count());
    }
    const double n = static_cast<double>(state.iterations()) * kCount;
    const double loop_ns = std::chrono::duration<double, std::nano>(loop).count() / n;
    const double render_ns = std::chrono::duration<double, std::nano>(render).count() / n;
    state.counters["loop_ns"] = loop_ns;
    state.counters["format_ns"] = render_ns;
    state.counters["bytes"] = bytes / n;
    state.counters["ratio"] = render_ns / loop_ns;
    if (!stats) state.counters["own_ns_per_byte"] = (render_ns - loop_ns) / (bytes / n);
    if (entry->cards == MakeRapidJson) state.counters["same_bytes"] = SameBytes(*plugin);
}

const host::FormatEntry kRapidJson{"json_rapidjson", "", MakeRapidJson, nullptr};

#if defined(VARNS_ROLL_PATH)
// varns-roll -n 10^6 in `format` into a pipe that is drained here; its peak memory and time.
void BM_Peak(benchmark::State& state, std::vector<std::string> args) {
    args.insert(args.begin(), {VARNS_ROLL_PATH, "monster", "-n", std::to_string(kCount)});
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    double peak_kb = 0, bytes = 0;
    for (auto _ : state) {
        int pipe_fds[2];
        if (pipe(pipe_fds) != 0) {
            state.SkipWithError("no pipe");
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
        pid_t child = 0;
        const int spawned =
            posix_spawn(&child, VARNS_ROLL_PATH, &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(pipe_fds[1]);
        if (spawned != 0) {
            close(pipe_fds[0]);
            state.SkipWithError("varns-roll did not start: " VARNS_ROLL_PATH);
            return;
        }
        static char buffer[1 << 16];
        for (ssize_t n; (n = read(pipe_fds[0], buffer, sizeof buffer)) > 0;)
            bytes += static_cast<double>(n);
        close(pipe_fds[0]);
        int status = 0;
        struct rusage usage {};
        if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 0) {
            state.SkipWithError("varns-roll failed");
            return;
        }
        peak_kb = std::max(peak_kb, static_cast<double>(usage.ru_maxrss));
    }
    state.counters["peak_mb"] = peak_kb / 1024.0;
    state.counters["bytes"] = bytes / static_cast<double>(state.iterations()) / kCount;
}
#endif

[[maybe_unused]] const bool kRegistered = [] {
// The peaks first: a child's peak counts at least the resident size of this process when it
// starts the child, which is smallest before the plug-in is loaded here.
#if defined(VARNS_ROLL_PATH)
    for (const host::FormatEntry& entry : host::Formats()) {
        benchmark::RegisterBenchmark(
            (std::string("Formats/peak/") + entry.name).c_str(), BM_Peak,
            std::vector<std::string>{"--format", entry.name, "--no-details"})
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("Formats/peak/stats", BM_Peak, std::vector<std::string>{"--stats"})
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
#endif
    for (const host::FormatEntry& entry : host::Formats()) {
        benchmark::RegisterBenchmark((std::string("Formats/") + entry.name).c_str(), BM_Format,
                                     &entry, false)
            ->UseManualTime()
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("Formats/json_rapidjson", BM_Format, &kRapidJson, false)
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    for (const host::FormatEntry& entry : host::Formats()) {
        if (entry.summary_form == nullptr) continue;
        benchmark::RegisterBenchmark((std::string("Formats/stats_") + entry.name).c_str(),
                                     BM_Format, &entry, true)
            ->UseManualTime()
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

}  // namespace

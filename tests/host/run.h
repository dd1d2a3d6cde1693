// Running the built varns-roll from a test: its exit status, standard output and error; and
// what the host tests share besides: scratch folders, a plug-in beside another rules library.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace host_test {

using json = nlohmann::ordered_json;

struct Result {
    int status = -1;  // exit code; 128 + the signal when a signal ended it
    std::string out;
    std::string err;
};

inline std::string Quote(const std::string& arg) {
    std::string quoted = "'";
    for (char c : arg)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

inline std::string TempPath(const std::string& name) {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir != nullptr ? dir : "/tmp") + "/varns-roll-test-" +
           std::to_string(getpid()) + "-" + name;
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs `shell` with sh; `out` gets what it prints, `err` what it writes to its standard error.
inline Result RunShell(const std::string& shell) {
    const std::string err_path = TempPath("stderr");
    const std::string command = "{ " + shell + "; } 2>" + Quote(err_path);
    Result result;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return result;
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        result.out.append(buffer, n);
    const int status = pclose(pipe);
    result.status = WIFEXITED(status)     ? WEXITSTATUS(status)
                    : WIFSIGNALED(status) ? 128 + WTERMSIG(status)
                                          : -1;
    result.err = ReadFile(err_path);
    std::remove(err_path.c_str());
    return result;
}

// The varns-roll command line with `args`, quoted for sh.
inline std::string Command(const std::vector<std::string>& args) {
    std::string command = Quote(VARNS_ROLL);
    for (const std::string& arg : args)
        command += " " + Quote(arg);
    return command;
}

inline Result RunVarnsRoll(const std::vector<std::string>& args) {
    return RunShell(Command(args));
}

inline std::vector<std::string> Lines(const std::string& out) {
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

inline std::vector<json> JsonLines(const std::string& out) {
    std::vector<json> objects;
    for (const std::string& line : Lines(out))
        objects.push_back(json::parse(line));  // throws if invalid
    return objects;
}

// A folder of the test's own under the temporary folder, with everything in it removed at the
// end. Mode 0755, so that another user can reach what is made in it.
struct Scratch {
    std::filesystem::path dir;

    explicit Scratch(const std::string& name) : dir(TempPath(name)) {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        std::filesystem::permissions(dir, std::filesystem::perms(0755));
    }
    ~Scratch() { std::filesystem::remove_all(dir); }
    std::string operator/(const std::string& name) const { return (dir / name).string(); }
    // The names in a folder (this one by default), sorted.
    static std::vector<std::string> Listing(const std::filesystem::path& folder) {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::vector<std::string> Names() const { return Listing(dir); }
};

// How often `needle` stands in `haystack`, the occurrences not overlapping.
inline std::size_t Count(const std::string& haystack, const std::string& needle) {
    std::size_t n = 0;
    for (std::size_t at = haystack.find(needle); at != std::string::npos;
         at = haystack.find(needle, at + needle.size()))
        ++n;
    return n;
}

// A folder `dir` with a copy of the built plug-in and, beside it as libCommon.so, the rules
// library `common`, which the copy loads in place of the stand-in. The folder and all in it
// are removed at the end.
struct PluginFolder {
    std::filesystem::path dir;
    std::string plugin;  // the copy's path, for --plugin

    PluginFolder(std::filesystem::path folder, const std::filesystem::path& common)
        : dir(std::move(folder)), plugin((dir / "libvarnsgen.so").string()) {
        namespace fs = std::filesystem;
        fs::create_directories(dir);
        fs::copy_file(BUILT_PLUGIN, plugin, fs::copy_options::overwrite_existing);
        fs::copy_file(common, dir / "libCommon.so", fs::copy_options::overwrite_existing);
    }
    PluginFolder(const PluginFolder&) = delete;
    PluginFolder& operator=(const PluginFolder&) = delete;
    ~PluginFolder() { std::filesystem::remove_all(dir); }
};

// The plug-in beside the hostile rules library, in `folder`.
struct HostileFolder : PluginFolder {
    explicit HostileFolder(std::filesystem::path folder = TempPath("hostile"))
        : PluginFolder(std::move(folder), HOSTILE_COMMON) {}
};

#ifdef CMARK_GFM
// The command line that renders the Markdown file `path` as GitHub does: cmark-gfm with its
// tables, autolinks, strikethrough and tag filter.
inline std::string GithubMarkdown(const std::string& path) {
    return std::string(CMARK_GFM) + " -e table -e autolink -e strikethrough -e tagfilter " +
           Quote(path);
}

// The command line that renders it as plain CommonMark: cmark-gfm without its extensions.
inline std::string PlainMarkdown(const std::string& path) {
    return std::string(CMARK_GFM) + " " + Quote(path);
}
#endif

// A device node made in a test's folder (never the system's /dev): false where the system
// refuses it (not root, or a container without the capability).
inline bool MakeNode(const std::string& path, mode_t type, unsigned major, unsigned minor) {
    return ::mknod(path.c_str(), type | 0666, makedev(major, minor)) == 0;
}

// Starts varns-roll with `args` directly (no shell, so no signal starts out ignored), its
// standard output and error into the file `log`, at most `file_size` bytes per file written.
inline pid_t StartVarnsRoll(const std::vector<std::string>& args, const std::string& log,
                            rlim_t file_size = RLIM_INFINITY) {
    std::vector<std::string> argv = {VARNS_ROLL};
    argv.insert(argv.end(), args.begin(), args.end());
    const pid_t pid = fork();
    if (pid != 0) return pid;
    const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || dup2(fd, 1) < 0 || dup2(fd, 2) < 0) _exit(126);
    const rlimit no_core{0, 0};
    const rlimit size{file_size, file_size};
    setrlimit(RLIMIT_CORE, &no_core);  // SIGQUIT, SIGXFSZ and SIGXCPU leave no core file
    setrlimit(RLIMIT_FSIZE, &size);
    std::vector<char*> pointers;
    for (std::string& arg : argv)
        pointers.push_back(arg.data());
    pointers.push_back(nullptr);
    execv(pointers[0], pointers.data());
    _exit(127);
}

// Every signal whose default action ends a process and that a handler may catch, as another
// process sends it: all but KILL and STOP, those ignored or stopping by default, and the faults
// a process causes itself (SEGV, BUS, FPE, ILL); SIGRTMIN to SIGRTMAX as the C library gives
// them. With a name for messages.
struct NamedSignal {
    std::string name;
    int signal;
};
inline std::vector<NamedSignal> EndingSignals() {
    std::vector<NamedSignal> signals = {{"HUP", SIGHUP},   {"INT", SIGINT},       {"QUIT", SIGQUIT},
                                        {"TRAP", SIGTRAP}, {"ABRT", SIGABRT},     {"USR1", SIGUSR1},
                                        {"USR2", SIGUSR2}, {"PIPE", SIGPIPE},     {"ALRM", SIGALRM},
                                        {"TERM", SIGTERM}, {"STKFLT", SIGSTKFLT}, {"XCPU", SIGXCPU},
                                        {"XFSZ", SIGXFSZ}, {"VTALRM", SIGVTALRM}, {"PROF", SIGPROF},
                                        {"IO", SIGIO},     {"PWR", SIGPWR},       {"SYS", SIGSYS}};
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal)
        signals.push_back({"RTMIN+" + std::to_string(signal - SIGRTMIN), signal});
    return signals;
}

}  // namespace host_test

// Running the built varns-roll from a test: its exit status, standard output and error.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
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

}  // namespace host_test

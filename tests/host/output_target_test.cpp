// What `varns-roll -o FILE` does with whatever stands at FILE: devices and FIFOs written in
// place, links followed, a replaced file's mode and owner kept, a file of several names
// rewritten in place, and targets that cannot take the output refused before anything rolls,
// for root and for another user. Every node, FIFO and link is made in a folder of the test's
// own; nothing here touches the system's /dev.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "run.h"

namespace {

using namespace host_test;
namespace fs = std::filesystem;

const std::vector<std::string> kRoll = {"predator", "--seed", "11", "-n", "3", "--json"};

std::string Rolled() {
    return RunVarnsRoll(kRoll).out;
}

std::vector<std::string> RollTo(const std::string& file) {
    std::vector<std::string> args = kRoll;
    args.insert(args.end(), {"-o", file});
    return args;
}

struct stat Lstat(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
    return info;
}

const char* const kSkipNodes = "cannot make a device node here (mknod needs root)";

TEST(VarnsRollTarget, CharacterDevicesAreWrittenInPlace) {
    const Scratch scratch("devices");
    const std::string null = scratch / "null";
    const std::string full = scratch / "full";
    if (!MakeNode(null, S_IFCHR, 1, 3) || !MakeNode(full, S_IFCHR, 1, 7)) {
        GTEST_SKIP() << kSkipNodes;
    }
    const Result written = RunVarnsRoll(RollTo(null));
    EXPECT_EQ(written.status, 0) << written.err;
    EXPECT_TRUE(S_ISCHR(Lstat(null).st_mode)) << "the node is replaced";
    EXPECT_EQ(Lstat(null).st_rdev, makedev(1, 3));

    // A full device: the first block fails, and the run stops there with the device named.
    const Result failed = RunVarnsRoll({"-n", "20000", "--json", "-o", full});
    EXPECT_EQ(failed.status, 1);
    EXPECT_NE(failed.err.find("cannot write to " + full + ": No space left on device"),
              std::string::npos)
        << failed.err;
    EXPECT_TRUE(S_ISCHR(Lstat(full).st_mode));
    EXPECT_EQ(scratch.Names(), (std::vector<std::string>{"full", "null"}));
}

TEST(VarnsRollTarget, AFifoGetsTheTextAndOneWithoutAReaderWaits) {
    const Scratch scratch("fifo");
    const std::string fifo = scratch / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0) << std::strerror(errno);
    // (A run that does not open the FIFO leaves the reader waiting: `timeout` ends it.)
    const Result read =
        RunShell("timeout 20 cat " + Quote(fifo) + " & " + Command(RollTo(fifo)) + "; wait");
    EXPECT_EQ(read.status, 0) << read.err;
    EXPECT_EQ(read.out, Rolled());

    // Without a reader the run waits, as a shell redirection does, and goes on when one comes.
    const pid_t pid = StartVarnsRoll(RollTo(fifo), scratch / "log");
    usleep(300000);
    int status = -1;
    if (waitpid(pid, &status, WNOHANG) != 0) {
        FAIL() << "the run did not wait for a reader: status " << status << ", "
               << ReadFile(scratch / "log");
    }
    const std::string got = ReadFile(fifo);
    waitpid(pid, &status, 0);
    EXPECT_EQ(status, 0) << ReadFile(scratch / "log");
    EXPECT_EQ(got, Rolled());
    EXPECT_TRUE(S_ISFIFO(Lstat(fifo).st_mode));
    EXPECT_EQ(scratch.Names(), (std::vector<std::string>{"fifo", "log"}));

    // A run that fails midway has already sent its reader the characters it completed: they
    // stay sent, whole lines, and the message does not claim that nothing was written.
    const HostileFolder hostile(scratch / "hostile");
    const std::string received = scratch / "received";
    const Result thrown = RunShell(
        "timeout 20 cat " + Quote(fifo) + " >" + Quote(received) + " & HOSTILE_THROW_AFTER=100 " +
        Command({"predator", "-n", "50", "--plugin", hostile.plugin, "--json", "-o", fifo}) +
        "; status=$?; wait; exit $status");
    EXPECT_EQ(thrown.status, 1) << thrown.err;
    EXPECT_EQ(thrown.err.find("is not written"), std::string::npos) << thrown.err;
    const std::string lines = ReadFile(received);
    EXPECT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), '\n');
}

// Each target that cannot take the output ends the run before the plug-in is even loaded (the
// --plugin given does not exist), with status 1, a message that names it, and the target as it
// was.
TEST(VarnsRollTarget, RefusedBeforeAnythingRolls) {
    const Scratch scratch("refused");
    const std::string dir = scratch / "folder";
    fs::create_directory(dir);
    std::ofstream(scratch / "file") << "text";
    fs::create_symlink("loop-b", scratch / "loop-a");
    fs::create_symlink("loop-a", scratch / "loop-b");
    const std::string socket_path = scratch / "socket";
    const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(socket_path.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, socket_path.c_str(), socket_path.size() + 1);
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const bool block_node = MakeNode(scratch / "block", S_IFBLK, 0, 0);  // no driver behind it

    struct Case {
        std::string target;
        std::string why;
    };
    std::vector<Case> cases = {
        {dir, "Is a directory"},
        {scratch / ".", "Is a directory"},
        {scratch / "missing/out.json", "No such file or directory"},
        {scratch / std::string(300, 'n'), "File name too long"},
        {scratch / "file/out.json", "Not a directory"},
        {scratch / "loop-a", "a loop of symbolic links"},
        {socket_path, "socket"},
    };
    if (block_node) cases.push_back({scratch / "block", "No such device"});
    const std::vector<std::string> before = scratch.Names();
    for (const Case& c : cases) {
        const Result result = RunVarnsRoll(
            {"--json", "-n", "200000", "--plugin", scratch / "no-plug-in.so", "-o", c.target});
        EXPECT_EQ(result.status, 1) << c.target;
        EXPECT_NE(result.err.find("cannot write to " + c.target + ": "), std::string::npos)
            << result.err;
        EXPECT_NE(result.err.find(c.why), std::string::npos) << result.err;
        EXPECT_EQ(result.err.find("plug-in"), std::string::npos) << result.err;
    }
    close(sock);
    EXPECT_EQ(scratch.Names(), before) << "a refused target changed the folder";
    EXPECT_TRUE(S_ISSOCK(Lstat(socket_path).st_mode));
    if (!block_node) GTEST_SKIP() << kSkipNodes << ": the block device case is not run";
    EXPECT_TRUE(S_ISBLK(Lstat(scratch / "block").st_mode));
}

// A link is followed to the file it finally names, which is replaced (or, for a dangling link,
// made) beside itself; the links stay links with the same text.
TEST(VarnsRollTarget, LinksAreFollowedAndStayLinks) {
    const Scratch scratch("links");
    fs::create_directories(scratch / "a");
    fs::create_directories(scratch / "b");
    std::ofstream(scratch / "b/target") << "old";
    fs::create_symlink("../b/target", scratch / "a/link");
    fs::create_symlink("link", scratch / "a/chain");
    fs::create_symlink("../b/new", scratch / "a/dangling");
    for (const char* link : {"a/link", "a/chain", "a/dangling"}) {
        const std::string text_before = fs::read_symlink(scratch / link).string();
        const Result result = RunVarnsRoll(RollTo(scratch / link));
        EXPECT_EQ(result.status, 0) << link << ": " << result.err;
        EXPECT_TRUE(fs::is_symlink(scratch / link)) << link;
        EXPECT_EQ(fs::read_symlink(scratch / link).string(), text_before);
    }
    EXPECT_EQ(ReadFile(scratch / "b/target"), Rolled());
    EXPECT_EQ(ReadFile(scratch / "b/new"), Rolled());

    // A link like /dev/stdout (made here) reaches whatever the process's standard output is:
    // the test's pipe, or a file that the shell opened.
    fs::create_symlink("/proc/self/fd/1", scratch / "a/stdout");
    const Result piped = RunVarnsRoll(RollTo(scratch / "a/stdout"));
    EXPECT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(piped.out, Rolled());
    const Result to_file =
        RunShell(Command(RollTo(scratch / "a/stdout")) + " >" + Quote(scratch / "b/shell"));
    EXPECT_EQ(to_file.status, 0) << to_file.err;
    EXPECT_EQ(ReadFile(scratch / "b/shell"), Rolled());
    EXPECT_EQ(fs::directory_entry(scratch / "b/target").is_symlink(), false);
    EXPECT_EQ((Scratch::Listing(scratch / "a")),
              (std::vector<std::string>{"chain", "dangling", "link", "stdout"}));
    EXPECT_EQ((Scratch::Listing(scratch / "b")),
              (std::vector<std::string>{"new", "shell", "target"}));
}

TEST(VarnsRollTarget, AReplacedFileKeepsItsModeAndOwner) {
    const Scratch scratch("mode");
    const std::string priv = scratch / "priv";
    std::ofstream(priv) << "old";
    ASSERT_EQ(chmod(priv.c_str(), 0600), 0);
    const bool root = geteuid() == 0;
    if (root) {
        ASSERT_EQ(chown(priv.c_str(), 65534, 65534), 0);
    }
    const Result result = RunVarnsRoll(RollTo(priv));
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(ReadFile(priv), Rolled());
    const struct stat info = Lstat(priv);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    if (!root) GTEST_SKIP() << "not root: the owner is not kept (nor could be)";
    EXPECT_EQ(info.st_uid, 65534u);
    EXPECT_EQ(info.st_gid, 65534u);
}

// Every name of a file with several sees the new text; a run that fails leaves it as it was.
TEST(VarnsRollTarget, AFileOfSeveralNamesIsRewrittenInPlace) {
    const Scratch scratch("hard-links");
    const std::string first = scratch / "first";
    const std::string second = scratch / "second";
    std::ofstream(first) << std::string(100000, 'x');  // longer than the new text
    fs::create_hard_link(first, second);
    const ino_t inode = Lstat(first).st_ino;
    const Result result = RunVarnsRoll(RollTo(first));
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(ReadFile(second), Rolled());
    EXPECT_EQ(Lstat(first).st_ino, inode);
    EXPECT_EQ(Lstat(first).st_nlink, 2u);

    const HostileFolder hostile(scratch / "hostile");
    const Result thrown =
        RunShell("HOSTILE_THROW_AFTER=100 " + Command({"predator", "-n", "50", "--plugin",
                                                       hostile.plugin, "--json", "-o", first}));
    EXPECT_EQ(thrown.status, 1) << thrown.err;
    EXPECT_EQ(ReadFile(second), Rolled());
    EXPECT_EQ(scratch.Names(), (std::vector<std::string>{"first", "hostile", "second"}));
}

// On a disk without room for the new text, a file of several names keeps its old text whole:
// the room is reserved before a byte of it is written over. The disk is a 1 MiB tmpfs that the
// test mounts in its own folder.
TEST(VarnsRollTarget, AFileOfSeveralNamesOnAFullDiskKeepsItsOldText) {
    const Scratch scratch("full-disk");
    const std::string disk = scratch / "disk";
    fs::create_directories(disk);
    if (mount("tmpfs", disk.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=1m") != 0) {
        GTEST_SKIP() << "cannot mount a small tmpfs here (" << std::strerror(errno)
                     << "; needs root): the full disk case is not run";
    }
    struct Unmount {
        std::string at;
        ~Unmount() { umount2(at.c_str(), MNT_DETACH); }
    } unmount{disk};
    std::string old(100000, '\0');
    for (std::size_t i = 0; i < old.size(); ++i)
        old[i] = static_cast<char>((i * 2654435761u) >> 13);
    const std::string first = disk + "/first";
    std::ofstream(first, std::ios::binary) << old;
    fs::create_hard_link(first, disk + "/second");

    // About 625 kB of new text: its unnamed copy fits, the file's new length then does not.
    const Result full = RunVarnsRoll({"-n", "600", "--seed", "1", "--json", "-o", first});
    EXPECT_EQ(full.status, 1);
    EXPECT_NE(full.err.find("cannot write to " + first +
                            ": No space left on device; it keeps its old text"),
              std::string::npos)
        << full.err;
    EXPECT_TRUE(ReadFile(disk + "/second") == old) << "the old text is not whole";
    EXPECT_EQ(Scratch::Listing(disk), (std::vector<std::string>{"first", "second"}));
}

// A signal while the new text is copied in acts once the copy is over, whichever thread it
// comes to: every name then shows the whole new text, never a part, nothing is left beside it,
// and the run ends as the signal ends it. Each catchable ending signal, a few runs at a time. On
// a loaded machine a run may finish its copy before the test sees it start; that run proves
// nothing, and its signal is tried again, a few times at most.
TEST(VarnsRollTarget, ASignalDuringTheCopyIntoAFileOfSeveralNamesWaitsForItsEnd) {
    const Scratch scratch("linked-signal");
    const std::vector<std::string> roll = {"-n", "50000", "--seed", "3", "--json", "-o"};
    std::vector<std::string> args = roll;
    args.push_back(scratch / "whole");
    ASSERT_EQ(RunVarnsRoll(args).status, 0);
    const std::string want = ReadFile(scratch / "whole");
    std::vector<NamedSignal> signals = EndingSignals();
    constexpr std::size_t kAtOnce = 4;
    constexpr int kTries = 5;
    for (int attempt = 1; attempt <= kTries && !signals.empty(); ++attempt) {
        std::vector<NamedSignal> late;  // runs that ended before their signal came
        for (std::size_t from = 0; from < signals.size(); from += kAtOnce) {
            struct Run {
                NamedSignal signal;
                std::string folder;
                pid_t pid = -1;
                int status = -1;
                bool sent = false;
                bool late = false;
            };
            std::vector<Run> runs;
            for (std::size_t i = from; i < std::min(signals.size(), from + kAtOnce); ++i) {
                Run run{signals[i], scratch / (signals[i].name + "-" + std::to_string(attempt))};
                fs::create_directories(run.folder);
                std::ofstream(run.folder + "/first") << "old";
                fs::create_hard_link(run.folder + "/first", run.folder + "/second");
                args = roll;
                args.push_back(run.folder + "/first");
                run.pid = StartVarnsRoll(args, run.folder + ".log");
                runs.push_back(std::move(run));
            }
            // The copy starts when the file's length changes: the new length is reserved first.
            for (std::size_t left = runs.size(); left > 0; usleep(100)) {
                for (Run& run : runs) {
                    if (run.sent) continue;
                    struct stat info {};
                    const bool ended = waitpid(run.pid, &run.status, WNOHANG) == run.pid;
                    if (!ended &&
                        (stat((run.folder + "/first").c_str(), &info) != 0 || info.st_size == 3)) {
                        continue;
                    }
                    if (ended) {
                        run.late = true;
                    } else {
                        kill(run.pid, run.signal.signal);
                    }
                    run.sent = true;
                    --left;
                }
            }
            for (Run& run : runs) {
                SCOPED_TRACE(run.signal.name);
                if (!run.late && waitpid(run.pid, &run.status, 0) != run.pid) continue;
                // A run that exits of itself has copied before the signal reached it.
                if (run.late || (WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0)) {
                    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0)
                        << run.status;
                    late.push_back(run.signal);
                } else {
                    EXPECT_TRUE(WIFSIGNALED(run.status) &&
                                WTERMSIG(run.status) == run.signal.signal)
                        << run.status;
                }
                const std::string got = ReadFile(run.folder + "/second");
                EXPECT_TRUE(got == want)
                    << "the file holds " << got.size() << " bytes of " << want.size();
                EXPECT_EQ(Scratch::Listing(run.folder),
                          (std::vector<std::string>{"first", "second"}));
            }
        }
        signals = std::move(late);
    }
    for (const NamedSignal& signal : signals) {
        ADD_FAILURE() << signal.name << ": every run copied before its signal came (" << kTries
                      << " tries)";
    }
}

// The lock of a file of several names, as another run (or any program) takes it: open file
// description locks, which conflict with varns-roll's. -1 when it cannot be taken.
int HoldLock(const std::string& path) {
    const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    if (fd >= 0 && fcntl(fd, F_OFD_SETLK, &whole) == 0) return fd;
    if (fd >= 0) close(fd);
    return -1;
}

bool Running(pid_t pid, int& status) {
    return waitpid(pid, &status, WNOHANG) == 0;
}

// One run at a time rewrites a file of several names: a second run that comes while the first
// copies its text in waits for it, so the file ends as one run's whole output, never a mix; a
// run that finds the file locked past the wait fails with status 1 before it rolls, the file
// as it was.
TEST(VarnsRollTarget, OneRunAtATimeRewritesAFileOfSeveralNames) {
    const Scratch scratch("one-writer");
    const std::string first = scratch / "first";
    std::ofstream(first) << "old";
    fs::create_hard_link(first, scratch / "second");
    const std::vector<std::string> slow = {"-n", "4000", "--seed", "1", "--json", "-o", first};
    const std::vector<std::string> quick = {"-n", "1000", "--seed", "2", "--json", "-o", first};
    std::vector<std::string> alone = quick;
    alone.back() = scratch / "alone";
    ASSERT_EQ(RunVarnsRoll(alone).status, 0);
    const std::string want = ReadFile(scratch / "alone");
#if !defined(VARNSGEN_SANITIZED)
    {
        // The first run copies slowly (each 64 KiB write waits 30 ms); the second starts once the
        // copy has begun.
        const std::string log = scratch / "slow.log";
        const pid_t pid = fork();
        if (pid == 0) {
            setenv("LD_PRELOAD", FAILING_PWRITE, 1);
            setenv("SLOW_PWRITE_MS", "30", 1);
            std::vector<std::string> argv = {VARNS_ROLL};
            argv.insert(argv.end(), slow.begin(), slow.end());
            std::vector<char*> pointers;
            for (std::string& arg : argv)
                pointers.push_back(arg.data());
            pointers.push_back(nullptr);
            const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(fd, 2);
            execv(pointers[0], pointers.data());
            _exit(127);
        }
        int status = -1;
        struct stat info {};
        while (Running(pid, status) && (stat(first.c_str(), &info) != 0 || info.st_size == 3))
            usleep(100);
        const Result second = RunVarnsRoll(quick);
        waitpid(pid, &status, 0);
        EXPECT_EQ(status, 0) << ReadFile(log);
        EXPECT_EQ(second.status, 0) << second.err;
        const std::string got = ReadFile(scratch / "second");
        EXPECT_TRUE(got == want) << "the file holds " << got.size()
                                 << " bytes, not the second run's " << want.size();
    }
#endif
    // Held by another: the run waits and goes on once it is let go.
    int held = HoldLock(first);
    ASSERT_GE(held, 0) << std::strerror(errno);
    std::ofstream(first) << "old";
    const pid_t waiting = StartVarnsRoll(quick, scratch / "log");
    usleep(500 * 1000);
    int status = -1;
    EXPECT_TRUE(Running(waiting, status)) << ReadFile(scratch / "log");
    EXPECT_TRUE(ReadFile(first) == "old") << "the file changed while another held its lock";
    close(held);
    waitpid(waiting, &status, 0);
    EXPECT_EQ(status, 0) << ReadFile(scratch / "log");
    EXPECT_TRUE(ReadFile(first) == want);
    // Held past the wait: status 1, the file as it was.
    std::ofstream(first) << "old";
    held = HoldLock(first);
    const auto start = std::chrono::steady_clock::now();
    const Result refused = RunVarnsRoll(quick);
    const auto waited = std::chrono::steady_clock::now() - start;
    close(held);
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(
        refused.err.find("cannot write to " + first + ": another run is writing it (waited 10 s)"),
        std::string::npos)
        << refused.err;
    EXPECT_GE(waited, std::chrono::seconds(9));
    EXPECT_TRUE(ReadFile(first) == "old") << "a refused run changed the file";
    std::vector<std::string> names = {"alone", "first", "log", "second"};
#if !defined(VARNSGEN_SANITIZED)
    names.push_back("slow.log");  // the slow run's messages, above
#endif
    EXPECT_EQ(scratch.Names(), names);
}

// An I/O error while the new text is copied in (pwrite fails, by a preloaded library): the
// old text is written back from its copy and the message says so; when that fails too, the
// message says that the file holds part of the new text.
TEST(VarnsRollTarget, AnIoErrorDuringTheCopyWritesTheOldTextBack) {
#if defined(VARNSGEN_SANITIZED)
    GTEST_SKIP() << "a sanitized varns-roll takes no preloaded library before its runtime";
#endif
    const Scratch scratch("io-error");
    const std::string first = scratch / "first";
    const std::string old = "the old text\n";
    // pwrite 1 keeps the old text; 2 to 4 copy the new one (about 210 kB) in 64 KiB blocks.
    struct Case {
        const char* until;  // the last failing call, from the third on
        const char* message;
        bool kept;
    };
    for (const Case& c :
         {Case{"3", "Input/output error; its old text was written back", true},
          Case{"99",
               "Input/output error; its old text could not be written back, and it holds part "
               "of the new text",
               false}}) {
        SCOPED_TRACE(c.until);
        std::ofstream(first, std::ios::binary) << old;
        fs::remove(scratch / "second");
        fs::create_hard_link(first, scratch / "second");
        const Result result =
            RunShell(std::string("LD_PRELOAD=") + Quote(FAILING_PWRITE) +
                     " FAIL_PWRITE_FROM=3 FAIL_PWRITE_UNTIL=" + c.until + " " +
                     Command({"-n", "200", "--seed", "5", "--json", "-o", first}));
        EXPECT_EQ(result.status, 1);
        EXPECT_NE(result.err.find("cannot write to " + first + ": " + c.message), std::string::npos)
            << result.err;
        EXPECT_EQ(ReadFile(scratch / "second") == old, c.kept);
    }
}

TEST(VarnsRollTarget, DashIsStandardOutput) {
    const Scratch scratch("dash");
    const Result result =
        RunShell("cd " + Quote(scratch.dir.string()) + " && " + Command(RollTo("-")));
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, Rolled());
    EXPECT_EQ(scratch.Names(), std::vector<std::string>{});
}

// Another user (65534) is refused, before anything rolls, a file or a folder they may not
// write; what they may write goes through as for root.
TEST(VarnsRollTarget, AnotherUserIsRefusedWhatTheyMayNotWrite) {
    const Scratch scratch("other-user");
    const std::string as_other = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    if (geteuid() != 0 || RunShell(as_other + "test -x " + Quote(VARNS_ROLL) + " -a -r " +
                                   Quote(BUILT_PLUGIN) + " -a -x " + Quote(scratch.dir.string()))
                                  .status != 0) {
        GTEST_SKIP() << "cannot run varns-roll as user 65534 here (needs root and setpriv, and "
                        "the build and the temporary folder readable by all)";
    }
    const std::string theirs = scratch / "theirs";  // root's folder: 65534 may not write it
    const std::string mine = scratch / "mine";      // 65534's own folder
    fs::create_directories(theirs);
    fs::create_directories(mine);
    ASSERT_EQ(chown(mine.c_str(), 65534, 65534), 0);
    const auto file_of_65534 = [](const std::string& path, mode_t mode) {
        std::ofstream(path) << "old";
        EXPECT_EQ(chown(path.c_str(), 65534, 65534), 0);
        EXPECT_EQ(chmod(path.c_str(), mode), 0);
    };
    file_of_65534(mine + "/read-only", 0444);
    file_of_65534(theirs + "/writable", 0644);  // but not its folder
    file_of_65534(mine + "/target", 0644);
    fs::create_symlink("../mine/target", theirs + "/link");
    file_of_65534(theirs + "/first", 0644);  // a file of two names in a folder not theirs
    fs::create_hard_link(theirs + "/first", theirs + "/second");

    const auto run = [&](const std::string& target) {
        std::vector<std::string> args = RollTo(target);
        args.insert(args.end(), {"--plugin", BUILT_PLUGIN});
        return RunShell(as_other + Command(args));
    };
    for (const std::string& target : {mine + "/read-only", theirs + "/writable", theirs + "/new"}) {
        const Result refused = run(target);
        EXPECT_EQ(refused.status, 1) << target;
        EXPECT_NE(refused.err.find("cannot write to " + target + ": Permission denied"),
                  std::string::npos)
            << refused.err;
    }
    EXPECT_EQ(ReadFile(mine + "/read-only"), "old");
    EXPECT_EQ(ReadFile(theirs + "/writable"), "old");

    // The temporary file goes beside the file that a link names, not beside the link.
    const Result linked = run(theirs + "/link");
    EXPECT_EQ(linked.status, 0) << linked.err;
    EXPECT_EQ(ReadFile(mine + "/target"), Rolled());
    // A file of several names needs no new name in its folder.
    const Result in_place = run(theirs + "/first");
    EXPECT_EQ(in_place.status, 0) << in_place.err;
    EXPECT_EQ(ReadFile(theirs + "/second"), Rolled());
    EXPECT_EQ(Scratch::Listing(theirs),
              (std::vector<std::string>{"first", "link", "second", "writable"}));
    EXPECT_EQ(Scratch::Listing(mine), (std::vector<std::string>{"read-only", "target"}));
}

}  // namespace

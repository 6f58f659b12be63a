/*
 * Runs the zefra executable in case folders, either serially or under mpirun, and turns its output
 * into numbers for comparison. run_on_ranks goes through the shell and keeps the exit status and
 * standard error. run_with_signal_to_one_rank forks mpirun itself, polls the caller's readiness
 * check, finds the target rank's process through /proc with rank_process, signals it and waits
 * against one deadline. The remaining helpers copy case files and parse logs into numbers and
 * records that compare_records measures against each other.
 */
#include "tests/support/rank_runs.h"

#ifdef ZEFRA_MPI

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <thread>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <sstream>

#include "tests/support/case_folder.h"

namespace zefra::test {

namespace fs = std::filesystem;

std::string RankRun::file(const std::string& name) const
{
    return read_file(folder + "/" + name);
}

RankRun run_on_ranks(const std::string& folder, int ranks)
{
    std::string command = "cd '" + folder + "' && ";
    if (ranks > 0) {
        // CI runs as root, which mpirun refuses unless told.
        if (geteuid() == 0) command += "OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1 ";
        command += std::string(ZEFRA_MPIEXEC) + " --oversubscribe --bind-to none -np " + std::to_string(ranks) + " ";
    }
    command += std::string(ZEFRA_EXE) + " >/dev/null 2>stderr.txt";
    RankRun r;
    r.folder = folder;
    const int status = std::system(command.c_str());
    // The exit code is cast to signed char, so 255 reads as -1. A run ended by a signal gives
    // -1000, the same value as an unset RankRun.
    r.status = WIFEXITED(status) ? static_cast<signed char>(WEXITSTATUS(status)) : -1000;
    r.stderr_text = read_file(folder + "/stderr.txt");
    return r;
}

pid_t rank_process(const std::string& folder, int target)
{
    std::error_code error;
    // Canonical paths are needed so they can equal the targets of /proc exe and cwd links. On
    // error they stay empty and match nothing.
    const fs::path exe = fs::canonical(ZEFRA_EXE, error), where = fs::canonical(folder, error);
    const std::string wanted = "OMPI_COMM_WORLD_RANK=" + std::to_string(target);
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        // Only all-digit entries in /proc are processes.
        if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) continue;
        std::error_code e;
        // An unreadable link, such as another user's process, sets e and skips the entry.
        if (fs::read_symlink(entry.path() / "exe", e) != exe || e) continue;
        if (fs::read_symlink(entry.path() / "cwd", e) != where || e) continue;
        const std::string environment = read_file(entry.path().string() + "/environ");
        std::size_t at = 0;
        // environ holds entries separated by NUL. compare needs the whole entry to match, so rank
        // 1 does not match OMPI_COMM_WORLD_RANK=10.
        for (std::size_t end; (end = environment.find('\0', at)) != std::string::npos; at = end + 1)
            if (environment.compare(at, end - at, wanted) == 0) return static_cast<pid_t>(std::stol(name));
    }
    return 0;
}

int run_with_signal_to_one_rank(const std::string& folder, int ranks, int target, int signal, const std::function<bool()>& ready, int limit)
{
    const std::string count = std::to_string(ranks);
    const pid_t pid = fork();
    if (pid == 0) {
        // The child's exit codes 97, 99 and 98 mark chdir, redirect and exec failures. The parent
        // reports them as mpirun's exit status.
        if (chdir(folder.c_str()) != 0) _exit(97);
        if (!std::freopen("stderr.txt", "w", stderr) || !std::freopen("/dev/null", "w", stdout)) _exit(99);
        if (geteuid() == 0) {
            setenv("OMPI_ALLOW_RUN_AS_ROOT", "1", 1);
            setenv("OMPI_ALLOW_RUN_AS_ROOT_CONFIRM", "1", 1);
        }
        execl(ZEFRA_MPIEXEC, ZEFRA_MPIEXEC, "--oversubscribe", "--bind-to", "none", "-np", count.c_str(), ZEFRA_EXE, static_cast<char*>(nullptr));
        _exit(98);
    }
    // A failed fork gives -3.
    if (pid < 0) return -3;
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::seconds(limit);
    int status = 0;
    // Polled rather than slept: a loaded machine may take long to start.
    bool signalled = false;
    while (Clock::now() < deadline && !signalled) {
        if (waitpid(pid, &status, WNOHANG) == pid) return -1;  // it ended on its own
        if (ready()) {
            // The rank may not exist yet while mpirun is still starting it, so polling goes on.
            // The loop counts as signalled only when kill succeeds.
            if (const pid_t rank = rank_process(folder, target); rank > 0) signalled = kill(rank, signal) == 0;
        }
        if (!signalled) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The run's end is awaited against the same deadline, not a fresh limit.
    while (Clock::now() < deadline) {
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Stuck: mpirun ends its ranks on SIGTERM, or is killed.
    kill(pid, SIGTERM);
    // SIGTERM gets up to 100 × 100 ms, about 10 s.
    for (int n = 0; n < 100 && waitpid(pid, &status, WNOHANG) != pid; ++n) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // waitpid gives 0 only while mpirun still runs. A child already reaped gives -1, so SIGKILL is
    // skipped.
    if (waitpid(pid, &status, WNOHANG) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    return -2;
}

void copy_case(const std::string& from, const std::string& folder, const std::vector<std::string>& names)
{
    fs::create_directories(folder);
    // Overwriting lets a folder be reused. A missing source file throws.
    for (const std::string& name : names) fs::copy_file(from + "/" + name, folder + "/" + name, fs::copy_options::overwrite_existing);
}

int zefra_end_lines(const std::string& text)
{
    int n = 0;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) n += line.rfind("zefra: ", 0) == 0;
    return n;
}

std::vector<double> numbers_after(const std::string& text, const std::string& label)
{
    std::vector<double> v;
    for (std::size_t at = text.find(label); at != std::string::npos; at = text.find(label, at + label.size()))
        v.push_back(std::strtod(text.c_str() + at + label.size(), nullptr));
    return v;
}

std::vector<std::vector<double>> numeric_records(const std::string& text, const std::string& skip_prefix)
{
    std::vector<std::vector<double>> records;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!skip_prefix.empty()) {
            // With a prefix, only lines that start with it count, and the prefix is stripped
            // first.
            if (line.rfind(skip_prefix, 0) != 0) continue;
            line.erase(0, skip_prefix.size());
        } else {
            const std::size_t first = line.find_first_not_of(' ');
            // Without a prefix, blank lines and lines not starting with a digit or '-' are
            // skipped. A leading '+' is not accepted.
            if (first == std::string::npos || !(std::isdigit(static_cast<unsigned char>(line[first])) || line[first] == '-')) continue;
        }
        std::replace(line.begin(), line.end(), ',', ' ');
        std::vector<double> record;
        std::istringstream fields(line);
        // Reading stops at the first field that is not a number. For example, "1,2.5,abc,3" gives
        // {1, 2.5}.
        for (double x; fields >> x;) record.push_back(x);
        records.push_back(record);
    }
    return records;
}

Difference compare_records(const std::vector<std::vector<double>>& a, const std::vector<std::vector<double>>& b, std::size_t first,
                           std::size_t last)
{
    Difference d;
    // Tables with different record counts, or an empty a, give infinity.
    if (a.size() != b.size() || a.empty()) return {std::numeric_limits<double>::infinity(), 0.0};
    for (std::size_t r = 0; r < a.size(); ++r) {
        if (a[r].size() != b[r].size()) return {std::numeric_limits<double>::infinity(), 0.0};
        // The columns are clipped to each record's length, so a first past the end adds nothing.
        // magnitude is taken from a alone.
        for (std::size_t c = first; c < std::min(last, a[r].size()); ++c) {
            d.largest = std::max(d.largest, std::fabs(a[r][c] - b[r][c]));
            d.magnitude = std::max(d.magnitude, std::fabs(a[r][c]));
        }
    }
    return d;
}

}  // namespace zefra::test

#endif

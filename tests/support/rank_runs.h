// Test support for whole runs of the real executable on MPI ranks (the build
// with -DZEFRA_MPI=ON): a case folder of its own per run, zefra started
// there under mpirun (or without it, the serial run to compare with), and
// the figures the comparisons need from its log and end line.
#pragma once

#ifdef ZEFRA_MPI

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace zefra::test {

// One finished run in its folder.
struct RankRun {
    int status = -1000;
    std::string folder, stderr_text;
    std::string file(const std::string& name) const;
    std::string log() const { return file("boogie"); }
};

// Runs zefra in `folder`, which holds its case already, on `ranks` MPI ranks
// (0: without mpirun).
RankRun run_on_ranks(const std::string& folder, int ranks);

// Starts zefra on `ranks` ranks in `folder` (standard error to stderr.txt),
// waits until `ready()` (polled), sends `signal` to the process of rank
// `target` alone and waits for the run to end.  Returns the exit status of
// mpirun; -1 when the run ended before it was ready, -2 when it was not
// ready or did not end within `limit` seconds (mpirun is then ended with all
// its ranks).
int run_with_signal_to_one_rank(const std::string& folder, int ranks, int target, int signal, const std::function<bool()>& ready,
                                int limit = 120);

// The process of rank `target` of zefra running in `folder`, 0 when none is
// found: its executable is zefra's, its working folder `folder`, and mpirun
// gave it the rank in its environment.
pid_t rank_process(const std::string& folder, int target);

// Makes `folder` and copies the files `names` of the folder `from` into it.
void copy_case(const std::string& from, const std::string& folder, const std::vector<std::string>& names);

// The end lines of zefra among the lines of standard error (mpirun adds its own).
int zefra_end_lines(const std::string& text);

// The numbers after every occurrence of `label` in `text`, in order.
std::vector<double> numbers_after(const std::string& text, const std::string& label);

// The numbers of the lines of `text` that begin with a digit or a sign (the
// records of the restart files, the rows of a table of values separated by
// commas), or of the lines that begin with `skip_prefix` after it (the
// records of the bed-change and result files); one vector per line.
std::vector<std::vector<double>> numeric_records(const std::string& text, const std::string& skip_prefix = "");

// The largest difference of two tables of records of the same shape, over
// the columns first ... last - 1 of every record (to its end with the
// default), and the largest magnitude of `a` there.  Tables of different
// shapes give infinity.
struct Difference {
    double largest = 0.0, magnitude = 0.0;
};
Difference compare_records(const std::vector<std::vector<double>>& a, const std::vector<std::vector<double>>& b, std::size_t first,
                           std::size_t last = static_cast<std::size_t>(-1));

}  // namespace zefra::test

#endif

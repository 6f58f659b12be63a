#include "tests/support/rank_runs.h"

#ifdef ZEFRA_MPI

#include <sys/wait.h>
#include <unistd.h>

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
    r.status = WIFEXITED(status) ? static_cast<signed char>(WEXITSTATUS(status)) : -1000;
    r.stderr_text = read_file(folder + "/stderr.txt");
    return r;
}

void copy_case(const std::string& from, const std::string& folder, const std::vector<std::string>& names)
{
    fs::create_directories(folder);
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
            if (line.rfind(skip_prefix, 0) != 0) continue;
            line.erase(0, skip_prefix.size());
        } else {
            const std::size_t first = line.find_first_not_of(' ');
            if (first == std::string::npos || !(std::isdigit(static_cast<unsigned char>(line[first])) || line[first] == '-')) continue;
        }
        std::replace(line.begin(), line.end(), ',', ' ');
        std::vector<double> record;
        std::istringstream fields(line);
        for (double x; fields >> x;) record.push_back(x);
        records.push_back(record);
    }
    return records;
}

Difference compare_records(const std::vector<std::vector<double>>& a, const std::vector<std::vector<double>>& b, std::size_t first,
                           std::size_t last)
{
    Difference d;
    if (a.size() != b.size() || a.empty()) return {std::numeric_limits<double>::infinity(), 0.0};
    for (std::size_t r = 0; r < a.size(); ++r) {
        if (a[r].size() != b[r].size()) return {std::numeric_limits<double>::infinity(), 0.0};
        for (std::size_t c = first; c < std::min(last, a[r].size()); ++c) {
            d.largest = std::max(d.largest, std::fabs(a[r][c] - b[r][c]));
            d.magnitude = std::max(d.magnitude, std::fabs(a[r][c]));
        }
    }
    return d;
}

}  // namespace zefra::test

#endif

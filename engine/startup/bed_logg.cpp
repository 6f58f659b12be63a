// Stored bed changes.  `loggfil.pre` holds blocks, each starting with "T" and
// its time, then one line per cell beginning with "a": the cell indices, the
// bed level change of the cell and the bed grain fractions.  At the end of a
// block the cell changes are moved to the bed nodes and added to the bed (so
// the blocks add up), never below the lower bed limit; the nodes of each
// column then keep their relative places between the new bed and the water
// level, and a column shallower than TSCMinDepth gets its top raised to that
// depth above the bed.  The moved bed is written to `koordina.new`.  The file
// is used whole or not at all: it is checked to its closing line before any
// node moves, and a file with a bad line is named in the log and the end line.
#include "engine/startup/bed_logg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/common/boogie.h"
#include "engine/common/run_account.h"
#include "engine/grid/ranks.h"
#include "engine/input/text_scanner.h"
#include "engine/output/bed_change_file.h"
#include "engine/output/grid_file.h"
#include "engine/state/fields.h"
#include "engine/state/state_flow.h"
#include "engine/state/state_grid.h"
#include "engine/state/state_sediment.h"

namespace zefra {

namespace {

constexpr int MaxBlocks = 500;
constexpr double LargestBedChange = 10000.0;  // m, in one block

// Mean of the cell changes around node (i, j).  Inside the grid each cell
// weighs with 1 / sqrt(plan area), so that small cells, which change more for
// the same volume, do not dominate; at the edges the cells weigh equally.
double node_change(const std::vector<double>& change, int i, int j)
{
    const bool interior = i >= 2 && i <= xnumber - 1 && j >= 2 && j <= ynumber - 1;
    double sum = 0.0, weights = 0.0;
    for (int ci = i; ci <= i + 1; ++ci)
        for (int cj = j; cj <= j + 1; ++cj) {
            if (ci < 2 || ci > xnumber || cj < 2 || cj > ynumber) continue;
            const double w = interior ? 1.0 / std::sqrt(std::max(m_armap[ci][cj], 1e-20)) : 1.0;
            sum += change[static_cast<std::size_t>(ci) * (ynumber + 2) + cj] * w;
            weights += w;
        }
    return weights > 0.0 ? sum / weights : 0.0;
}

// Adds one block's changes to the bed nodes and re-levels the columns.
void apply_block(const std::vector<double>& change)
{
    std::vector<double> node_delta(static_cast<std::size_t>(xnumber + 2) * (ynumber + 2), 0.0);
    for (int i = 1; i <= xnumber; ++i)
        for (int j = 1; j <= ynumber; ++j) node_delta[static_cast<std::size_t>(i) * (ynumber + 2) + j] = node_change(change, i, j);
    for (int i = 1; i <= xnumber; ++i)
        for (int j = 1; j <= ynumber; ++j) {
            const double old_bed = zval[i][j][1], old_top = zval[i][j][znumber];
            double bed = old_bed + node_delta[static_cast<std::size_t>(i) * (ynumber + 2) + j];
            if (bed < Surfaces[3][i][j]) bed = old_bed;  // never below the lower limit
            const double top = std::max(old_top, bed + TSCMinDepth);
            const double height = old_top - old_bed;
            for (int k = 2; k < znumber; ++k) {
                const double fraction = std::fabs(height) > 1e-12 ? (zval[i][j][k] - old_bed) / height : (k - 1.0) / (znumber - 1);
                zval[i][j][k] = bed + fraction * (top - bed);
            }
            zval[i][j][0] = zval[i][j][1] = bed;  // line 0 is the bed that koosurf and the bed plots carry
            zval[i][j][znumber] = top;
        }
}

// The parts of one line, split at white space.
std::vector<std::string> words_of(const std::string& line)
{
    std::vector<std::string> words;
    std::size_t at = 0;
    while (true) {
        at = line.find_first_not_of(" \t\r\f\v", at);
        if (at == std::string::npos) break;
        const std::size_t end = line.find_first_of(" \t\r\f\v", at);
        words.push_back(line.substr(at, end == std::string::npos ? std::string::npos : end - at));
        at = end;
    }
    return words;
}

// A number the engine computes with, as every input file gives them.
bool number(const std::string& word, double& value)
{
    char* end = nullptr;
    value = std::strtod(word.c_str(), &end);
    const double magnitude = std::fabs(value);
    return end != word.c_str() && *end == '\0' && std::isfinite(value) && magnitude <= LargestInputMagnitude &&
           !(magnitude > 0.0 && magnitude < SmallestInputMagnitude);
}

bool index(const std::string& word, int& value)
{
    char* end = nullptr;
    const long v = std::strtol(word.c_str(), &end, 10);
    value = static_cast<int>(std::clamp(v, -1L, 1000000000L));
    return end != word.c_str() && *end == '\0';
}

// One record of the file: a block's time, or one cell's change and fractions.
struct BedRecord {
    bool time = false;
    double value = 0.0;  // the time, or the change of the cell
    int i = 0, j = 0;
    double fraction[SizeCapacity] = {};
};

// Reads the whole of `loggfil.pre` and hands every record to `take` in file
// order.  The file is whole when every line is a block's "T time [seconds]",
// a record "a i j change" with one fraction per size of this run for a cell
// of the grid (once per block, the change within 10 km, the fractions from
// 0 to 1), a blank line or, last, the closing line.  Returns "" for a whole
// file, else what is wrong with which line; `take` is then called for no
// record beyond it, so a caller that must not act on part of the file reads
// it twice: once to check, once to take.
template <typename Take>
std::string read_records(Take take)
{
    std::string bytes;
    std::FILE* fp = open_input(StoredBedChangeFile, "rb", bytes);
    if (!fp) return "it cannot be opened";
    const int sizes = std::min(lnumber, SizeCapacity - 1);
    std::vector<char> seen(static_cast<std::size_t>(xnumber + 2) * (ynumber + 2), 0);
    std::string why, line;
    long number_of_line = 0;
    int blocks = 0;
    bool closed = false;
    for (int c = 0; why.empty() && c != EOF;) {
        line.clear();
        while ((c = std::fgetc(fp)) != EOF && c != '\n') line += static_cast<char>(c);
        if (c == EOF && line.empty()) break;
        ++number_of_line;
        const std::vector<std::string> words = words_of(line);
        if (words.empty()) continue;
        char where[96];
        std::snprintf(where, sizeof where, "line %ld (\"%.40s%s\"): ", number_of_line, line.c_str(), line.size() > 40 ? "..." : "");
        BedRecord record;
        if (closed) {
            why = std::string(where) + "something follows the closing line";
        } else if (line.find_first_not_of(" \t") == line.find(BedChangeEndLine) && words_of(BedChangeEndLine) == words) {
            closed = true;
        } else if (words[0] == "T") {
            record.time = true;
            if (words.size() < 2 || words.size() > 3 || !number(words[1], record.value) || (words.size() == 3 && words[2] != "seconds"))
                why = std::string(where) + "a block starts with \"T time seconds\"";
            else if (++blocks > MaxBlocks)
                why = std::string(where) + "more than " + std::to_string(MaxBlocks) + " blocks";
            else
                std::fill(seen.begin(), seen.end(), 0);
            if (why.empty()) take(record);
        } else if (words[0] == "a") {
            const bool counted = words.size() == static_cast<std::size_t>(4 + sizes);
            bool numbers = counted && index(words[1], record.i) && index(words[2], record.j) && number(words[3], record.value);
            for (int l = 1; numbers && l <= sizes; ++l) numbers = number(words[3 + l], record.fraction[l]);
            const bool cell = record.i >= 2 && record.i <= xnumber && record.j >= 2 && record.j <= ynumber;
            bool fractions = true;
            for (int l = 1; l <= sizes; ++l) fractions = fractions && record.fraction[l] >= 0.0 && record.fraction[l] <= 1.0;
            if (blocks == 0)
                why = std::string(where) + "a cell record before the first block's line \"T time\"";
            else if (!counted)
                why = std::string(where) + "a cell record is \"a i j change\" and " + std::to_string(sizes) + " fraction" + (sizes == 1 ? "" : "s") +
                      ", one per grain size of this run";
            else if (!numbers)
                why = std::string(where) + "a field is no number";
            else if (!cell)
                why = std::string(where) + "no cell of this grid (i 2 to " + std::to_string(xnumber) + ", j 2 to " + std::to_string(ynumber) + ")";
            else if (seen[static_cast<std::size_t>(record.i) * (ynumber + 2) + record.j]++)
                why = std::string(where) + "the cell is given twice in one block";
            else if (std::fabs(record.value) > LargestBedChange)
                why = std::string(where) + "a bed change of more than 10 km";
            else if (!fractions)
                why = std::string(where) + "a fraction outside 0 to 1";
            else
                take(record);
        } else {
            why = std::string(where) + "no record of stored bed changes";
        }
    }
    std::fclose(fp);
    if (why.empty() && !closed) why = std::string("it does not end with the line \"") + BedChangeEndLine + "\" (cut short, or written by hand without it)";
    return why;
}

}  // namespace

void bed_logg()
{
    Boogie log;
    log.require(-3);
    if (!readable_file(StoredBedChangeFile)) {
        log.print("\nNo loggfile observed\n\n");
        return;
    }
    // The file is checked whole before any node moves.
    const std::string why = read_records([](const BedRecord&) {});
    if (!why.empty()) {
        log.print("Error, %s is refused: %s; no stored bed change is used\n", StoredBedChangeFile, why.c_str());
        account_warning("'%s' refused: %s; the bed is that of the grid", StoredBedChangeFile, why.c_str());
        return;
    }
    if (TSCMinDepth <= 0.0) {
        const int jm = ynumber / 2 + 1;
        double sum = 0.0;
        for (int i = 2; i <= xnumber; ++i) sum += m_dist_x[i][jm][znumber];
        TSCMinDepth = 0.03 * sum / std::max(xnumber - 1, 1);
    }
    const int sizes = std::min(lnumber, SizeCapacity - 1);
    std::vector<double> change(static_cast<std::size_t>(xnumber + 2) * (ynumber + 2));
    int blocks = 0;
    read_records([&](const BedRecord& record) {
        if (record.time) {
            if (blocks++ > 0) apply_block(change);
            stime = record.value;
            log.print("\nLoggfile, time = %lf \n\n", stime);
            std::fill(change.begin(), change.end(), 0.0);
            return;
        }
        for (int l = 1; l <= sizes; ++l) bedgrain[l][record.i][record.j] = record.fraction[l];
        bedlevchange[0][record.i][record.j] = record.value;
        change[static_cast<std::size_t>(record.i) * (ynumber + 2) + record.j] = record.value;
    });
    if (blocks > 0) apply_block(change);
    // The moved bed, for a later run to read as its grid.
    if (blocks > 0) writekoor();
}

}  // namespace zefra

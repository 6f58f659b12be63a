// Reading the restart files of the concentrations, the bed layers and the
// water-quality components.  The readers take whitespace-separated fields,
// collect a whole file first and store it only when every record is valid,
// so that a damaged file leaves the set-up values as they were.
#include "engine/input/restart_files.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/common/status.h"
#include "engine/grid/ranks.h"
#include "engine/input/text_scanner.h"
#include "engine/state/fields.h"
#include "engine/state/state_grid.h"
#include "engine/state/state_quality.h"
#include "engine/state/state_sediment.h"

namespace zefra {

namespace {

int sizes()
{
    return std::min(lnumber, SizeCapacity - 1);
}

// Whitespace-separated fields of a text file.
class Fields {
public:
    explicit Fields(const char* name) : fp_(open_input(name, "r", bytes_)) {}
    ~Fields()
    {
        if (fp_) std::fclose(fp_);
    }
    Fields(const Fields&) = delete;
    Fields& operator=(const Fields&) = delete;

    bool is_open() const { return fp_ != nullptr; }

    // Matches the header text; each blank or line end in it matches any run
    // of white space in the file, including none.
    bool header(const char* text)
    {
        for (const char* t = text; *t; ++t) {
            if (std::isspace(static_cast<unsigned char>(*t))) {
                skip_space();
                continue;
            }
            if (std::fgetc(fp_) != static_cast<unsigned char>(*t)) return false;
        }
        return true;
    }

    // The next field; false at the end of the file.
    bool next(std::string& field)
    {
        skip_space();
        field.clear();
        for (int c = std::fgetc(fp_); c != EOF && !std::isspace(c); c = std::fgetc(fp_)) field += static_cast<char>(c);
        return !field.empty();
    }

    bool integer(int& value)
    {
        std::string field;
        if (!next(field)) return false;
        char* end = nullptr;
        errno = 0;
        const long v = std::strtol(field.c_str(), &end, 10);
        if (*end != '\0' || errno != 0 || v < -2147483647L || v > 2147483647L) return false;
        value = static_cast<int>(v);
        return true;
    }

    // A number the engine computes with: not NaN, not infinite, within the
    // magnitudes of the input files.
    bool real(double& value)
    {
        std::string field;
        if (!next(field)) return false;
        char* end = nullptr;
        value = std::strtod(field.c_str(), &end);
        const double magnitude = std::fabs(value);
        return *end == '\0' && std::isfinite(value) && !(magnitude > LargestInputMagnitude) &&
               !(magnitude > 0.0 && magnitude < SmallestInputMagnitude);
    }

    // The closing line, with the mark of its write (none in files of the
    // first writers of the line), and nothing after it.
    bool closed(std::string& mark)
    {
        skip_space();
        if (!header(RestartEndLine)) return false;
        mark.clear();
        for (int c = std::fgetc(fp_); c != EOF && c != '\n'; c = std::fgetc(fp_))
            if (!std::isspace(c)) mark += static_cast<char>(c);
        return at_end();
    }

    bool at_end()
    {
        skip_space();
        const int c = std::fgetc(fp_);
        if (c == EOF) return true;
        std::ungetc(c, fp_);
        return false;
    }

private:
    void skip_space()
    {
        int c;
        while ((c = std::fgetc(fp_)) != EOF && std::isspace(c)) {
        }
        if (c != EOF) std::ungetc(c, fp_);
    }

    std::string bytes_;  // on ranks: the file as the first rank read it
    std::FILE* fp_;
};

// Records of a cell file: i, j, k and `values` numbers each, collected
// before anything is stored.
struct CellRecords {
    std::vector<int> index;      // i, j, k of each record
    std::vector<double> value;   // `values` numbers of each record
};

// Reads the cell records of `name`: one for every cell the writer writes
// (i = 1 ... x+1, j = 1 ... y+1, k = 2 ... z), in any order, each value
// within [low, high], then the closing line.
RestartRead read_cells(const char* name, int values, double low, double high, CellRecords& records, std::string& why, std::string& mark)
{
    Fields file(name);
    if (!file.is_open()) return RestartRead::Missing;
    if (!file.header(CellRestartHeader)) return why = "its first lines are not those of the file", RestartRead::Unreadable;
    const long expected = static_cast<long>(xnumber + 1) * (ynumber + 1) * (znumber - 1);
    std::vector<char> seen(static_cast<std::size_t>(xnumber + 2) * (ynumber + 2) * (znumber + 2), 0);
    for (long n = 0; n < expected; ++n) {
        int i, j, k;
        if (!file.integer(i) || !file.integer(j) || !file.integer(k)) {
            why = "it holds " + std::to_string(n) + " of the " + std::to_string(expected) + " cells of the grid";
            return RestartRead::Unreadable;
        }
        if (i < 1 || i > xnumber + 1 || j < 1 || j > ynumber + 1 || k < 2 || k > znumber) return RestartRead::OutsideGrid;
        char& once = seen[(static_cast<std::size_t>(i) * (ynumber + 2) + j) * (znumber + 2) + k];
        if (once) return why = "it names cell (" + std::to_string(i) + "," + std::to_string(j) + "," + std::to_string(k) + ") twice", RestartRead::Unreadable;
        once = 1;
        records.index.insert(records.index.end(), {i, j, k});
        for (int m = 0; m < values; ++m) {
            double v;
            if (!file.real(v) || v < low || v > high) {
                why = "the value " + std::to_string(m) + " of cell (" + std::to_string(i) + "," + std::to_string(j) + "," + std::to_string(k) +
                      ") is no number within its range";
                return RestartRead::Unreadable;
            }
            records.value.push_back(v);
        }
    }
    if (!file.closed(mark)) return why = "it does not end with its closing line (cut short, or of another grid)", RestartRead::Unreadable;
    return RestartRead::Read;
}

// Stores collected cell records through `store(n, i, j, k, value)`.
template <class Store>
void store_cells(const CellRecords& records, int values, Store store)
{
    for (std::size_t r = 0; r < records.index.size() / 3; ++r) {
        const int i = records.index[3 * r], j = records.index[3 * r + 1], k = records.index[3 * r + 2];
        for (int n = 0; n < values; ++n) store(n, i, j, k, records.value[r * values + n]);
    }
}

RestartRead read_conres(CellRecords& records, std::string& why, std::string& mark)
{
    // Volume fractions; the solver keeps undershoots of rounding in the water.
    const RestartRead result = read_cells("conres", sizes() + 1, -1e-3, 1.0, records, why, mark);
    if (result == RestartRead::Missing) set_status(mc_message, "have not used 'conres ' file ");
    return result;
}

void store_conres(const CellRecords& records)
{
    store_cells(records, sizes() + 1, [](int l, int i, int j, int k, double v) { conc[l][i][j][k] = v; });
    ConresRead = true;
}

// The columns of `fracres`: their indices and 2 (sizes + 1) numbers each.
struct ColumnRecords {
    std::vector<int> index;
    std::vector<double> value;
};

// Thicknesses not below 0, fractions from 0 to 1, every column once, then
// the closing line.
RestartRead read_fracres(ColumnRecords& records, std::string& why, std::string& mark)
{
    Fields file("fracres");
    if (!file.is_open()) {
        set_status(mc_message, "cannot open file 'fracres' ");
        return RestartRead::Missing;
    }
    if (!file.header(BedRestartHeader)) return why = "its first lines are not those of the file", RestartRead::Unreadable;
    const int layer = sizes() + 1;  // thickness, then the fractions
    const long columns = static_cast<long>(xnumber + 1) * (ynumber + 1);
    std::vector<char> seen(static_cast<std::size_t>(xnumber + 2) * (ynumber + 2), 0);
    for (long n = 0; n < columns; ++n) {
        int i, j;
        if (!file.integer(i) || !file.integer(j)) {
            why = "it holds " + std::to_string(n) + " of the " + std::to_string(columns) + " columns of the grid";
            return RestartRead::Unreadable;
        }
        if (i < 1 || i > xnumber + 1 || j < 1 || j > ynumber + 1) return RestartRead::OutsideGrid;
        char& once = seen[static_cast<std::size_t>(i) * (ynumber + 2) + j];
        if (once) return why = "it names column (" + std::to_string(i) + "," + std::to_string(j) + ") twice", RestartRead::Unreadable;
        once = 1;
        records.index.insert(records.index.end(), {i, j});
        for (int m = 0; m < 2 * layer; ++m) {
            double v;
            const bool thickness = m % layer == 0;
            if (!file.real(v) || v < 0.0 || (!thickness && v > 1.0)) {
                why = std::string(thickness ? "a layer thickness" : "a fraction") + " of column (" + std::to_string(i) + "," + std::to_string(j) +
                      ") is no number within its range";
                return RestartRead::Unreadable;
            }
            records.value.push_back(v);
        }
    }
    if (!file.closed(mark)) return why = "it does not end with its closing line (cut short, or of another grid)", RestartRead::Unreadable;
    return RestartRead::Read;
}

void store_fracres(const ColumnRecords& records)
{
    const int layer = sizes() + 1;
    for (std::size_t n = 0; n < records.index.size() / 2; ++n) {
        const int i = records.index[2 * n], j = records.index[2 * n + 1];
        const double* v = &records.value[n * 2 * layer];
        for (int l = 0; l < layer; ++l) {
            bedgrain[l][i][j] = v[l];
            BedGrainOriginal[l][i][j] = v[layer + l];
        }
    }
    FlagReadFracres = 1;
}

int fracres_code(RestartRead result)
{
    switch (result) {
    case RestartRead::Read: return FracresRead;
    case RestartRead::Missing: return FracresMissing;
    case RestartRead::OutsideGrid: return FracresOutsideGrid;
    case RestartRead::Unreadable: return FracresUnreadable;
    }
    return FracresUnreadable;
}

}  // namespace

RestartRead read_component_restart(const char* name, std::string* why)
{
    CellRecords records;
    std::string reason, mark;
    const RestartRead result = read_cells(name, NoComponents, -LargestInputMagnitude, LargestInputMagnitude, records, reason, mark);
    if (why) *why = reason;
    if (result == RestartRead::Missing) set_statusf(mc_message, "cannot open file '%s' ", name);
    if (result != RestartRead::Read) return result;
    store_cells(records, NoComponents, [](int m, int i, int j, int k, double v) { comp[m][i][j][k] = v; });
    return result;
}

int readConRes(RestartReport& report)
{
    ConresRead = false;
    CellRecords cells;
    ColumnRecords columns;
    std::string conres_mark, fracres_mark;
    report.conres = read_conres(cells, report.conres_why, conres_mark);
    report.fracres = read_fracres(columns, report.fracres_why, fracres_mark);
    // Both files of a restart come from one write: a new conres beside an
    // old fracres (a run killed between the renames) is no restart.
    if (report.conres == RestartRead::Read && report.fracres == RestartRead::Read && conres_mark != fracres_mark) {
        report.conres = report.fracres = RestartRead::Unreadable;
        report.conres_why = report.fracres_why = "conres and fracres are not of one write (the marks of their closing lines differ)";
    }
    if (report.conres == RestartRead::Read) store_conres(cells);
    if (report.fracres == RestartRead::Read) store_fracres(columns);
    return fracres_code(report.fracres);
}

int readConRes()
{
    RestartReport report;
    return readConRes(report);
}

bool conres_present()
{
    return ConresRead;
}

}  // namespace zefra

// Reading the restart files of the concentrations, the bed layers and the
// water-quality components.  The readers take whitespace-separated fields,
// collect a whole file first and store it only when every record is valid,
// so that a damaged file leaves the set-up values as they were.
#include "engine/input/restart_files.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/common/status.h"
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
    explicit Fields(const char* name) : fp_(std::fopen(name, "r")) {}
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

    bool real(double& value)
    {
        std::string field;
        if (!next(field)) return false;
        char* end = nullptr;
        value = std::strtod(field.c_str(), &end);
        return *end == '\0';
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

    std::FILE* fp_;
};

// Records of a cell file: i, j, k and `values` numbers each, collected
// before anything is stored.
struct CellRecords {
    std::vector<int> index;      // i, j, k of each record
    std::vector<double> value;   // `values` numbers of each record
};

// Reads the cell records of `name`: at most one per cell i = 1 ... x+1,
// j = 1 ... y+1, k = 1 ... z+1, in any order, until the file ends.
RestartRead read_cells(const char* name, int values, CellRecords& records)
{
    Fields file(name);
    if (!file.is_open()) return RestartRead::Missing;
    if (!file.header(CellRestartHeader)) return RestartRead::Unreadable;
    const long most = static_cast<long>(xnumber + 1) * (ynumber + 1) * (znumber + 1);
    for (long n = 0; n < most && !file.at_end(); ++n) {
        int i, j, k;
        if (!file.integer(i) || !file.integer(j) || !file.integer(k)) return RestartRead::Unreadable;
        if (i < 1 || i > xnumber + 1 || j < 1 || j > ynumber + 1 || k < 1 || k > znumber + 1) return RestartRead::OutsideGrid;
        records.index.insert(records.index.end(), {i, j, k});
        for (int m = 0; m < values; ++m) {
            double v;
            if (!file.real(v)) return RestartRead::Unreadable;
            records.value.push_back(v);
        }
    }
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

RestartRead read_conres()
{
    const int values = sizes() + 1;  // the total, then every size
    CellRecords records;
    const RestartRead result = read_cells("conres", values, records);
    if (result == RestartRead::Missing) set_status(mc_message, "have not used 'conres ' file ");
    if (result != RestartRead::Read) return result;
    store_cells(records, values, [](int l, int i, int j, int k, double v) { conc[l][i][j][k] = v; });
    return result;
}

RestartRead read_fracres()
{
    Fields file("fracres");
    if (!file.is_open()) {
        set_status(mc_message, "cannot open file 'fracres' ");
        return RestartRead::Missing;
    }
    if (!file.header(BedRestartHeader)) return RestartRead::Unreadable;
    const int layer = sizes() + 1;  // thickness, then the fractions
    const long columns = static_cast<long>(xnumber + 1) * (ynumber + 1);
    std::vector<int> index;
    std::vector<double> value;
    for (long n = 0; n < columns; ++n) {
        int i, j;
        if (!file.integer(i) || !file.integer(j)) return RestartRead::Unreadable;
        if (i < 1 || i > xnumber + 1 || j < 1 || j > ynumber + 1) return RestartRead::OutsideGrid;
        index.insert(index.end(), {i, j});
        for (int m = 0; m < 2 * layer; ++m) {
            double v;
            if (!file.real(v)) return RestartRead::Unreadable;
            value.push_back(v);
        }
    }
    for (long n = 0; n < columns; ++n) {
        const int i = index[2 * n], j = index[2 * n + 1];
        const double* v = &value[n * 2 * layer];
        for (int l = 0; l < layer; ++l) {
            bedgrain[l][i][j] = v[l];
            BedGrainOriginal[l][i][j] = v[layer + l];
        }
    }
    FlagReadFracres = 1;
    return RestartRead::Read;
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

RestartRead read_component_restart(const char* name)
{
    CellRecords records;
    const RestartRead result = read_cells(name, NoComponents, records);
    if (result == RestartRead::Missing) set_statusf(mc_message, "cannot open file '%s' ", name);
    if (result != RestartRead::Read) return result;
    store_cells(records, NoComponents, [](int m, int i, int j, int k, double v) { comp[m][i][j][k] = v; });
    return result;
}

int readConRes(RestartReport& report)
{
    report.conres = read_conres();
    report.fracres = read_fracres();
    return fracres_code(report.fracres);
}

int readConRes()
{
    RestartReport report;
    return readConRes(report);
}

bool conres_present()
{
    return readable_file("conres");
}

}  // namespace zefra

// The files `porosity` (the porous layer of single columns) and `vegdata`
// (plants of single columns).  Both are read to their end once per run, on
// the first call of their source terms; records outside the grid or short of
// numbers are skipped with a log line, so that one bad line does not lose the
// rest of the file.
#include "engine/input/porous_files.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/common/boogie.h"
#include "engine/common/run_account.h"
#include "engine/common/run_exit.h"
#include "engine/common/status.h"
#include "engine/input/text_scanner.h"
#include "engine/state/fields.h"
#include "engine/state/state_grid.h"
#include "engine/state/state_porous.h"

namespace zefra {

namespace {

// ---------------------------------------------------------------------------
// porosity
// ---------------------------------------------------------------------------

// A bed roughness beyond the bed cell is cut to it, and where the roughness
// is thicker than the layer it becomes a layer of its own; the levels must
// rise, the porosities should.
void check_layers(Boogie& log)
{
    for (int i = 2; i <= xnumber; ++i)
        for (int j = 2; j <= ynumber; ++j) {
            const Field1 L = LevPorosBed[i][j], P = PorosityBed[i][j];
            const double h = Xks[i][j];
            if (h > 2.0 * blevel[i][j]) {
                Xks[i][j] = 2.0 * blevel[i][j];
                if (h > L[3] - L[0])
                    set_porous_layer(i, j, {L[0], L[0] + 0.33 * h, L[0] + 0.67 * h, L[0] + h}, {MinPorosity, RoughPoros1, RoughPoros2, P[3]});
            }
            for (int m = 1; m < 4; ++m)
                if (L[m - 1] > L[m]) {
                    log.print("Error in levels of porosity, i,j,k=%d %d %d\n", i, j, m);
                    log.print("Values : %e < %e\n", L[m], L[m - 1]);
                    // The end line names the fault, not the values.
                    log.print("Error in file 'porosity': the levels of column (%d,%d) must rise, but level %d (%g m) lies below level %d (%g m)\n",
                              i, j, m, L[m], m - 1, L[m - 1]);
                    log.close();
                    end_run(-3);
                }
            for (int m = 1; m < 4; ++m)
                if (P[m - 1] > P[m]) {
                    log.print("Warning,  in porosity values, i,j,k=%d %d %d\n", i, j, m);
                    log.print("Values : %e < %e\n", P[m], P[m - 1]);
                }
        }
}

// ---------------------------------------------------------------------------
// vegdata
// ---------------------------------------------------------------------------

// Up to `wanted` numbers on the rest of the line; the count found, and the
// line taken whole.
int numbers_on_line(TextScanner& file, double* out, int wanted)
{
    int count = 0;
    while (true) {
        while (file.peek() == ' ' || file.peek() == '\t' || file.peek() == '\r') file.get();
        double v;
        if (file.peek() == '\n' || file.peek() == EOF || !file.read(v)) break;
        if (count < wanted) out[count] = v;
        ++count;
    }
    file.skip_line();
    return count;
}

bool whole_number(double v)
{
    return std::fabs(v) < 1e9 && v == std::floor(v);
}

// One V record (8 values: the levels and N, D, C_D, C_eps of a stand alike
// at every level) or A/B record (24: levels, porosities, then N, D, C_D and
// C_eps at each level).  False when it is skipped.
bool take_plant_record(char kind, const double* v, int count, Boogie& log)
{
    const int i = whole_number(v[0]) ? static_cast<int>(v[0]) : -1, j = whole_number(v[1]) ? static_cast<int>(v[1]) : -1;
    const int wanted = kind == 'V' ? 8 : 24;
    if (count - 2 != wanted) {
        log.print("Error in vegdata file for line i=%d, j=%d: number of floats read is %d\n", i, j, std::max(count - 2, 0));
        log.print(kind == 'V' ? "There should be 8 floats on each V line\n" : "There should be 24 floats on each line\n");
        return false;
    }
    if (i < 2 || i > xnumber || j < 2 || j > ynumber) {
        log.print("Error in vegdata file: the line for i=%g, j=%g lies outside the grid, skipped\n", v[0], v[1]);
        return false;
    }
    const double* level = v + 2;
    if (!(level[0] <= level[1] && level[1] <= level[2] && level[2] <= level[3])) {
        log.print("Error in vegdata file for line i=%d, j=%d: the levels must rise, skipped\n", i, j);
        return false;
    }
    for (int n = 6; n < count; ++n) {
        if (kind == 'V' && (v[n] < 0.0 || v[n] > 1000.0)) {
            log.print("Error in vegdata file for line i=%d, j=%d: value %g outside 0 ... 1000\n", i, j, v[n]);
            log.close();
            end_run(-4);
        }
        if (v[n] < 0.0) {
            log.print("Error in vegdata file for line i=%d, j=%d: negative value %g, skipped\n", i, j, v[n]);
            return false;
        }
    }
    PlantColumn& c = plant_column(i, j);
    c.given = true;
    for (int m = 0; m < 4; ++m) {
        c.level[m] = level[m];
        const double* s = kind == 'V' ? v + 6 : v + 10 + m;  // N, D, C_D, C_eps, 4 apart in an A record
        const int step = kind == 'V' ? 1 : 4;
        c.stems[m] = s[0];
        c.diameter[m] = s[step];
        c.drag[m] = s[2 * step];
        c.eps[m] = s[3 * step];
        c.porosity[m] = kind == 'V' ? 1.0 - s[0] * 0.25 * 3.141592653589793 * s[1] * s[1] : v[6 + m];
    }
    return true;
}

}  // namespace

void set_porous_layer(int i, int j, const double (&level)[4], const double (&porosity)[4])
{
    for (int m = 0; m < 4; ++m) {
        LevPorosBed[i][j][m] = level[m];
        PorosityBed[i][j][m] = porosity[m];
    }
}

bool read_porosity_file()
{
    TextScanner file("porosity");
    if (!file) return false;
    Boogie log;
    FlagInitPoros = 1;
    for (int i = 0; i <= xnumber + 1; ++i)
        for (int j = 0; j <= ynumber + 1; ++j) {
            const double bed = zval[i][j][1];
            set_porous_layer(i, j, {bed, bed, bed, bed}, {1.0, 1.0, 1.0, 1.0});
        }
    int record = 0;
    for (int c = file.get(); c != EOF; c = file.get()) {
        if (c != 'P') continue;
        ++record;
        int i = 0, j = 0;
        double v[8];
        int got = file.scan("%d %d", &i, &j);
        while (got >= 2 && got < 10 && file.read(v[got - 2])) ++got;
        if (got < 10) {
            log.print("Error in porosity file: record %d has %d of its 10 numbers, skipped\n", record, got);
            continue;
        }
        if (i < 2 || i > xnumber || j < 2 || j > ynumber) {
            log.print("Error in porosity file: record %d is for column (%d,%d) outside the grid, skipped\n", record, i, j);
            continue;
        }
        for (int m = 0; m < 4; ++m) {
            const double p = v[4 + m];
            if (p < 0.0 || p > 1.0) {
                log.print("Error, PorosityBed(%d,%d,%d)=%lf\n", i, j, m, p);
                account_warning("'porosity' record %d: the porosity %g of column (%d,%d) lies outside 0 to 1", record, p, i, j);
            }
            LevPorosBed[i][j][m] = v[m];
            PorosityBed[i][j][m] = std::max(p, MinPorosity);
        }
    }
    log.print("Have read porosity file\n");
    check_layers(log);
    return true;
}

void read_vegdata()
{
    Boogie log;
    TextScanner file("vegdata");
    if (!file) {
        log.print("Error: vegdata file not found. This file has to exist when using the F 115 1 parameter in the control file\n");
        log.close();
        set_status(mc_message, "cannot open file 'vegdata' ");
        end_run(-3);
    }
    PlantColumns.assign(static_cast<std::size_t>(xnumber + 2) * (ynumber + 2), PlantColumn{});
    bool v_records = false, a_records = false;
    int taken = 0;
    while (file.peek() != EOF) {
        file.skip_space();
        const int kind = file.get();
        if (kind != 'V' && kind != 'A' && kind != 'B') {
            if (kind != EOF) file.skip_line();
            continue;
        }
        (kind == 'V' ? v_records : a_records) = true;
        if (v_records && a_records) {
            log.print("Error in vegdata file. It is not allowed to have a mix of V and A data sets in the file\n");
            log.close();
            end_run(-1);
        }
        double v[26] = {};
        if (take_plant_record(static_cast<char>(kind == 'B' ? 'A' : kind), v, numbers_on_line(file, v, 26), log)) ++taken;
    }
    FlagInitVeg = 1;
    log.print("Have read vegdata file: plants in %d columns\n", taken);
}

}  // namespace zefra

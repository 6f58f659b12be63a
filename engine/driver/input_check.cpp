// The dry run behind `zefra --check`: the start of a run up to the run-letter
// loop, with every write held back, then the report.
#include "engine/driver/input_check.h"

#include <cstdio>
#include <string>
#include <vector>

#include "engine/common/dry_run.h"
#include "engine/common/run_account.h"
#include "engine/common/run_exit.h"
#include "engine/driver/check_report.h"
#include "engine/driver/entry.h"
#include "engine/input/control_reader.h"
#include "engine/input/grid_file.h"
#include "engine/input/text_scanner.h"
#include "engine/startup/bank_overtopping.h"
#include "engine/state/state_grid.h"
#include "engine/state/state_run.h"

namespace zefra {

namespace {

// The reader's notes of the data sets it took, for the report.
std::vector<DataSetTaken>& data_sets_taken()
{
    static std::vector<DataSetTaken> taken;
    return taken;
}

void note_data_set(const DataSetTaken& taken)
{
    data_sets_taken().push_back(taken);
}

std::string file_text(const char* name)
{
    std::string text;
    if (std::FILE* fp = std::fopen(name, "rb")) {
        char buffer[4096];
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, fp)) > 0;) text.append(buffer, got);
        std::fclose(fp);
    }
    return text;
}

}  // namespace

int check_case()
{
    DryRun = true;
    held_log().clear();
    data_sets_taken().clear();

    // A run writes a minimal `control` or a plane default grid for a missing
    // one and computes on it; the check names the file missing instead.
    std::string missing;
    if (!readable_file(ControlFileName))
        missing += "Missing: 'control' is not in the folder; a run would write a minimal one and compute on it in place of your case\n";
    if (!readable_file(GridFileName))
        missing += "Missing: 'koordina' is not in the folder; a run would write a plane default grid and compute on it in place of your river\n";

    int status = 0;
    bool error = false, read = false, started = false;
    GridExtent extent;
    try {
        begin_run();
        data_set_observer = note_data_set;
        kread();
        read = true;
        extent = grid_extent();
        started = start_case();
        // A time series that cannot be read leaves a run nothing to compute.
        if (!started) status = 1;
        // Water the start-up already lays above the banks.
        if (started && FlagRoof != 0) report_water_above_banks();
    } catch (const RunExit& exit) {
        status = exit.status;
        error = true;
    }
    data_set_observer = nullptr;

    const std::string control = file_text(ControlFileName);
    std::string report = data_set_section(control, data_sets_taken());
    report += skipped_lines_section(control, data_sets_taken());
    // After an error in the grid file the sizes still tell what is amiss.
    if (read || GridSizesRead) report += grid_section(extent);
    if (started) report += startup_section();
    if (read) report += files_section();
    report += warnings_section();
    if (error || !started) {
        report += "Error: " + error_message(held_log());
        if (missing.empty())
            report += "A run would end with: " + end_of_run_line(status, error) + "\n";
        else
            report += missing;
        report += "zefra --check: the case would not start (status " + std::to_string(status) + ")\n";
    } else {
        report += "zefra --check: the case would start (status 0)\n";
    }
    std::fputs(report.c_str(), stdout);
    std::fflush(stdout);
    return status;
}

}  // namespace zefra

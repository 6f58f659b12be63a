// Restart files of a sediment or water-quality computation, plain text, as
// output/restart_files writes them under the names *.new:
//   conres   the concentration of every size (and their total) per cell
//   fracres  the active and inactive bed layers per column
//   compres  the water-quality components per cell
// To restart, the user renames a .new file to conres, fracres or compres.
// Reading takes a file only when the whole of it is valid: a file that names
// a cell outside the grid, ends early or holds something that is not a
// number changes nothing.  Called by letter I (sediment/sediment_setup), the
// water-quality computation (quality/components) and the suspended sediment
// (whether `conres` is there).
// Writes conc, bedgrain, BedGrainOriginal, comp and FlagReadFracres, and
// mc_message for a missing file; writes no log.
#pragma once

namespace zefra {

// The first lines of the files of cell values (conres, compres) and of bed
// layers (fracres).
constexpr const char* CellRestartHeader = "Concentrations in volume fractions.\n i, j, k, concentration(size):\n\n";
constexpr const char* BedRestartHeader = "Bed grain fractions(size) + i,j \n \n";

enum class RestartRead {
    Read,        // every record taken
    Missing,     // the file does not exist
    OutsideGrid, // a record names a cell outside the grid: nothing taken
    Unreadable,  // header, index or value missing or not a number: nothing taken
};

// Result codes of readConRes (the fracres file decides).
constexpr int FracresRead = 0;
constexpr int FracresMissing = 2;
constexpr int FracresOutsideGrid = 88;
constexpr int FracresUnreadable = 89;

struct RestartReport {
    RestartRead conres = RestartRead::Missing;
    RestartRead fracres = RestartRead::Missing;
};

// Reads conres (when present) into conc, then fracres into bedgrain and
// BedGrainOriginal and sets FlagReadFracres.  Returns FracresRead,
// FracresMissing, FracresOutsideGrid or FracresUnreadable; `report` tells
// how each file fared.
int readConRes(RestartReport& report);
int readConRes();

// Reads a file of the compres layout (one record per cell: "i j k" and
// NoComponents values) into comp.
RestartRead read_component_restart(const char* name = "compres");

// Whether a file `conres` is there to be read.
bool conres_present();

}  // namespace zefra

// Restart files of a sediment or water-quality computation, plain text, as
// output/restart_files writes them under the names *.new:
//   conres   the concentration of every size (and their total) per cell
//   fracres  the active and inactive bed layers per column
//   compres  the water-quality components per cell
// To restart, the user renames a .new file to conres, fracres or compres.
// Reading takes a file only when the whole of it is valid: every cell (or
// column) the writer writes exactly once, each value a number within its
// range (concentrations and fractions from 0 to 1, thicknesses not below 0),
// then the closing line.  A file that names a cell outside the grid, ends
// early, is cut inside a number or holds something else changes nothing.  Called by letter I (sediment/sediment_setup), the
// water-quality computation (quality/components) and the suspended sediment
// (whether `conres` is there).
// Writes conc, bedgrain, BedGrainOriginal, comp, FlagReadFracres and
// ConresRead, and mc_message for a missing file; writes no log.
#pragma once

#include <string>

namespace zefra {

// The first lines of the files of cell values (conres, compres) and of bed
// layers (fracres).
constexpr const char* CellRestartHeader = "Concentrations in volume fractions.\n i, j, k, concentration(size):\n\n";
constexpr const char* BedRestartHeader = "Bed grain fractions(size) + i,j \n \n";
// The last line of each restart file, followed by the mark of its write: a
// file without it was cut short (or written before files had it) and is not
// used; conres and fracres are a restart only when their marks agree.
constexpr const char* RestartEndLine = "End of restart file";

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
    std::string conres_why, fracres_why;  // what made a file unusable
};

// Reads conres (when present) into conc, then fracres into bedgrain and
// BedGrainOriginal and sets FlagReadFracres.  Returns FracresRead,
// FracresMissing, FracresOutsideGrid or FracresUnreadable; `report` tells
// how each file fared.
int readConRes(RestartReport& report);
int readConRes();

// Reads a file of the compres layout (one record per cell: "i j k" and
// NoComponents values) into comp; `why` gets what made it unusable.
RestartRead read_component_restart(const char* name = "compres", std::string* why = nullptr);

// Whether the last reading of `conres` took the whole file.
bool conres_present();

}  // namespace zefra

// The time series `timeo` of transient runs: one line per output moment, the
// time and then the values of the points of the print request (O and P
// records of `timei`, input/time_series) active at that time.  Lines of the
// flow solvers (3D and depth-averaged) and of the transient morphology carry
// the flow and sediment letters, those of the water-quality computation
// (quality/components) the component letters q, Q and L.
// Reads the flow, sediment and component fields, the cell geometry,
// TimePrint, TimePrintNo and stime; writes `timeo` only.
#pragma once

namespace zefra {

constexpr const char* TimeSeriesOutputFile = "timeo";

// Empties `timeo`; false when it cannot be written.
bool create_timeo();

// The first print request whose window holds stime (both ends excluded), or
// -1 when none does.
int active_print_request();

// Whose line: the flow solver's falls back on the last print request when none
// is active and writes the temperature; the transient morphology's then
// writes the time alone and never the temperature.
enum class TimeoLine { Flow, Morphology };

// Appends one line to `timeo`: the time, then the value of every point of
// the active print request whose letter writes a value in this kind of line.
// False when the file cannot be opened.
bool append_timeo_line(TimeoLine kind = TimeoLine::Flow);

// Appends one line of the water-quality components: the time, then the value
// of every q, Q and L point of the print request active now (the last one
// when none is); points of the flow letters write nothing here.  False when
// the file cannot be opened.
bool append_component_timeo_line();

// Mean of component m over the cross-section at i, weighted with the cell
// volumes (letter Q).
double section_mean(int m, int i);

// Mean of component m over the column (i, j), weighted with the cell heights
// (letter L).
double column_mean(int m, int i, int j);

}  // namespace zefra

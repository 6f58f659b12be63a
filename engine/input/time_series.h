// The time series file `timei` of transient runs, read by the run driver.
// ReadTimes writes the time-series arrays (TimeIn*, QDinn, Tempinn, Cinn, Winn,
// Irradi, AirTemp), their count TimeInNo, the print requests TimePrint /
// TimePrintNo and the switches FlagJTime, FlagDischargeTime, FlagTimeiConc.
// The print requests choose the values of `timeo` (output/timeo_file).
#pragma once

namespace zefra {

// Reads `timei`; returns 0 when it was read (or is missing), else the error
// code of the first faulty record, which is logged.
int ReadTimes();

// The outflow discharge (m3/s) and level (m) of the I and J rows at time t,
// linear between rows and held before the first and after the last; false
// when no row was read.
bool outflow_series(double t, double& q_out, double& h_out);

}  // namespace zefra

// The file `rating` of a transient run whose downstream end follows a rating
// (F 209 3): records "R level discharge", the outflow discharge (m3/s) at the
// level (m) of the last cross-section, in rising levels.
// Reads `rating`; writes RatingNo, RatingLevel, RatingDischarge and the log;
// a missing or faulty file ends the run with status 1.
#pragma once

namespace zefra {

void read_rating();

// The discharge of the rating at the level h: linear between its points, held
// at the first and the last beyond them.
double rating_discharge(double h);

}  // namespace zefra

/*
 * Reads the "R level discharge" records of `rating` into RatingLevel and RatingDischarge, counting
 * them in RatingNo, and ends the run on any faulty record. rating_discharge then interpolates in
 * those arrays, so read_rating must run before it.
 */
#include "engine/input/rating_file.h"

#include <cstdio>

#include "engine/common/boogie.h"
#include "engine/input/text_scanner.h"
#include "engine/state/state_surface.h"

namespace zefra {

void read_rating()
{
    RatingNo = 0;
    TextScanner file("rating");
    if (!file) log_and_end(1, "Error: F 209 3 asks for the rating of the downstream end, but there is no file 'rating'\n");
    // The loop counts characters taken, not records, so reading stops after 100000 characters even
    // before the end of the file.
    for (long looked = 0; looked < 100000; ++looked) {
        const int c = file.get();
        if (c == EOF) break;
        if (c != 'R') continue;
        double h, q;
        if (file.scan("%lf %lf", &h, &q) != 2)
            log_and_end(1, "Error in file 'rating': record %d needs a level and a discharge\n", RatingNo + 1);
        if (RatingNo >= RatingCapacity) log_and_end(1, "Error in file 'rating': more than %d records\n", RatingCapacity);
        // Levels must rise strictly, so the divisor in rating_discharge is never zero.
        if (RatingNo > 0 && h <= RatingLevel[RatingNo - 1])
            log_and_end(1, "Error in file 'rating': the level %g of record %d does not rise above the one before\n", h, RatingNo + 1);
        if (q < 0.0) log_and_end(1, "Error in file 'rating': the discharge of record %d is negative\n", RatingNo + 1);
        RatingLevel[RatingNo] = h;
        RatingDischarge[RatingNo] = q;
        ++RatingNo;
    }
    if (RatingNo < 2) log_and_end(1, "Error in file 'rating': it needs at least two records \"R level discharge\"\n");
    log_append("Have read %d points of the rating of the downstream end from file 'rating'\n", RatingNo);
}

double rating_discharge(double h)
{
    // With no records read yet, the discharge is 0.
    if (RatingNo < 1) return 0.0;
    if (h <= RatingLevel[0]) return RatingDischarge[0];
    for (int n = 1; n < RatingNo; ++n)
        if (h <= RatingLevel[n]) {
            // Between points (1.0 m, 10 m3/s) and (2.0 m, 30 m3/s), h = 1.5 gives w = 0.5 and 20
            // m3/s.
            const double w = (h - RatingLevel[n - 1]) / (RatingLevel[n] - RatingLevel[n - 1]);
            return RatingDischarge[n - 1] + w * (RatingDischarge[n] - RatingDischarge[n - 1]);
        }
    return RatingDischarge[RatingNo - 1];
}

}  // namespace zefra

// The bed layers of the transient morphology follow the sediment that the
// avalanche passes and the bed smoothing of a bed change moved from node to
// node, size by size.  Called by the transient driver after each bed change.
// Reads BedSlides, OBlok, m_armap, maxgrain, gsize and the link tables;
// writes bedgrain and BedGrainOriginal.
#pragma once

namespace zefra {

// Each slide (BedSlides, in the order made) lowers the water columns around
// its high node by drop / 4 and raises those around its low node by rise / 4
// (a corner's move changes each of its columns by a quarter of it).  The
// columns above take the top of their bed: the active layer first, refilled
// from below, then the inactive layer, as far as their layers reach; the
// columns below receive that mixture, each size in proportion.  Every grain
// volume is kept.
void slide_layers();

}  // namespace zefra

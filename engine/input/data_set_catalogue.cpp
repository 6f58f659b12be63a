// The catalogue of data sets.  One entry per data set the reader accepts.
#include "engine/input/data_set_catalogue.h"

namespace zefra {

const std::vector<DataSetEntry>& data_set_catalogue()
{
    static const std::vector<DataSetEntry> catalogue = {
        {'W', 1, "The start-up's flow: the bed roughness, the discharge through the grid and the water level at its outflow.",
         {{"Strickler coefficient", "m^(1/3)/s", "", "> 0"}, {"discharge", "m3/s", "", ""}, {"water level at the outflow", "m", "", "above the bed of the outflow section"}},
         "Input error for W 1 in control"},
    };
    return catalogue;
}

const DataSetEntry* find_data_set(char letter, int number)
{
    for (const DataSetEntry& e : data_set_catalogue())
        if (e.letter == letter && e.number == number) return &e;
    return nullptr;
}

}  // namespace zefra

// Written by tools/fit_colour_maps.py from Debian's python3-matplotlib 3.6.3;
// do not edit by hand. Control points: editor column (0..511), red, green, blue.

#include "transfer/ColourMaps.h"

#include <iterator>

namespace ColourMapTables {

// matplotlib _cm_listed.py: viridis by van der Walt and Smith (CC0)
extern const ColourMapPoint viridis[];
extern const int viridisSize;
const ColourMapPoint viridis[] = {
    {0, 68, 1, 84}, {36, 72, 27, 109}, {71, 70, 49, 126}, {107, 64, 70, 136},
    {156, 52, 97, 141}, {240, 35, 137, 142}, {283, 30, 157, 137}, {309, 35, 169, 131},
    {332, 47, 179, 124}, {356, 66, 190, 114}, {385, 94, 201, 97}, {418, 133, 212, 74},
    {468, 199, 224, 33}, {482, 217, 226, 25}, {494, 232, 228, 25}, {509, 251, 231, 35},
    {511, 253, 231, 37},
};
const int viridisSize = int(std::size(viridis));

// matplotlib _cm_listed.py: magma by van der Walt and Smith (CC0)
extern const ColourMapPoint magma[];
extern const int magmaSize;
const ColourMapPoint magma[] = {
    {0, 0, 0, 4}, {12, 2, 2, 13}, {36, 12, 9, 38}, {61, 27, 16, 67},
    {86, 45, 17, 97}, {105, 62, 15, 114}, {126, 79, 18, 123}, {156, 102, 27, 128},
    {201, 138, 40, 129}, {246, 174, 52, 124}, {291, 210, 66, 110}, {323, 232, 83, 98},
    {350, 244, 104, 92}, {371, 249, 124, 93}, {400, 253, 151, 104}, {438, 254, 186, 128},
    {485, 253, 229, 167}, {511, 252, 253, 191},
};
const int magmaSize = int(std::size(magma));

// matplotlib _cm_listed.py: cividis by Nuñez, Anderton and Renslow (CC0)
extern const ColourMapPoint cividis[];
extern const int cividisSize;
const ColourMapPoint cividis[] = {
    {0, 0, 34, 78}, {40, 0, 48, 112}, {46, 1, 50, 113}, {55, 16, 53, 112},
    {70, 32, 58, 111}, {105, 55, 70, 108}, {172, 88, 94, 109}, {238, 117, 117, 117},
    {262, 127, 126, 120}, {317, 154, 146, 119}, {378, 184, 171, 110}, {431, 212, 193, 95},
    {470, 234, 211, 77}, {496, 249, 223, 59}, {504, 253, 227, 52}, {511, 254, 232, 56},
};
const int cividisSize = int(std::size(cividis));

// matplotlib _cm.py: Moreland's diverging cool-warm map
extern const ColourMapPoint coolwarm[];
extern const int coolwarmSize;
const ColourMapPoint coolwarm[] = {
    {0, 59, 76, 192}, {37, 81, 108, 219}, {73, 104, 137, 238}, {104, 125, 160, 249},
    {135, 146, 180, 254}, {167, 168, 197, 254}, {202, 191, 211, 246}, {235, 210, 219, 232},
    {259, 222, 220, 218}, {286, 235, 211, 199}, {314, 243, 199, 177}, {346, 247, 180, 152},
    {380, 245, 156, 125}, {417, 235, 125, 98}, {460, 215, 83, 68}, {485, 199, 54, 53},
    {496, 191, 38, 46}, {511, 180, 4, 38},
};
const int coolwarmSize = int(std::size(coolwarm));

// matplotlib _cm.py: gray, black to white
extern const ColourMapPoint gray[];
extern const int graySize;
const ColourMapPoint gray[] = {
    {0, 0, 0, 0}, {511, 255, 255, 255},
};
const int graySize = int(std::size(gray));

// matplotlib _cm_listed.py: turbo by Mikhailov, Google LLC (Apache-2.0)
extern const ColourMapPoint turbo[];
extern const int turboSize;
const ColourMapPoint turbo[] = {
    {0, 48, 18, 59}, {13, 56, 37, 105}, {28, 63, 59, 151}, {43, 67, 79, 188},
    {58, 70, 99, 218}, {74, 71, 120, 240}, {87, 69, 136, 252}, {100, 64, 153, 255},
    {115, 52, 171, 248}, {134, 36, 194, 229}, {149, 26, 210, 209}, {162, 24, 222, 192},
    {173, 28, 230, 179}, {187, 42, 239, 160}, {206, 73, 248, 129}, {229, 118, 254, 91},
    {247, 150, 254, 68}, {260, 169, 251, 57}, {276, 190, 244, 52}, {298, 216, 228, 54},
    {319, 237, 209, 58}, {340, 250, 187, 57}, {361, 254, 161, 48}, {382, 252, 130, 35},
    {407, 241, 93, 19}, {427, 228, 69, 10}, {453, 204, 43, 4}, {477, 175, 24, 1},
    {503, 136, 8, 2}, {511, 122, 4, 3},
};
const int turboSize = int(std::size(turbo));

} // namespace ColourMapTables

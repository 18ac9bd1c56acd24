#pragma once
// How the parameters of OVERLAP and ACTMAKE become a transition description and an action's
// set-up block: which counts each kind takes, which of its parameters is a text, and which field
// each value fills. The handlers check the parameters; these only map them.
#include <cstdint>

#include "graphics/Overlap.h"
#include "scenario/ActionParam.h"

// The parameters OVERLAP's kind k (its first parameter) takes, counted with k, and the number of
// its one text parameter (0: none). Film and the kinds that do not exist take any count and read
// nothing after k (maxCount -1).
struct SnrOverlapForm {
    int minCount;
    int maxCount;
    int textNumber;
};
SnrOverlapForm SnrOverlapFormOf(int32_t k);

// The description of OVERLAP k with parameter n's value in values[n - 1] (n from 2 to 6; the text
// parameter's slot is not read), text the kind's image name (rule, mask or sprite) and count the
// number of parameters. Type k + 1; Blt and Fade last duration + 1 ms; Alpha's vague is 255 without
// a fifth parameter. Film, which the command cannot fill, and kinds that do not exist give Blt of 1 ms:
// the back page is shown at once.
OverlapParam SnrOverlapParamOf(int32_t k, const int32_t* values, int count, const char* text);

// ACTMAKE's parameter count is one that kind (0..4) takes: 2DRot 5, Scroll 8 to 53 (five, then 1 to
// 16 triples; a partial triple after fewer than 16 is not used), Raster and Rain 7, Fire 2 or 6.
bool SnrActionCountOk(int32_t kind, int count);
// The points of a Scroll ACTMAKE of count parameters.
inline int SnrScrollPoints(int count) { return (count - 5) / 3; }

// The set-up block of ACTMAKE with parameter n's value in values[n - 1] (n from 3), count the
// number of parameters and sprite Rain's drop image. Type kind + 1; Fire without its four values
// gets the seeds 10000, 400, 800 and front 1.
ActionParam SnrActionParamOf(int32_t kind, const int32_t* values, int count, const char* sprite);

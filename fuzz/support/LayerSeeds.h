#pragma once
// The layer compositor over the fuzz services, and compositors and actions in use for the seeds of
// the compositor's and the actions' save records: actions set up and played, layers
// with pictures of the fuzz install, a transition taken and a camera moving.
#include <cstdint>
#include <string>
#include <vector>

#include "scenario/ActionParam.h"
#include "scenario/DIBSnrVVram.h"
#include "scenario/VVramServices.h"

namespace fuzz {

// Services of the compositor over Services::Get(); the pictures of PutPictures written.
const VVramServices& LayerServices();

// The set-up block of action kind type (1..5) with small numbers.
ActionParam ActionSetup(int32_t type);

// Builds what is described above in a compositor just initialised, frame by frame: an action of
// each kind but fire.
void BuildScene(CDIBSnrVVram& vvram);

// One frame: the services' poll, then the compositor's Move and Draw into the back buffer.
void LayerFrame(CDIBSnrVVram& vvram);

// Save's record, or empty when it does not fit.
std::string SavedRecord(const CDIBSnrVVram& vvram);

}  // namespace fuzz

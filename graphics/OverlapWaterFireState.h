#pragma once
// What the transition engine keeps while the water and fire kinds run.
#include <cstdint>
#include <memory>
#include <vector>

class CDIBImage;

struct OverlapWaterEffect {};

struct OverlapFireEffect {};

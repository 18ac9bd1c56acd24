#pragma once
// The pictures compiled into the installer, PXF bytes by resource number: 130 the window icon
// (32x32), 139 the main menu's background (600x450), 140 its button sheet (1000x200, 25 cells:
// button i's state s is cell 5i + s). Made at build time by installer/resources/.
#include <cstddef>

struct SetupResource {
    const unsigned char* data;
    size_t size;  // 0: no such resource
};

SetupResource FindSetupResource(int id);

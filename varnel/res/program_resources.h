// The program's resources (string tables, later menus, accelerators and
// dialog templates), compiled in and registered once at start-up.
#pragma once

namespace varnel {

// String ids used across the program.
enum StringId : unsigned {
    kIdsAppTitle = 57344,  // the product name, caption of every message box
};

void registerResources();

}  // namespace varnel

// The reference table of the object classes and their properties, as the
// language documentation shows it, generated from the class table.
#pragma once

#include <string>

namespace tarnc {

// Markdown: one section per class that this runtime provides, with each
// property's code, how it is set or called, and what reading it gives.
std::string ClassReference();

} // namespace tarnc

// Finding the program image behind the executable and walking its blocks.
#pragma once

#include "engine/runtime.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarn {

// Reads the image that ends 4 bytes before the end of the file, as the 4-byte
// trailer gives its length. Returns an empty vector for a trailer of 0; raises
// an error naming the file when the trailer claims more bytes than it holds.
std::vector<uint8_t> ReadAttachedImage(const std::string& path);

// Walks the procedure, resource and DATA block headers from offset 0 and
// leaves the read position at the start of the main statement stream.
// Records the resource table and the DATA pointers.
void WalkBlocks(Runtime& rt);

// The real path of the running executable.
std::string OwnExecutablePath();

} // namespace tarn

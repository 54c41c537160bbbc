#pragma once
// Files of the application's folder, readable and writable by this user alone from the moment
// they exist (0600 in 0700 folders where modes exist), and never written through a link planted
// at their path. Plain C++ on the platform's own calls, so each platform's form builds alone.

#include <string>

namespace zelvo::platform {

// Makes the folder with its missing parents; the folder itself ends owner-only.
bool makeOwnerOnlyFolder(const std::string &path);

// Replaces the file atomically: a new owner-only temporary file beside it (the path followed by
// "." and six characters), flushed to disk, renamed over the path. A link at the path is replaced
// itself; its target is never touched.
bool replaceOwnerOnly(const std::string &path, const std::string &bytes);

// Writes the file in place (created owner-only, emptied first when it exists, its mode narrowed);
// with `append` the bytes go after what it holds. A link at the path is refused.
bool writeOwnerOnly(const std::string &path, const std::string &bytes, bool append = false);

// Removes the temporary files that a replacement killed half-way left beside the path.
void removeLeftoverTemporaries(const std::string &path);

} // namespace zelvo::platform

// What a folder holds, by name, for tests that must see that a save left nothing behind. Free of
// GoogleTest and of the support library, so that the fuzz target may use it too.
#pragma once

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

// The names in `folder`, sorted, since the system lists them in no promised order. Empty with
// `ec` set when the folder cannot be read; nothing is thrown.
inline std::vector<std::filesystem::path> FolderNames(const std::filesystem::path& folder,
                                                      std::error_code& ec) {
  std::vector<std::filesystem::path> names;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
       it.increment(ec)) {
    names.push_back(it->path().filename());
  }
  if (ec) names.clear();
  std::sort(names.begin(), names.end());
  return names;
}

inline std::vector<std::filesystem::path> FolderNames(const std::filesystem::path& folder) {
  std::error_code ec;
  return FolderNames(folder, ec);
}

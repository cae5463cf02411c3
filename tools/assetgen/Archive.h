// Archive: packs the data tree into "Resources.zip" with minizip's writer: members named from
// the resource root ("Data/TavomiData/rxn_ui.plist"), sorted, deflated, every one encrypted
// with the archive password (traditional PKWARE encryption), all with one fixed date.
#pragma once

#include <string>
#include <vector>

#include "tools/assetgen/DataTree.h"

namespace assetgen {

struct ArchiveOptions {
  std::string password;
  int level = 9;                      // deflate level; 0 stores
  std::vector<std::string> exclude;   // shell patterns of paths left out
};

// The archive bytes (built through a scratch file at `scratchPath`); empty on failure.
Bytes packArchive(const DataTree& tree, const ArchiveOptions& options, const std::string& scratchPath);

}  // namespace assetgen

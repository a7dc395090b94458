#pragma once
// The folders as a dry run of renames would leave them, so that it foretells
// every clash the real run would meet: the names earlier photos of the run
// would take, and the names they would give up.
#include <set>
#include <string>

#include "cli/photo_path.h"

namespace cli {

class PlannedFolder {
public:
    // True when the real rename would find another file of that name.
    bool IsTaken(const PhotoPath& photo, const std::string& newName) const;
    void Move(const PhotoPath& photo, const std::string& newName);

private:
    std::set<std::string> m_taken, m_freed;
};

}  // namespace cli

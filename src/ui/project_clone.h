// Tasks work on their own copy of a project, so the window keeps showing (and reading) its state
// while a check or a synchronisation runs, and a stopped check leaves that state untouched.
#pragma once

#include "project/project_state.h"

namespace bw {

// What a check needs of `state`: the record, the baseline and the view. Record by record, since
// file collections are never copied whole.
ProjectState Clone(const ProjectState& state);

// What a synchronisation needs as well: the working list with the statuses of the last check.
ProjectState CloneWithResults(const ProjectState& state);

}  // namespace bw

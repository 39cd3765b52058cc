// Emptying a container so that its memory goes back as well.
#pragma once

namespace bw {

// `container = {}` empties a standard container but keeps its room: it picks the assignment from
// an empty initializer list, which is clear(). This lets the room go too.
template <typename Container>
void ReleaseMemory(Container& container) {
  Container().swap(container);
}

}  // namespace bw

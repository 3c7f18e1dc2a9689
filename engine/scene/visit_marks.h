// Visiting and finished marks by body index for the ordered passes over the scene's bodies (rails,
// attachments). Room for a usual mission sits on the stack, so a pass allocates nothing per step.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tavrin::engine::scene {

enum VisitMark : uint8_t { VisitMark_None = 0, VisitMark_Visiting = 1, VisitMark_Finished = 2 };

class VisitMarks {
public:
    explicit VisitMarks(size_t count) : marks_(small_) {
        if (count > kSmall) {
            large_.assign(count, VisitMark_None);
            marks_ = large_.data();
        } else {
            for (size_t i = 0; i < count; ++i) small_[i] = VisitMark_None;
        }
    }
    VisitMarks(const VisitMarks&) = delete;
    VisitMarks& operator=(const VisitMarks&) = delete;

    uint8_t& operator[](size_t index) { return marks_[index]; }

private:
    static constexpr size_t kSmall = 256;
    uint8_t small_[kSmall];
    std::vector<uint8_t> large_;
    uint8_t* marks_;
};

// Index of the body with this id, or -1 (id 0 is never a body; ids are unique in a scene). The
// builder numbers bodies 1, 2, 3 ... in list order, so slot id - 1 is tried first: the passes over
// every body look each one up, and a search from the front made them quadratic in the body count.
// Bodies numbered otherwise are still found by the search.
template <typename Bodies>
int64_t FindBodyIndex(const Bodies& bodies, uint64_t id) {
    if (id == 0) return -1;
    if (id <= bodies.size() && bodies[id - 1].id == id) return static_cast<int64_t>(id - 1);
    for (size_t i = 0; i < bodies.size(); ++i)
        if (bodies[i].id == id) return static_cast<int64_t>(i);
    return -1;
}

}  // namespace tavrin::engine::scene

#pragma once

#include <memory>

#include "vision/database/ComparisonResult.h"

namespace quorva::analysis {
class FrameObject;
}

namespace quorva::database {

struct Template;

// Decides whether a frame object matches a template. A concrete comparator is at the same time
// the record of its own parameters (copyable, public fields).
class Comparator {
public:
    virtual ~Comparator() = default;

    // Copies every parameter of `parameters` when it is a comparator of the same type; returns
    // false and changes nothing otherwise.
    virtual bool copyParameters(const Comparator& parameters) = 0;

    // Compares the object with the template into result.
    virtual void compare(ComparisonResult& result, const analysis::FrameObject& object,
                         const Template& templ) const = 0;

    // A new comparator of the same type with the same parameters.
    virtual std::unique_ptr<Comparator> clone() const = 0;

protected:
    Comparator() = default;
    Comparator(const Comparator&) = default;
    Comparator& operator=(const Comparator&) = default;
};

} // namespace quorva::database

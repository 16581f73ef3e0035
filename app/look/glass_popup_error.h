#pragma once

#include <stdexcept>
#include <string>

// A glass dialog or sheet could not be shown: no popup host in the window, or its content did not
// load. Thrown by showGlassDialog and showGlassSheet.
class GlassPopupError : public std::runtime_error {
public:
    explicit GlassPopupError(const std::string& what) : std::runtime_error(what) {}
};

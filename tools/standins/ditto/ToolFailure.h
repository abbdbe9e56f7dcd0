#pragma once

#include <stdexcept>
#include <string>

// Ends the tool's work with a message for standard error and exit status 1.
class ToolFailure : public std::runtime_error {
public:
    explicit ToolFailure(const std::string& message) : std::runtime_error(message) {}
};

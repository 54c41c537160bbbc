#pragma once
// A record that could not be read: a required key missing, a value of the wrong kind or an
// integer text that does not parse. The read fails as a whole.

#include <stdexcept>
#include <string>

class ModelReadError : public std::runtime_error {
public:
    explicit ModelReadError(const std::string &message) : std::runtime_error(message) {}
};

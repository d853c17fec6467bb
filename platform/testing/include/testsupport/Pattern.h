// Regular expressions for the tests (ECMAScript, as std::regex). std::regex costs seconds
// of compile time in every source that instantiates it; behind this class it is
// instantiated once, in the test support library.
#pragma once

#include <memory>
#include <string>

namespace testsupport {

class Pattern {
public:
    // Throws std::regex_error for an invalid expression.
    explicit Pattern(const std::string& expression);
    ~Pattern();
    Pattern(const Pattern&) = delete;
    Pattern& operator=(const Pattern&) = delete;

    // Whether the whole text matches.
    bool matches(const std::string& text) const;
    // Whether some part of the text matches; the first such match's first group goes to
    // *firstGroup when given.
    bool search(const std::string& text, std::string* firstGroup = nullptr) const;
    // How many matches the text has, side by side without overlap.
    size_t count(const std::string& text) const;
    // The text with every match replaced (`with` as in std::regex_replace: $1 is a group).
    std::string replace(const std::string& text, const std::string& with) const;

private:
    struct Compiled;
    std::unique_ptr<const Compiled> mCompiled;
};

}  // namespace testsupport

/*
 * Runs searches with a std::regex compiled once in the constructor; matches() needs the whole text
 * to fit, while the other methods look for parts of it.
 */
#include <testsupport/Pattern.h>

#include <iterator>
#include <regex>

namespace testsupport {

struct Pattern::Compiled {
    std::regex regex;
};

Pattern::Pattern(const std::string& expression) : mCompiled(new Compiled{std::regex(expression)}) {}

Pattern::~Pattern() = default;

bool Pattern::matches(const std::string& text) const {
    return std::regex_match(text, mCompiled->regex);
}

bool Pattern::search(const std::string& text, std::string* firstGroup) const {
    std::smatch match;
    if (!std::regex_search(text, match, mCompiled->regex)) return false;
    // An expression without a group yields an empty string; when nothing matches, the caller's
    // string keeps its old value.
    if (firstGroup) *firstGroup = match.size() > 1 ? match[1].str() : std::string();
    return true;
}

size_t Pattern::count(const std::string& text) const {
    return size_t(std::distance(std::sregex_iterator(text.begin(), text.end(), mCompiled->regex),
                                std::sregex_iterator()));
}

// In the replacement, $1 or $& stands for part of the match, and $$ for a plain dollar.
std::string Pattern::replace(const std::string& text, const std::string& with) const {
    return std::regex_replace(text, mCompiled->regex, with);
}

}  // namespace testsupport

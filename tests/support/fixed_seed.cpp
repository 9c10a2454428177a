// The property tests draw their cases from rapidcheck's seed, which it takes
// from RC_PARAMS or else from the clock. The suite fixes it, so that a change
// gets the same verdict on every run; RC_PARAMS="seed=N" draws other cases.

#include <cstdlib>
#include <string>

namespace {

constexpr const char* kSeed = "seed=1717";

const bool fixed = [] {
    const char* given = std::getenv("RC_PARAMS");
    std::string params = given ? given : "";
    if (params.find("seed=") != std::string::npos) return false;
    params = params.empty() ? kSeed : std::string(kSeed) + " " + params;
    return setenv("RC_PARAMS", params.c_str(), 1) == 0;
}();

}  // namespace

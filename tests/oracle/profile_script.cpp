#include "tests/oracle/profile_script.h"

#include <utility>

namespace differential {

Step Open(std::string fileName) {
    return Step{StepKind::kOpen, "", std::move(fileName)};
}

Step OpenWithPrefix(std::string prefix, std::string fileName) {
    return Step{StepKind::kOpen, std::move(prefix), std::move(fileName)};
}

Step OpenBare(std::string path) {
    return Step{StepKind::kOpen, std::move(path), "", true};
}

Step Section(std::string name) {
    return Step{StepKind::kSection, std::move(name), ""};
}

Step Write(std::string key, std::string value) {
    return Step{StepKind::kWrite, std::move(key), std::move(value)};
}

Step Read(std::string key, std::string defaultText) {
    return Step{StepKind::kRead, std::move(key), std::move(defaultText)};
}

}  // namespace differential

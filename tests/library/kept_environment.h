// Environment variables as a test found them: put back when the keeper goes, however the test
// ends.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace kviro::test {

class KeptEnvironment {
 public:
  explicit KeptEnvironment(std::vector<std::string> names) : names_(std::move(names)) {
    for (const std::string& name : names_) {
      const char* value = std::getenv(name.c_str());
      values_.push_back(value == nullptr ? std::nullopt : std::optional<std::string>(value));
    }
  }
  ~KeptEnvironment() {
    for (size_t i = 0; i < names_.size(); ++i) {
      if (values_[i]) {
        setenv(names_[i].c_str(), values_[i]->c_str(), 1);
      } else {
        unsetenv(names_[i].c_str());
      }
    }
  }
  KeptEnvironment(const KeptEnvironment&) = delete;
  KeptEnvironment& operator=(const KeptEnvironment&) = delete;

 private:
  std::vector<std::string> names_;
  std::vector<std::optional<std::string>> values_;  // nullopt: the variable was not set
};

}  // namespace kviro::test

#pragma once
// Environment variables for the length of a test: set or removed, then put back as they were.

#include <cstdlib>
#include <optional>
#include <string>

namespace vonkel::testing {

// The variable's value; nothing when it is not set (an empty value is a value).
inline std::optional<std::string> EnvironmentVariable(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::nullopt : std::optional<std::string>(value);
}

// Sets an environment variable (or removes it, for nullptr) and puts the old value back.
class ScopedEnvironment {
 public:
  // Keeps the value for now, to be changed with Set.
  explicit ScopedEnvironment(const char* name) : name_(name), old_(EnvironmentVariable(name)) {}
  ScopedEnvironment(const char* name, const char* value) : ScopedEnvironment(name) { Set(value); }
  ScopedEnvironment(const char* name, const std::optional<std::string>& value)
      : ScopedEnvironment(name) {
    Set(value);
  }
  ~ScopedEnvironment() { Set(old_); }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

  // Changes the value again; the one from before the first change is still what is put back.
  void Set(const char* value) {
    if (value != nullptr) {
      setenv(name_.c_str(), value, 1);
    } else {
      unsetenv(name_.c_str());
    }
  }
  void Set(const std::optional<std::string>& value) { Set(value ? value->c_str() : nullptr); }

 private:
  std::string name_;
  std::optional<std::string> old_;
};

}  // namespace vonkel::testing

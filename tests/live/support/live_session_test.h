#pragma once
// A test on an X server of its own, started by the fixture's SetUp.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "live/support/x_session.h"

namespace vonkel::live {

class LiveSessionTest : public ::testing::Test {
 protected:
  // Skips the test when a program is missing; fails it when the session cannot come up. Call
  // from SetUp, so that a skip or a failure there keeps the test body from running.
  void StartSession(XSessionOptions options, const std::vector<std::string>& programs) {
    std::string missing = XSession::MissingPrograms(programs);
    if (!missing.empty()) GTEST_SKIP() << "not installed: " << missing;
    session_ = std::make_unique<XSession>(options);
    ASSERT_TRUE(session_->running()) << session_->error();
  }

  XSession& session() { return *session_; }

  bool Run(const std::vector<std::string>& argv) { return session_->Run(argv).exit_code == 0; }

 private:
  std::unique_ptr<XSession> session_;
};

}  // namespace vonkel::live

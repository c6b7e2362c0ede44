#pragma once
// A fixture whose XDG_RUNTIME_DIR is a fresh private folder, so the lobby channel and
// the client lock meet nothing of the real session.

#include "scoped_env.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace zindle::platform::qt::testing {

class RuntimeDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp_.isValid());
        xdg_.emplace("XDG_RUNTIME_DIR", Xdg());
    }
    std::string Xdg() const { return tmp_.path().toStdString(); }
    std::string ZindleDir() const { return Xdg() + "/zindle"; }

private:
    QTemporaryDir tmp_;
    std::optional<ScopedEnv> xdg_;
};

}  // namespace zindle::platform::qt::testing

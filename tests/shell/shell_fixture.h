#pragma once

#include <QDir>
#include <QTemporaryDir>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "core/control_state.h"
#include "shell/qt/zovan_app.h"

namespace zovan::shell::test_support {

// A window with recording hooks, made in an empty working directory (no zovan_logo.ico) that is
// left again at the end.
class ShellFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(work_dir_.isValid());
    old_dir_ = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(work_dir_.path()));
  }
  void TearDown() override {
    window_.reset();
    QDir::setCurrent(old_dir_);
  }

  ZOVANApp& make_window(bool tray_available = false) {
    ZOVANAppHooks hooks;
    hooks.probe_local_ip = [this] {
      ++probes_;
      return local_ip_;
    };
    hooks.tray_available = [tray_available] { return tray_available; };
    hooks.end_process = [this] { ++process_ends_; };
    window_ = std::make_unique<ZOVANApp>(state_, std::move(hooks));
    return *window_;
  }

  QString work_path(const QString& name) const { return work_dir_.filePath(name); }

  ControlState state_;
  std::string local_ip_ = "10.20.30.40";
  int probes_ = 0;
  int process_ends_ = 0;
  std::unique_ptr<ZOVANApp> window_;

 private:
  QTemporaryDir work_dir_;
  QString old_dir_;
};

}  // namespace zovan::shell::test_support

// The fixture of the picture tests that load through plug-ins on the headless host: a scratch
// folder of the test's own, the host set and the display fresh around each test.
#pragma once

#include "backends/headless/HeadlessPlatform.h"
#include "display/Display.h"
#include "platform/Platform.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace vunt {

class HeadlessPictureTest : public testing::Test {
  protected:
    // Makes the scratch folder (named after prefix), sets the host and starts a fresh display.
    void StartIn(const std::string& prefix) {
        folder = FreshTestFolder(prefix);
        SetHost(&host);
        ResetDisplay();
        ReadPixelFormat();
    }
    void TearDown() override {
        SetHost(nullptr);
        ResetDisplay();
        if (!folder.empty()) std::filesystem::remove_all(folder);
    }

    HeadlessPlatform host;
    std::filesystem::path folder;
};

} // namespace vunt

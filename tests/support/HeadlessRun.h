// A fixture for end-to-end tests that run the headless binary: its own program folder, runtime
// folder, input script and trace, read back as lines.
#pragma once

#include "settings/Settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace vunt {

namespace fs = std::filesystem;

inline std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteText(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

inline void WriteSettings(const fs::path& home, const Settings& settings) {
    const std::vector<std::uint8_t> bytes = EncodeSettings(settings);
    WriteText(home / "VuntScreenSaver.ini", std::string(bytes.begin(), bytes.end()));
}

struct TraceLine {
    int frame = 0;
    std::uint32_t t = 0;
    std::string phase;
    std::string events; // the rest of the line
};

class HeadlessRun : public ::testing::Test {
  protected:
    void SetUp() override {
        root = fs::temp_directory_path() /
               ("vunt-e2e-" + std::to_string(getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        home = root / "home";
        fs::create_directories(root / "run");
        setenv("XDG_RUNTIME_DIR", (root / "run").c_str(), 1);
    }
    void TearDown() override {
        if (!HasFailure()) fs::remove_all(root);
    }

    // Runs the binary with the arguments and an input script; returns its exit code.
    int Run(const std::string& arguments, const std::string& script = "") {
        WriteText(root / "input.txt", script);
        const std::string command = std::string(VUNT_BINARY_DIR) + "/vunt-screensaver --headless " +
                                    "--home " + home.string() + " --input " +
                                    (root / "input.txt").string() + " --trace " +
                                    (root / "trace.txt").string() + " " + arguments + " 2>" +
                                    (root / "stderr.txt").string();
        const int status = std::system(command.c_str());
        Lines();
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    void Lines() {
        lines.clear();
        std::istringstream in(ReadText(root / "trace.txt"));
        std::string text;
        while (std::getline(in, text)) {
            TraceLine line;
            std::istringstream words(text);
            std::string frame, t, phase;
            words >> frame >> t >> phase;
            line.frame = std::atoi(frame.c_str() + 6);
            line.t = static_cast<std::uint32_t>(std::strtoul(t.c_str() + 2, nullptr, 10));
            line.phase = phase.substr(6);
            std::getline(words, line.events);
            lines.push_back(line);
        }
    }

    // Frames run in each phase: every line but frame 0 and the last one, which holds the events
    // of the messages that ended the run.
    std::map<std::string, int> PhaseFrames() const {
        std::map<std::string, int> counts;
        for (std::size_t i = 1; i + 1 < lines.size(); ++i) ++counts[lines[i].phase];
        return counts;
    }

    // The first frame of a phase; 0 when it never ran.
    int FirstFrameOf(const std::string& phase) const {
        for (const TraceLine& line : lines) {
            if (line.frame > 0 && line.phase == phase) return line.frame;
        }
        return 0;
    }

    const TraceLine* LineWith(const std::string& event) const {
        for (const TraceLine& line : lines) {
            if ((" " + line.events + " ").find(" " + event + " ") != std::string::npos)
                return &line;
        }
        return nullptr;
    }

    std::string Marker() const { return ReadText(home / "xcheck.ch"); }

    fs::path root, home;
    std::vector<TraceLine> lines;
};

} // namespace vunt

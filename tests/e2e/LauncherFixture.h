// The fixture of the play-throughs: the generated data, a user folder per test, and helpers to
// look into `dump` output.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/e2e/LauncherRun.h"
#include "tests/e2e/LauncherSession.h"

namespace fs = std::filesystem;
using Json = nlohmann::json;

// Each test plays on the generated data with a user folder of its own.
class Launcher : public ::testing::Test {
protected:
    void SetUp() override {
        userDir = fs::temp_directory_path() /
                  ("tavomi-e2e-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(userDir);
        fs::create_directories(userDir);
    }
    void TearDown() override { fs::remove_all(userDir); }

    LauncherResult play(const std::string& script, std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {TAVOMI_LAUNCHER, "--headless", "--script", "-", "--data", TAVOMI_DATA_DIR,
                                         "--user-dir", userDir.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        return runProgram(args, script);
    }
    // A launcher on the same folders kept running for a conversation; its standard error goes
    // to stderr.txt in the user folder.
    std::unique_ptr<LauncherSession> session() {
        return std::make_unique<LauncherSession>(
            std::vector<std::string>{TAVOMI_LAUNCHER, "--headless", "--script", "-", "--data", TAVOMI_DATA_DIR,
                                     "--user-dir", userDir.string()},
            (userDir / "stderr.txt").string());
    }

    fs::path userDir;
};

// Every node of a dump, depth first, for which `match` holds.
inline void findNodes(const Json& node, const std::function<bool(const Json&)>& match, std::vector<Json>& out) {
    if (node.is_null()) return;
    if (match(node)) out.push_back(node);
    for (const Json& child : node["children"]) findNodes(child, match, out);
}
inline std::vector<Json> nodesWithFrame(const Json& dump, const std::string& frame) {
    std::vector<Json> found;
    findNodes(dump, [&](const Json& n) { return n.value("frame", "") == frame; }, found);
    return found;
}
inline std::vector<Json> nodesOfClass(const Json& dump, const std::string& name) {
    std::vector<Json> found;
    findNodes(dump, [&](const Json& n) { return n["class"] == name; }, found);
    return found;
}

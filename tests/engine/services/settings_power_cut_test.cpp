// Power cuts under the settings file: a disk model below the crash-safe writer keeps, for the
// one folder, what really is on the platters (file bytes as of their last sync, folder entries
// as of the last folder sync) apart from what only sits in caches. Each open, write, sync,
// rename and unlink is a cut point; after a cut the machine comes back with the synced state
// plus some of the cached changes, several ways, and the game must load the old settings or the
// new ones, whole.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "tests/support/TempFolder.h"
#include "engine/base/Log.h"
#include "engine/core/EngineContext.h"
#include "engine/services/AtomicFile.h"
#include "engine/services/FileUtils.h"
#include "engine/services/UserDefault.h"

namespace {

enum class Landing {
    Nothing,     // only what was synced
    Everything,  // every cached change
    LastTorn,    // every cached change, the last write of each file only its first half
    Scattered,   // each write whole, torn or lost, and the first few folder changes, by a seed
};

std::string readFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

class Disk {
public:
    // Takes the folder as it is now as synced, and cuts at the `cutPoint`-th cut point from
    // now; a negative one never cuts.
    void arm(const std::string& folder, int cutPoint) {
        *this = Disk();
        folder_ = folder;
        cutAt_ = cutPoint;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            nodes_.push_back({readFile(entry.path()), {}});
            durable_[entry.path().string()] = current_[entry.path().string()] = int(nodes_.size()) - 1;
        }
    }
    bool powerLost() const { return powerLost_; }

    // Lays in the real folder what the machine finds when it comes back.
    void land(Landing landing, uint32_t seed) const {
        std::mt19937 random(seed);
        std::map<std::string, int> entries = durable_;
        size_t landed = landing == Landing::Nothing ? 0 : folderChanges_.size();
        if (landing == Landing::Scattered) landed = random() % (folderChanges_.size() + 1);
        for (size_t i = 0; i < landed; ++i) folderChanges_[i].apply(entries);
        for (const auto& entry : std::filesystem::directory_iterator(folder_)) std::filesystem::remove(entry.path());
        for (const auto& [path, node] : entries) {
            std::string bytes = nodes_[node].synced;
            const std::vector<Write>& writes = nodes_[node].cached;
            for (size_t i = 0; landing != Landing::Nothing && i < writes.size(); ++i) {
                const bool last = i + 1 == writes.size();
                const unsigned fate = landing == Landing::Scattered ? random() % 3 : (landing == Landing::LastTorn && last ? 1 : 0);
                if (fate < 2) writes[i].apply(bytes, fate == 1);
            }
            std::ofstream(path, std::ios::binary) << bytes;
        }
    }

    static engine::AtomicFileCalls calls() {
        return {[](const char* path, int flags, mode_t) { return the().open(path, flags); },
                [](int fd, const void* bytes, size_t size) { return the().write(fd, bytes, size); },
                [](int fd) { return the().fsync(fd); },
                [](int fd) { return the().close(fd); },
                [](const char* from, const char* to) { return the().rename(from, to); },
                [](const char* path) { return the().unlink(path); }};
    }
    static Disk& the() {
        static Disk disk;
        return disk;
    }

private:
    struct Write {
        bool truncate;
        size_t offset;
        std::string bytes;
        void apply(std::string& file, bool torn) const {
            if (truncate) return file.clear();
            const std::string part = torn ? bytes.substr(0, bytes.size() / 2) : bytes;
            if (file.size() < offset + part.size()) file.resize(offset + part.size(), '\0');
            file.replace(offset, part.size(), part);
        }
    };
    struct Node {
        std::string synced;
        std::vector<Write> cached;
    };
    struct FolderChange {
        std::string from, to;   // a creation has no `from`, an unlink no `to`
        int node;
        void apply(std::map<std::string, int>& entries) const {
            if (!from.empty()) entries.erase(from);
            if (!to.empty()) entries[to] = node;
        }
    };
    static constexpr int kFolder = -1;
    static constexpr size_t kLongestWrite = 64;   // short writes, as a busy disk may give

    // False, and the power gone from here on, at the armed cut point.
    bool survives() {
        if (!powerLost_ && seen_++ == cutAt_) powerLost_ = true;
        if (powerLost_) errno = EIO;
        return !powerLost_;
    }
    int open(const std::string& path, int flags) {
        if (!survives()) return -1;
        int node = kFolder;
        if (!(flags & O_DIRECTORY)) {
            auto found = current_.find(path);
            if (found == current_.end()) {
                nodes_.push_back({});
                node = int(nodes_.size()) - 1;
                current_[path] = node;
                folderChanges_.push_back({"", path, node});
            } else {
                node = found->second;
            }
            if (flags & O_TRUNC) nodes_[node].cached.push_back({true, 0, ""});
        }
        open_[nextFd_] = {node, 0};
        return nextFd_++;
    }
    ssize_t write(int fd, const void* bytes, size_t size) {
        if (!survives()) return -1;
        auto& [node, offset] = open_.at(fd);
        const size_t taken = std::min(size, kLongestWrite);
        nodes_[node].cached.push_back({false, offset, std::string(static_cast<const char*>(bytes), taken)});
        offset += taken;
        return ssize_t(taken);
    }
    int fsync(int fd) {
        if (!survives()) return -1;
        const int node = open_.at(fd).first;
        if (node == kFolder) {
            durable_ = current_;
            folderChanges_.clear();
        } else {
            for (const Write& w : nodes_[node].cached) w.apply(nodes_[node].synced, false);
            nodes_[node].cached.clear();
        }
        return 0;
    }
    int close(int fd) {
        open_.erase(fd);
        return 0;
    }
    int rename(const std::string& from, const std::string& to) {
        if (!survives()) return -1;
        const int node = current_.at(from);
        current_.erase(from);
        current_[to] = node;
        folderChanges_.push_back({from, to, node});
        return 0;
    }
    int unlink(const std::string& path) {
        if (!survives()) return -1;
        const int node = current_.at(path);
        current_.erase(path);
        folderChanges_.push_back({path, "", node});
        return 0;
    }

    std::string folder_;
    int cutAt_ = -1, seen_ = 0;
    bool powerLost_ = false;
    std::vector<Node> nodes_;
    std::map<std::string, int> durable_, current_;   // path to node
    std::vector<FolderChange> folderChanges_;        // cached, in order
    std::map<int, std::pair<int, size_t>> open_;     // fd to node and offset
    int nextFd_ = 1000;
};

using Values = std::map<std::string, int>;

constexpr int kSaves = 30;

// What the game holds at the `save`-th save: the coins and language change, and an unlock is
// added each time, so the file grows.
Values valuesAt(int save) {
    Values values{{"coin", save * 37}, {"lang", save % 3}};
    for (int i = 0; i < save; ++i) values["unlock" + std::to_string(i)] = 1;
    return values;
}

class SettingsPowerCutTest : public ::testing::Test {
protected:
    engine::EngineContext engine_;   // made before the set-up, ended after the tear-down
    void SetUp() override {
        engine::FileUtils::setInstance(new engine::FileUtils());
        engine::FileUtils::getInstance()->setWritablePath(folder.path());
        engine::UserDefault::destroyInstance();
        engine::setLogSink([this](const std::string& line) {
            damageSaid = damageSaid || line.find("is damaged") != std::string::npos;
        });
        real = engine::atomicFileCalls();
        engine::atomicFileCalls() = Disk::the().calls();
    }
    void TearDown() override {
        engine::atomicFileCalls() = real;
        engine::setLogSink(nullptr);
        engine::UserDefault::destroyInstance();
        engine::FileUtils::setInstance(nullptr);
    }

    // Every key any save holds, absent ones as -1.
    Values loaded() {
        engine::UserDefault::destroyInstance();
        damageSaid = false;
        engine::UserDefault* settings = engine::UserDefault::getInstance();
        Values values;
        for (const auto& [key, value] : valuesAt(kSaves)) values[key] = settings->getIntegerForKey(key.c_str(), -1);
        return values;
    }
    static Values withAbsent(const Values& values) {
        Values all;
        for (const auto& [key, value] : valuesAt(kSaves)) all[key] = values.count(key) ? values.at(key) : -1;
        return all;
    }
    bool save(const Values& values) {
        engine::UserDefault::destroyInstance();
        engine::UserDefault* settings = engine::UserDefault::getInstance();
        for (const auto& [key, value] : values) settings->setIntegerForKey(key.c_str(), value);
        return settings->flush();
    }

    TempFolder folder;
    engine::AtomicFileCalls real{};
    bool damageSaid = false;
};

TEST_F(SettingsPowerCutTest, EveryCutLeavesTheOldSettingsOrTheNewWhole) {
    Disk& disk = Disk::the();
    const std::vector<std::pair<Landing, uint32_t>> landings = {
        {Landing::Nothing, 0}, {Landing::Everything, 0}, {Landing::LastTorn, 0},
        {Landing::Scattered, 1}, {Landing::Scattered, 2}, {Landing::Scattered, 3}};
    int cutPoints = 0;
    std::map<std::string, std::string> before;   // the folder after the last whole save
    for (int at = 0; at < kSaves; ++at) {
        const Values old = withAbsent(at == 0 ? Values{} : valuesAt(at - 1)), next = withAbsent(valuesAt(at));
        for (int cut = 0;; ++cut) {
            for (const auto& entry : std::filesystem::directory_iterator(folder.path())) std::filesystem::remove(entry.path());
            for (const auto& [path, bytes] : before) std::ofstream(path, std::ios::binary) << bytes;
            disk.arm(folder.path(), cut);
            const bool saved = save(valuesAt(at));
            if (!disk.powerLost()) {
                ASSERT_TRUE(saved) << "save " << at;
                // A save that said it was done must hold even if the power goes right after.
                disk.land(Landing::Nothing, 0);
                ASSERT_EQ(loaded(), next) << "save " << at;
                break;
            }
            EXPECT_FALSE(saved);
            ++cutPoints;
            for (const auto& [landing, seed] : landings) {
                SCOPED_TRACE("save " + std::to_string(at) + ", cut " + std::to_string(cut) + ", landing " +
                             std::to_string(int(landing)) + ", seed " + std::to_string(seed));
                disk.land(landing, seed);
                const Values found = loaded();
                EXPECT_TRUE(found == old || found == next);
                EXPECT_FALSE(damageSaid);
                // What the cut left behind must not stop the next save.
                disk.arm(folder.path(), -1);
                ASSERT_TRUE(engine::UserDefault::getInstance()->flush());
                disk.land(Landing::Nothing, 0);
                EXPECT_EQ(loaded(), found);
            }
        }
        before.clear();
        for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
            before[entry.path().string()] = readFile(entry.path());
    }
    std::cout << cutPoints << " cut points over " << kSaves << " saves, each replayed " << landings.size() << " ways\n";
    EXPECT_GE(cutPoints, 200);
}

}  // namespace

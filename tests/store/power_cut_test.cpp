// The power goes at every write, sync, truncation and deletion the store's writes make, each
// time with the cached changes landing in a different way. What opens after the reboot must
// hold every write that had returned, and for the write that was cut its old or its new state,
// never a mix: each write is one transaction.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "store/SqliteDB.h"
#include "tests/store/PowerCutVfs.h"
#include "tests/store/SampleData.h"
#include "tests/store/StoreTestSupport.h"

namespace {

using storetest::Layout;

// What the store holds, read back through it: text values and blobs by key.
struct Contents {
    std::map<std::string, std::string> text, blobs;
    bool operator==(const Contents& o) const { return text == o.text && blobs == o.blobs; }
};

std::string describe(const Contents& c) {
    std::string out;
    for (const auto& [k, v] : c.text) out += " " + k + "=" + (v.size() > 12 ? v.substr(0, 12) + "..(" + std::to_string(v.size()) + ")" : v);
    for (const auto& [k, v] : c.blobs) out += " " + k + "=blob(" + std::to_string(v.size()) + ")";
    return out;
}

struct Write {
    std::function<void(sqliteDB&)> run;
    std::function<void(Contents&)> effect;
};

Write setText(const std::string& key, const std::string& value) {
    return {[=](sqliteDB& db) { db.setStringForKey(key.c_str(), value.c_str()); },
            [=](Contents& c) { c.text[key] = value; }};
}
Write setInteger(const std::string& key, int value) {
    return {[=](sqliteDB& db) { db.setIntegerForKey(key.c_str(), value); },
            [=](Contents& c) { c.text[key] = std::to_string(value); }};
}
Write setBlob(const std::string& key, const sampledata::Bytes& bytes) {
    const std::string value(bytes.begin(), bytes.end());
    return {[=](sqliteDB& db) { db.setBlobForKey(key.c_str(), value.data(), int(value.size())); },
            [=](Contents& c) {
                if (value.empty()) c.blobs.erase(key);   // an empty blob reads back as missing
                else c.blobs[key] = value;
            }};
}
Write enableBlobs() {
    return {[](sqliteDB& db) { db.setBlobEnable(); }, [](Contents&) {}};
}

Contents readBack(sqliteDB& db, const std::vector<Contents>& states) {
    Contents got;
    for (const Contents& s : states) {
        for (const auto& entry : s.text) {
            const std::string v = db.getStringForKey(entry.first.c_str(), "\x01");
            if (v != "\x01") got.text[entry.first] = v;
        }
        for (const auto& entry : s.blobs) {
            int length = 0;
            unsigned char* bytes = db.getBlobForKey(entry.first.c_str(), length);
            if (bytes) got.blobs[entry.first] = std::string(reinterpret_cast<char*>(bytes), size_t(length));
            std::free(bytes);
        }
    }
    return got;
}

constexpr powercut::Landing kLandings[] = {powercut::Landing::Nothing, powercut::Landing::Everything,
                                           powercut::Landing::LastTorn, powercut::Landing::Scattered};
const char* nameOf(powercut::Landing l) {
    switch (l) {
        case powercut::Landing::Nothing: return "nothing cached lands";
        case powercut::Landing::Everything: return "everything cached lands";
        case powercut::Landing::LastTorn: return "the last writes tear";
        case powercut::Landing::Scattered: return "writes land, tear or vanish";
    }
    return "";
}

struct Tally {
    int cutPoints = 0;
    int journalsLeft = 0;   // reboots that found a journal to roll back
};

class PowerCut : public ::testing::Test {
protected:
    static void SetUpTestSuite() { powercut::install(); }
    static void TearDownTestSuite() {
        powercut::uninstall();
        std::printf("power cuts: %d cut points in all, each with %zu ways of landing\n", total,
                    std::size(kLandings));
    }

    // Opens the store on a copy of `base` (none: no file yet) and makes `writes`, cutting the
    // power at each cut point in turn; `before` is what the base holds.
    Tally cutEverywhere(const std::string& base, Layout layout, const Contents& before,
                        const std::vector<Write>& writes) {
        std::vector<Contents> states{before};
        for (const Write& w : writes) {
            states.push_back(states.back());
            w.effect(states.back());
        }
        const std::string path = work.file("UserData.db");
        // Where the power went: the number of writes that had returned.
        auto play = [&](int cutPoint) {
            std::filesystem::remove(path);
            std::filesystem::remove(path + "-journal");
            if (!base.empty()) std::filesystem::copy_file(base, path);
            powercut::arm(cutPoint);
            sqliteDB::Create(path.c_str());
            size_t done = 0;
            while (done < writes.size() && !powercut::powerLost()) {
                writes[done].run(*sqliteDB::Share());
                if (!powercut::powerLost()) ++done;
            }
            sqliteDB::Destroy();
            return done;
        };
        Tally tally;
        EXPECT_EQ(play(-1), writes.size());
        tally.cutPoints = powercut::cutPointsSeen();
        for (int cut = 0; cut < tally.cutPoints; ++cut) {
            for (powercut::Landing landing : kLandings) {
                const size_t done = play(cut);
                powercut::reboot(landing, uint32_t(cut) * 7919u + 17u);
                tally.journalsLeft += std::filesystem::exists(path + "-journal");
                sqliteDB::Create(path.c_str());
                const Contents got = readBack(*sqliteDB::Share(), states);
                sqliteDB::Destroy();
                const bool old = got == states[done];
                const bool now = done < writes.size() && got == states[done + 1];
                EXPECT_TRUE(old || now) << "cut point " << cut << " in write " << done << ", "
                                        << nameOf(landing) << ":\n  got   " << describe(got)
                                        << "\n  old   " << describe(states[done])
                                        << (done < writes.size() ? "\n  new   " + describe(states[done + 1]) : "");
                if (std::filesystem::exists(path)) {
                    EXPECT_EQ(storetest::RawDb(path, layout).scalar("pragma integrity_check"), "ok")
                        << "cut point " << cut << ", " << nameOf(landing);
                }
                if (::testing::Test::HasFailure()) return tally;
            }
        }
        total += tally.cutPoints;
        std::printf("power cuts: %d cut points in %zu writes, %d reboots found a journal left\n",
                    tally.cutPoints, writes.size(), tally.journalsLeft);
        return tally;
    }

    // A store of 30 values of many lengths (long ones overflow their page) and two blobs.
    Contents makeBase(const std::string& path, Layout layout) {
        if (layout == Layout::Current) {
            storetest::RawDb(path, Layout::Current)
                .exec("create table valDB (val_name text primary key not null, val text not null)");
        }
        std::vector<Write> writes;
        for (int k = 0; k < 30; ++k) writes.push_back(setText("k" + std::to_string(k), std::string(size_t(k * k * 3), 'a' + k % 26) + "|"));
        writes.push_back(setBlob("save", sampledata::mixed(20000, 1)));
        writes.push_back(setBlob("noise", sampledata::randomBytes(5000, 2)));
        Contents c;
        powercut::arm(-1);
        sqliteDB::Create(path.c_str());
        for (const Write& w : writes) {
            w.run(*sqliteDB::Share());
            w.effect(c);
        }
        sqliteDB::Destroy();
        return c;
    }

    static int total;
    TempFolder work, bases;
};
int PowerCut::total = 0;

TEST_F(PowerCut, AFreshStoreKeepsEveryReturnedWriteAndTheCutOneWholeOrNot) {
    const std::vector<Write> writes = {
        setInteger("coin", 120),      setText("name", "it's mine"),
        setText("ratio", "0.1"),      enableBlobs(),
        setBlob("save", sampledata::mixed(3000, 3)), setInteger("coin", -5),
    };
    const Tally t = cutEverywhere("", Layout::Legacy, Contents{}, writes);
    // The writes really went through the shim, and cuts left journals for the next open.
    EXPECT_GT(t.cutPoints, int(writes.size()));
    EXPECT_GT(t.journalsLeft, 0);
}

TEST_F(PowerCut, AStoreWithValuesKeepsThemThroughCutsInUpdatesInsertsAndBlobs) {
    for (Layout layout : {Layout::Legacy, Layout::Current}) {
        SCOPED_TRACE(layout == Layout::Legacy ? "legacy layout" : "current layout");
        const std::string base = bases.file(layout == Layout::Legacy ? "legacy.db" : "current.db");
        const Contents before = makeBase(base, layout);
        const std::vector<Write> writes = {
            setText("k3", std::string(2500, 'u')),          // grows onto overflow pages
            setText("fresh", "a new key"),
            setBlob("save", sampledata::mixed(40000, 4)),  // a blob over many pages
            setText("k29", "x"),                            // frees overflow pages
            setInteger("k5", 77),
            setBlob("noise", {}),                           // stored empty: reads as missing
            setBlob("extra", sampledata::randomBytes(100, 5)),
            setText("long", std::string(6000, 'q')),
        };
        const Tally t = cutEverywhere(base, layout, before, writes);
        EXPECT_GT(t.cutPoints, int(writes.size()));
        EXPECT_GT(t.journalsLeft, 0);
        if (HasFailure()) return;
    }
}

}  // namespace

// Reference counting, the autorelease pool, two-step creation and the log sink.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/Ref.h"

using namespace engine;

namespace {

// Writes its name to the shared log as it is destroyed, so the vector holds the order of deletion.
// The vector must outlive the object, which is why the tests declare it before the pool; with a
// null log nothing is recorded.
class Tracked : public Ref {
public:
    explicit Tracked(std::vector<std::string>* log = nullptr, std::string name = "") : log_(log), name_(std::move(name)) {}
    ~Tracked() override {
        if (log_) log_->push_back(name_);
        // A destructor may autorelease others while the pool drains.
        if (child_) child_->autorelease();
    }
    // Returns the flag that createWithInit passes on, so a test picks success or failure.
    bool init(bool succeed) { return succeed; }
    // Held without a retain: the destructor gives this reference to the pool, so a pool must be
    // current when the parent dies.
    Tracked* child_ = nullptr;

private:
    std::vector<std::string>* log_;
    std::string name_;
};

TEST(RefTest, PoolReleasesOncePerAutoreleaseInOrderAndKeepsRetainedObjects) {
    std::vector<std::string> freed;
    AutoreleasePool pool;
    auto* a = new Tracked(&freed, "a");
    auto* b = new Tracked(&freed, "b");
    auto* kept = new Tracked(&freed, "kept");
    a->autorelease();
    b->autorelease();
    kept->autorelease();
    // The count goes from 1 to 2 here, since autorelease itself adds nothing; the drain takes it
    // back to 1.
    kept->retain();
    EXPECT_TRUE(pool.contains(a));
    EXPECT_EQ(pool.size(), 3u);
    pool.drain();
    EXPECT_EQ(freed, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    kept->release();
    EXPECT_EQ(freed.back(), "kept");
}

TEST(RefTest, ObjectsAutoreleasedWhileDrainingAreDrainedToo) {
    std::vector<std::string> freed;
    auto* parent = new Tracked(&freed, "parent");
    parent->child_ = new Tracked(&freed, "child");
    AutoreleasePool pool;
    parent->autorelease();
    // Deleting the parent adds the child to the pool in mid-drain, so one call has to pick up
    // entries that arrive while it runs.
    pool.drain();
    EXPECT_EQ(freed, (std::vector<std::string>{"parent", "child"}));
    EXPECT_EQ(pool.size(), 0u);
}

TEST(RefTest, AnEndingPoolReleasesWhatItHeldAndIsNoLongerCurrent) {
    std::vector<std::string> freed;
    {
        AutoreleasePool pool;
        EXPECT_EQ(AutoreleasePool::current(), &pool);
        (new Tracked(&freed, "left"))->autorelease();
    }
    EXPECT_EQ(freed, (std::vector<std::string>{"left"}));
    EXPECT_EQ(AutoreleasePool::current(), nullptr);
}

TEST(RefTest, TwoStepCreationAutoreleasesOnSuccessAndDeletesOnFailure) {
    AutoreleasePool pool;
    Tracked* made = createWithInit<Tracked>(true);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(pool.contains(made));
    EXPECT_EQ(createWithInit<Tracked>(false), nullptr);
}

TEST(LogTest, SinkReceivesFormattedLinesAndCanBeRemoved) {
    std::vector<std::string> lines;
    setLogSink([&](const std::string& line) { lines.push_back(line); });
    log("%s=%d", "answer", 42);
    // A long line must arrive whole, not cut to a fixed buffer.
    log("%s", std::string(5000, 'x').c_str());
    // The sink captures a local vector by reference, so it has to go before the test returns.
    setLogSink(nullptr);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "answer=42");
    EXPECT_EQ(lines[1].size(), 5000u);
}

}  // namespace

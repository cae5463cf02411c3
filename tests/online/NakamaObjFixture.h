// NakamaObj under the engine's real scheduler (a manual clock moved one step per frame) against
// the test server, with every "NAKAMAOBJ_EVENT" recorded as it was posted.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/NotificationCenter.h"
#include "engine/scene/Node.h"
#include "online/NakamaObj.h"
#include "tests/online/TestServer.h"
#include "tests/support/EngineHarness.h"

namespace online_test {

struct Event {
    int code;
    int value;
    std::string text;
    std::string data;
    size_t presences;     // size of the presence map when the event was posted
    std::string matchId;  // the object's match id then
};

class NakamaObjTest : public EngineHarness {
protected:
    void SetUp() override {
        EngineHarness::SetUp();
        ASSERT_TRUE(server.started());
        observer = engine::Node::create();
        observer->retain();
        engine::NotificationCenter::getInstance()->addObserver(
            observer,
            [this](engine::Ref* object) {
                auto* o = static_cast<NakamaObj*>(object);
                Event e{o->eventCode, o->eventValue, o->eventText, o->eventData, o->presences.size(), o->matchId};
                log[o].push_back(e);
                if (onEvent) onEvent(o, e);
            },
            "NAKAMAOBJ_EVENT", nullptr);
    }

    void TearDown() override {
        for (NakamaObj* o : objects) o->release();
        engine::NotificationCenter::getInstance()->removeAllObservers(observer);
        observer->release();
        EngineHarness::TearDown();
    }

    // A NakamaObj pointed at the test server, kept until the end of the test.
    NakamaObj* make() {
        NakamaObj* o = NakamaObj::create();
        o->retain();
        o->SetServerInfo("127.0.0.1", server.port(), nullptr, false);
        objects.push_back(o);
        return o;
    }

    void frame() {
        step(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    bool until(const std::function<bool()>& done, std::chrono::milliseconds patience = std::chrono::seconds(5)) {
        return tickUntil([&] { frame(); }, done, patience);
    }
    void framesFor(std::chrono::milliseconds time) { tickFor([&] { frame(); }, time); }

    std::vector<Event>& events(NakamaObj* o) { return log[o]; }
    std::vector<int> codes(NakamaObj* o) {
        std::vector<int> out;
        for (const Event& e : log[o]) out.push_back(e.code);
        return out;
    }
    bool has(NakamaObj* o, int code) {
        for (const Event& e : log[o])
            if (e.code == code) return true;
        return false;
    }
    size_t count(NakamaObj* o, int code) {
        size_t n = 0;
        for (const Event& e : log[o]) n += e.code == code;
        return n;
    }
    bool ticking(NakamaObj* o) {
        return engine::Director::getInstance()->getScheduler()->isScheduled("NakamaObj::GetTick", o);
    }

    // Logged in, and with the socket open when connect is set.
    bool ready(NakamaObj* o, const std::string& device, const std::string& name, bool connect) {
        o->Login(device.c_str(), name.c_str(), true);
        if (!until([&] { return has(o, 1) || has(o, 2); }) || !o->session) return false;
        if (!connect) return true;
        o->Connect();
        return until([&] { return has(o, 3) || has(o, 4); }) && has(o, 3);
    }

    TestServer server;
    engine::Node* observer = nullptr;
    std::vector<NakamaObj*> objects;
    std::map<NakamaObj*, std::vector<Event>> log;
    std::function<void(NakamaObj*, const Event&)> onEvent;
};

}  // namespace online_test

// A player at the launcher: what the screen shows in a dump (the scene on top, the buttons a
// finger can reach and their captions, the play scene's prompt) and what a player does about
// it (tap a button, press an answer, play a run to its end).
#pragma once

#include <algorithm>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/LauncherSession.h"

namespace player {

using Json = nlohmann::json;

// The layer class of the scene shown by a dump ("RxnTitleLayer", ...), "" during a fade.
inline std::string layerOf(const Json& dump) {
    if (!dump.is_object() || dump["class"] != "Scene" || dump["children"].size() != 1) return "";
    return dump["children"][0]["class"];
}

inline const Json* childOfClass(const Json& node, const std::string& name) {
    for (const Json& child : node["children"])
        if (child["class"] == name) return &child;
    return nullptr;
}

// Every node that is drawn (it and all its parents visible) and for which `match` holds.
inline void shownNodes(const Json& node, const std::function<bool(const Json&)>& match, std::vector<Json>& out) {
    if (!node.is_object() || !node.value("visible", false)) return;
    if (match(node)) out.push_back(node);
    for (const Json& child : node["children"]) shownNodes(child, match, out);
}

// The shown button whose caption reads `text`, or null.
inline Json buttonLabelled(const Json& dump, const std::string& text) {
    std::vector<Json> found;
    shownNodes(dump, [&](const Json& n) {
        if (n["class"] != "SimpleButton") return false;
        for (const Json& child : n["children"])
            if (child["class"] == "Label" && child.value("text", "") == text) return true;
        return false;
    }, found);
    return found.empty() ? Json() : found.front();
}

// The shown button that wears the picture `frame` (a flag, the ranking cup), or null.
inline Json buttonWithPicture(const Json& dump, const std::string& frame) {
    std::vector<Json> found;
    shownNodes(dump, [&](const Json& n) {
        if (n["class"] != "SimpleButton") return false;
        for (const Json& child : n["children"])
            if (child.value("frame", "") == frame) return true;
        return false;
    }, found);
    return found.empty() ? Json() : found.front();
}

inline double midX(const Json& n) { return n["x"].get<double>() + n["w"].get<double>() / 2; }
inline double midY(const Json& n) { return n["y"].get<double>() + n["h"].get<double>() / 2; }
inline std::string centre(const Json& node) { return std::to_string(midX(node)) + " " + std::to_string(midY(node)); }

// Character select: the button over fighter `k`'s picture ("p_<k+1>_1.png"), or null for a dark
// fighter, who has none.
inline Json fighterButton(const Json& dump, int k) {
    std::vector<Json> pictures, buttons;
    const std::string frame = "p_" + std::to_string(k + 1) + "_1.png";
    shownNodes(dump, [&](const Json& n) { return n.value("frame", "") == frame; }, pictures);
    shownNodes(dump, [](const Json& n) { return n["class"] == "SimpleButton"; }, buttons);
    if (pictures.size() != 1) return Json();
    for (const Json& b : buttons) {
        const double dx = midX(b) - midX(pictures[0]), dy = midY(b) - midY(pictures[0]);
        if (dx * dx + dy * dy < 1) return b;
    }
    return Json();
}

// Waits in steps of `every` seconds, up to `seconds`, until the screen shows what `ready`
// wants; returns that screen, or null when it never came.
inline Json waitFor(LauncherSession& s, const std::function<bool(const Json&)>& ready, double seconds,
                    double every = 0.1) {
    for (double waited = 0; waited <= seconds; waited += every) {
        Json dump = s.ask("dump");
        if (dump.is_null()) return Json();
        if (ready(dump)) return dump;
        s.send("wait " + std::to_string(every));
    }
    return Json();
}
inline Json waitForScene(LauncherSession& s, const std::string& layer, double seconds = 2) {
    return waitFor(s, [&](const Json& d) { return layerOf(d) == layer; }, seconds);
}

inline void tap(LauncherSession& s, const Json& node) { s.send("tap " + centre(node)); }
inline void pressKey(LauncherSession& s, const std::string& key) {
    s.send("key " + key + " down");
    s.send("key " + key + " up");
}

// What a player sees of the play scene in one dump.
struct Screen {
    bool playing = false;          // the play scene is the running one
    std::vector<int> keys;         // buttons of the keys still to press, left to right
    Json buttons[4];               // A, B, X, Y
    std::vector<std::string> faces;
    std::string score;             // the score label's text
};

inline Screen look(const Json& dump, char set) {
    Screen s;
    const Json* layer = childOfClass(dump, "RxnPlayLayer");
    if (!layer) return s;
    s.playing = true;
    std::vector<std::pair<double, int>> keys;
    const std::string prefix = std::string("key_") + set;
    for (const Json& node : (*layer)["children"]) {
        const std::string frame = node.value("frame", "");
        // A used key swells and fades out; the ones still to press are fully opaque.
        if (frame.rfind(prefix, 0) == 0 && node["opacity"] == 255)
            keys.push_back({node["x"].get<double>(), frame[prefix.size()] - '1'});
        if (node["class"] == "Label" && node.value("text", "").rfind("1P - ", 0) == 0) s.score = node["text"];
        if (frame == "bg_btn.png") {
            int b = 0;
            for (const Json& child : node["children"]) {
                if (child["class"] == "SimpleButton" && b < 4) s.buttons[b++] = child;
                if (child["class"] == "Sprite") s.faces.push_back(child.value("frame", ""));
            }
        }
    }
    std::sort(keys.begin(), keys.end());
    for (const auto& k : keys) s.keys.push_back(k.second);
    return s;
}

inline int scoreOf(const Screen& s) { return s.score.size() > 5 ? std::stoi(s.score.substr(5)) : -1; }

// A press on answer button `b` (A, B, X, Y = 0..3): a finger on it, or its keyboard key.
inline void pressAnswer(LauncherSession& s, const Screen& screen, int b, bool byKeyboard) {
    if (byKeyboard)
        pressKey(s, std::string(1, "abxy"[b]));
    else
        tap(s, screen.buttons[b]);
}

// Plays right keys until the score reaches `points` (rage may take it past), then wrong keys
// until the run is over. Returns the score shown when the misses began (-1 if the run ended
// before), or nothing when the run never ended.
inline std::optional<int> playRun(LauncherSession& s, char set, int points, bool byKeyboard) {
    int scored = -1;
    for (int turn = 0; turn < 20000; ++turn) {
        Screen screen = look(s.ask("dump"), set);
        if (!screen.playing) return scored;
        int now = scoreOf(screen);
        if (scored < 0 && now >= points) scored = now;
        if (!screen.keys.empty()) {
            const int right = screen.keys.front();
            pressAnswer(s, screen, scored < 0 ? right : (right + 1) % 4, byKeyboard);
        }
        s.send("step 1");
    }
    return std::nullopt;
}

}  // namespace player

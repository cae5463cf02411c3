// Every crash-safe save fails to make its new file while one of these lives, as a full disk or
// a folder in its way would; the calls are given back when it goes.
#pragma once

#include <cerrno>

#include "engine/services/AtomicFile.h"

class FailingSaves {
public:
    explicit FailingSaves(int error = ENOSPC) : saved_(engine::atomicFileCalls()) {
        cause() = error;
        engine::atomicFileCalls().open = [](const char*, int, mode_t) {
            errno = cause();
            return -1;
        };
    }
    ~FailingSaves() { engine::atomicFileCalls() = saved_; }
    FailingSaves(const FailingSaves&) = delete;
    FailingSaves& operator=(const FailingSaves&) = delete;

private:
    static int& cause() {
        static int error = 0;
        return error;
    }
    engine::AtomicFileCalls saved_;
};

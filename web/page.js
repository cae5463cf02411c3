// The page around the game (runs before the game's own script starts).
//
// Saves: the game writes its settings into /save, which is the browser's storage (IndexedDB).
// It is read before the game starts and written back after every save; a write that fails is
// logged and tried again, sooner when the page is being left.
//
// Sound: browsers start it only from a user's gesture. SDL asks once, on the first touchstart,
// which phones do not count as a gesture, so we ask again on every gesture until it runs.

Module.canvas = document.getElementById('canvas');

Module.setStatus = function (text) {
  var status = document.getElementById('status');
  if (!status) return;
  status.textContent = text;
  status.hidden = !text;
};

// `timeoutMs`: a write that has neither finished nor failed by then counts as failed (a storage
// error can leave it hanging for good).
var saves = { synced: 0, failures: 0, busy: false, again: false, retry: null, readable: true, timeoutMs: 10000 };
Module.saves = saves;

Module.preRun = (Module.preRun || []).concat(function () {
  FS.mkdir('/save');
  FS.mount(IDBFS, {}, '/save');
  addRunDependency('saves');
  FS.syncfs(true, function (error) {
    if (error) {
      // Writing now would replace progress we could not read: this visit plays unsaved.
      saves.readable = false;
      console.error('tavomi: the saves in browser storage cannot be read (' + error + '); progress of this visit will not be kept');
    }
    removeRunDependency('saves');
  });
});

Module.persistSaves = function persist() {
  if (!saves.readable) return;
  if (saves.busy) {
    saves.again = true;
    return;
  }
  clearTimeout(saves.retry);
  saves.retry = null;
  saves.busy = true;
  saves.again = false;
  var settled = false;
  function finish(error) {
    if (settled) return;
    settled = true;
    clearTimeout(watchdog);
    saves.busy = false;
    if (error) {
      saves.failures++;
      var delay = Math.min(30, Math.pow(2, saves.failures - 1));
      console.error('tavomi: saving to browser storage failed (' + error + '); trying again in ' + delay + ' s');
      saves.retry = setTimeout(persist, delay * 1000);
      return;
    }
    saves.failures = 0;
    saves.synced++;
    if (saves.again) persist();
  }
  var watchdog = setTimeout(function () { finish('no answer from storage'); }, saves.timeoutMs);
  FS.syncfs(false, finish);
};

// A hidden page may not run its timers again: a save waiting for its retry goes now.
document.addEventListener('visibilitychange', function () {
  if (document.hidden && saves.retry) Module.persistSaves();
});

function resumeSound() {
  var context = Module.SDL2 && Module.SDL2.audioContext;
  if (context && context.state !== 'running') context.resume();
}
['pointerup', 'touchend', 'mousedown', 'keydown'].forEach(function (type) {
  document.addEventListener(type, resumeSound, true);
});

// A touch the browser takes back (touchcancel) must not reach SDL, which reports it as a finger
// lifted: the button under it would act. The game cancels its touches instead.
window.addEventListener('touchcancel', function (event) {
  event.stopPropagation();
  if (runtimeInitialized) _tavomi_cancel_touches();
}, true);

// The game as the headless launcher's dump, state and bridge commands show it, for tests and
// for a look from the browser's console.
Module.tavomi = {
  dump: function () { return JSON.parse(UTF8ToString(_tavomi_dump())); },
  state: function () { return JSON.parse(UTF8ToString(_tavomi_state())); },
  bridge: function () {
    return UTF8ToString(_tavomi_bridge()).split('\n').filter(Boolean).map(JSON.parse);
  },
  stats: function () { return JSON.parse(UTF8ToString(_tavomi_stats())); },
  timeSteps: function (steps) { return _tavomi_time_steps(steps); },
};

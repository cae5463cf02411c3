// The page around the game (runs before the game's own script starts).
//
// Saves: the game writes its settings into /save, which is the browser's storage (IndexedDB).
// It is read before the game starts (its database opened by the page while the files come) and
// written back after every save; a write that fails is logged and tried again, sooner when the
// page is being left.
//
// Sound: browsers start it only from a user's gesture. SDL asks once, on the first touchstart,
// which phones do not count as a gesture, so we ask again on every gesture until it runs.

Module.canvas = document.getElementById('canvas');

// No Module.setStatus: the loading screen is the page's own (index.html), and with one set the
// game's script waits a timer before it starts the game.

// `timeoutMs`: a write that has neither finished nor failed by then counts as failed (a storage
// error can leave it hanging for good).
var saves = { synced: 0, failures: 0, busy: false, again: false, retry: null, readable: true, timeoutMs: 10000 };
Module.saves = saves;

// Before the game starts, and once its memory is there: the read writes the files into it (a read
// done before would fail, and the visit would go unsaved).
Module.preRun = (Module.preRun || []).concat(function () {
  FS.mkdir('/save');
  FS.mount(IDBFS, {}, '/save');
  addRunDependency('saves');
  // The page opens the database early (index.html's Module.savesDatabase): IDBFS takes it as its own.
  Promise.resolve(Module.savesDatabase).then(function (db) {
    if (db && !IDBFS.dbs['/save']) IDBFS.dbs['/save'] = db;
    FS.syncfs(true, function (error) {
      if (error) {
        // Writing now would replace progress we could not read: this visit plays unsaved.
        saves.readable = false;
        console.error('tavomi: the saves in browser storage cannot be read (' + error + '); progress of this visit will not be kept');
      }
      removeRunDependency('saves');
    });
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
  // A shortcut line of the headless launcher's script, `go SCENE` or `set FIELD [INDEX] VALUE`:
  // true when it was carried out.
  shortcut: function (line) {
    return withStackSave(function () {
      var size = lengthBytesUTF8(line) + 1, text = stackAlloc(size);
      stringToUTF8(line, text, size);
      return _tavomi_shortcut(text) !== 0;
    });
  },
};

// --- the installed app --------------------------------------------------------------------------
// The service worker keeps this build for starts with no network (sw.js); the saves in browser
// storage are asked to be kept when space runs short.
Module.page = { persist: null, wakeLock: [], music: {} };

function afterFirstFrame(then) {
  (function look() {
    if (runtimeInitialized && Module.tavomi.stats().frames > 0) then();
    else setTimeout(look, 50);
  })();
}

afterFirstFrame(function () {
  Promise.resolve(Module.keepFiles && Module.keepFiles()).then(function () {
    if (!('serviceWorker' in navigator)) return;
    navigator.serviceWorker.register('sw.js').catch(function (error) {
      console.error('tavomi: no offline play (' + error + ')');
    });
  });
  if (navigator.storage && navigator.storage.persist) {
    navigator.storage.persist().then(function (kept) { Module.page.persist = kept; },
                                     function () { Module.page.persist = false; });
  } else {
    Module.page.persist = false;
  }
  fetchMusic();
});

// The music comes after the first frame, one track at a time, each checked against the build's
// list; a track the game asked for before it came starts as it arrives.
function fetchMusic() {
  var build = Module.build;
  if (!build) return;
  var names = build.late.slice();
  (function next() {
    var name = names.shift();
    if (!name) return;
    var want = build.files[name];
    Module.page.music[name] = 'coming';
    fetch(name + '?v=' + build.version).then(function (answer) {
      if (!answer.ok) throw new Error(answer.status);
      return answer.arrayBuffer();
    }).then(function (bytes) {
      return crypto.subtle.digest('SHA-256', bytes).then(function (digest) {
        var hash = Array.from(new Uint8Array(digest), function (b) { return b.toString(16).padStart(2, '0'); }).join('');
        if (bytes.byteLength !== want.size || hash !== want.sha256) throw new Error('not of this build');
        musicArrived(name, new Uint8Array(bytes));
        if (window.caches) {
          caches.open('tavomi-' + build.version).then(function (cache) {
            return cache.put(new URL(name, location.href).href, new Response(bytes));
          }).catch(function () {});
        }
      });
    }).catch(function (error) {
      Module.page.music[name] = 'missing';
      console.error('tavomi: ' + name + ' did not come (' + error + '); the game plays without it');
    }).then(next);
  })();
}

// Puts a track where the game looks for loose files (/data/Data/...), then tells the game.
function musicArrived(name, bytes) {
  var path = '/data/' + name;
  var folder = '';
  path.split('/').slice(1, -1).forEach(function (part) {
    folder += '/' + part;
    if (!FS.analyzePath(folder).exists) FS.mkdir(folder);
  });
  FS.writeFile(path, bytes);
  Module.page.music[name] = 'here';
  _tavomi_music_arrived();
}

// A run keeps the screen on: the wake lock is held while a run is played in view, let go in the
// menus and when the page is hidden. Every call is noted (Module.page.wakeLock), also where the
// browser has no wake lock.
var wakeLock = { sentinel: null, wanted: false };
function followRun() {
  var wanted = runtimeInitialized && !document.hidden && _tavomi_in_run() !== 0;
  if (wanted === wakeLock.wanted) return;
  wakeLock.wanted = wanted;
  var lock = navigator.wakeLock;
  if (wanted) {
    Module.page.wakeLock.push({ call: 'request', supported: !!lock });
    if (!lock) return;
    lock.request('screen').then(function (sentinel) {
      if (wakeLock.wanted) wakeLock.sentinel = sentinel; else sentinel.release();
    }, function (error) {
      Module.page.wakeLock.push({ call: 'refused', error: String(error) });
    });
  } else {
    Module.page.wakeLock.push({ call: 'release', supported: !!lock });
    if (wakeLock.sentinel) wakeLock.sentinel.release();
    wakeLock.sentinel = null;
  }
}
setInterval(followRun, 250);
document.addEventListener('visibilitychange', followRun);

// The hint to turn a phone held on its side upright (index.html shows it), in the game's language.
var turnTexts = ['請把手機轉成直向', 'Turn your phone upright', 'スマホを縦にしてください', '휴대폰을 세로로 돌려 주세요',
                 'กรุณาหมุนโทรศัพท์เป็นแนวตั้ง', 'Hãy xoay điện thoại theo chiều dọc'];
var sideways = window.matchMedia('(orientation: landscape) and (pointer: coarse) and (max-height: 600px)');
function followTurn() {
  if (!sideways.matches || !runtimeInitialized) return;
  var text = turnTexts[Module.tavomi.state().lang];
  var shown = document.getElementById('turn-text');
  if (text && shown && shown.textContent !== text) shown.textContent = text;
}
sideways.addEventListener('change', followTurn);
setInterval(followTurn, 1000);

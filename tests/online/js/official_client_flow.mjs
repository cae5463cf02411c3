// The official Nakama JavaScript client against our test server: the whole online flow the game
// uses, seen from a client we did not write.
//   node official_client_flow.mjs SERVER_BINARY NODE_MODULES_DIR
import { spawn } from "node:child_process";
import { createRequire } from "node:module";
import path from "node:path";
import assert from "node:assert/strict";

const [serverBinary, nodeModules] = process.argv.slice(2);
const require = createRequire(path.join(nodeModules, "noop.js"));
globalThis.WebSocket = require("ws");
const { Client } = require("@heroiclabs/nakama-js");

const STEP_TIMEOUT_MS = 10000;

function within(promise, what) {
  let timer;
  const timeout = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`timed out: ${what}`)), STEP_TIMEOUT_MS);
  });
  return Promise.race([promise, timeout]).finally(() => clearTimeout(timer));
}

// Resolves with the next value handed to the socket callback `name`.
function next(socket, name) {
  return new Promise((resolve) => {
    socket[name] = (value) => resolve(value);
  });
}

function startServer() {
  const server = spawn(serverBinary, ["--port", "0", "--server-key", "flowkey"], { stdio: ["pipe", "pipe", "inherit"] });
  let buffered = "";
  const waiting = [];
  server.stdout.on("data", (chunk) => {
    buffered += chunk.toString();
    let newline;
    while ((newline = buffered.indexOf("\n")) >= 0) {
      const line = buffered.slice(0, newline);
      buffered = buffered.slice(newline + 1);
      const w = waiting.shift();
      if (w) w(line);
    }
  });
  const readLine = () => new Promise((resolve) => waiting.push(resolve));
  const control = (command) => {
    const answer = readLine();
    server.stdin.write(command + "\n");
    return within(answer, command);
  };
  return { server, readLine, control };
}

async function main() {
  const { server, readLine, control } = startServer();
  const port = Number((await within(readLine(), "server start")).split(" ")[1]);
  try {
    const alice = new Client("flowkey", "127.0.0.1", String(port), false);
    const bob = new Client("flowkey", "127.0.0.1", String(port), false);

    // A wrong server key is refused with the server's own code and message.
    const intruder = new Client("wrongkey", "127.0.0.1", String(port), false);
    await assert.rejects(intruder.authenticateDevice("device-intruder-0001", true, "mallory"),
                         (response) => response.status === 401);

    // Authenticate, rename, refresh to see the new name.
    let a = await alice.authenticateDevice("device-alice-0001", true, "alice");
    const b = await bob.authenticateDevice("device-bob-00001", true, "bob");
    assert.equal(a.username, "alice");
    assert.equal(a.created, true);
    assert.ok(a.user_id && b.user_id && a.user_id !== b.user_id);
    assert.equal(await alice.updateAccount(a, { username: "alice2" }), true);
    a = await alice.sessionRefresh(a);
    assert.equal(a.username, "alice2");
    assert.equal(await control("account device-alice-0001"), `ok ${a.user_id} alice2`);

    // Storage: write, read back; the public object is visible to bob too.
    const acks = await alice.writeStorageObjects(a, [
      { collection: "saves", key: "slot1", value: { score: 1 }, permission_read: 2, permission_write: 1 },
    ]);
    assert.equal(acks.acks.length, 1);
    assert.equal(acks.acks[0].key, "slot1");
    const ids = { object_ids: [{ collection: "saves", key: "slot1", user_id: a.user_id }] };
    const mine = await alice.readStorageObjects(a, ids);
    assert.deepEqual(mine.objects.map((o) => o.value), [{ score: 1 }]);
    assert.equal(mine.objects[0].permission_read, 2);
    const theirs = await bob.readStorageObjects(b, ids);
    assert.deepEqual(theirs.objects.map((o) => o.value), [{ score: 1 }]);
    const none = await alice.readStorageObjects(a, { object_ids: [{ collection: "saves", key: "nope", user_id: a.user_id }] });
    assert.equal((none.objects ?? []).length, 0);

    // Sockets, matchmaking, joining by token.
    const sa = alice.createSocket(false, false);
    const sb = bob.createSocket(false, false);
    await within(sa.connect(a, true), "alice connects");
    await within(sb.connect(b, true), "bob connects");
    const matchedA = next(sa, "onmatchmakermatched");
    const matchedB = next(sb, "onmatchmakermatched");
    const ticketA = await within(sa.addMatchmaker("+properties.region:eu", 2, 2, { region: "eu" }, { skill: 10 }), "ticket a");
    const ticketB = await within(sb.addMatchmaker("*", 2, 2, { region: "eu" }, { skill: 12 }), "ticket b");
    assert.ok(ticketA.ticket && ticketB.ticket && ticketA.ticket !== ticketB.ticket);
    const ma = await within(matchedA, "alice matched");
    const mb = await within(matchedB, "bob matched");
    assert.equal(ma.ticket, ticketA.ticket);
    assert.equal(ma.users.length, 2);
    assert.equal(ma.self.presence.user_id, a.user_id);
    assert.equal(ma.token, mb.token);

    const aliceSeesBob = next(sa, "onmatchpresence");
    const joinedA = await within(sa.joinMatch(undefined, ma.token), "alice joins");
    assert.equal((joinedA.presences ?? []).length, 0);
    const joinedB = await within(sb.joinMatch(undefined, mb.token), "bob joins");
    assert.equal(joinedB.match_id, joinedA.match_id);
    assert.deepEqual(joinedB.presences.map((p) => p.user_id), [a.user_id]);
    const presence = await within(aliceSeesBob, "alice sees bob");
    assert.deepEqual(presence.joins.map((p) => p.user_id), [b.user_id]);

    // Match data both ways.
    const bobGets = next(sb, "onmatchdata");
    await sa.sendMatchState(joinedA.match_id, 7, JSON.stringify({ x: 1 }));
    const dataB = await within(bobGets, "bob gets data");
    assert.equal(dataB.op_code, 7);
    assert.equal(new TextDecoder().decode(dataB.data), '{"x":1}');
    assert.equal(dataB.presence.user_id, a.user_id);
    const aliceGets = next(sa, "onmatchdata");
    await sb.sendMatchState(joinedB.match_id, 8, new Uint8Array([0, 1, 2, 255]));
    const dataA = await within(aliceGets, "alice gets data");
    assert.equal(dataA.op_code, 8);
    assert.deepEqual(Array.from(dataA.data), [0, 1, 2, 255]);

    // A bad request gets an error without closing the socket.
    await assert.rejects(within(sa.joinMatch("not-a-match-id"), "bad join"), (e) => e.code === 3);

    // Leaving: bob sees alice go.
    const bobSeesLeave = next(sb, "onmatchpresence");
    await within(sa.leaveMatch(joinedA.match_id), "alice leaves");
    const left = await within(bobSeesLeave, "bob sees the leave");
    assert.deepEqual(left.leaves.map((p) => p.user_id), [a.user_id]);

    // A close from the server side arrives with its code and reason.
    const bobClosed = next(sb, "ondisconnect");
    assert.equal(await control(`close ${b.user_id} 1000 server-side session disconnect`), "ok 1");
    const closed = await within(bobClosed, "bob's socket closed by the server");
    assert.equal(closed.code, 1000);
    assert.equal(closed.reason, "server-side session disconnect");

    const aliceClosed = next(sa, "ondisconnect");
    sa.disconnect(true);
    await within(aliceClosed, "alice disconnects");
    assert.equal(JSON.parse((await control(`received ${a.user_id}`)).slice(3)).filter((k) => k === "match_leave").length, 1);
    console.log("official client flow: ok");
  } finally {
    server.stdin.end();
  }
}

// Exits at once either way: the client keeps timers of its own running for a while after the flow.
main().then(
  () => process.exit(0),
  (error) => {
    console.error("official client flow failed:", error);
    process.exit(1);
  },
);

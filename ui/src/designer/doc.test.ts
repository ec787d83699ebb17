import assert from "node:assert/strict";
import { test } from "node:test";
import { defaultDesign, designFileName, normalizeDoc, rescaleDesign, resizeWidth, setBgFill, setBgMode, sizeRefusal } from "./doc";
import { normalizeFill } from "./fill";
import { normalizeLayer } from "./layer";

const png = "data:image/png;base64,iVBORw0KGgo=";

test("the default design is the centred sponsor text on a 1280 × 80 navy tile", () => {
  const doc = defaultDesign("Arial Black");
  assert.deepEqual([doc.name, doc.w, doc.h, doc.bg, doc.mode, doc.loop, doc.moves, doc.seamless], ["New design", 1280, 80, "#0a1f44", "static", 30, 3, true]);
  const [t] = doc.layers;
  assert.deepEqual([t.type, t.text, t.font, t.size, t.center, t.shadow.on, t.outline?.on], ["text", "YOUR SPONSOR HERE", "Arial Black", 44, true, true, false]);
  assert.match(t.id, /^L[0-9a-z]{1,8}$/);
  assert.equal("w" in t, false, "a text's box comes from its layout");
});

test("clip lengths: legacy speeds become moves of a 30 s clip; timed designs keep any whole length", () => {
  const cases: [string, object, number, number][] = [
    ["loop 25, no speed", { loop: 25 }, 30, 6],
    ["loop 25, speed index 0", { loop: 25, speed: 0 }, 30, 1],
    ["loop 25, speed index 11", { loop: 25, speed: 11, moves: 2 }, 30, 150],
    ["speed index outside the table", { loop: 7, speed: 40 }, 30, 6],
    ["a valid loop keeps its moves", { loop: 45, moves: 2, speed: 9 }, 45, 2],
    ["music keeps 187", { loop: 187, moves: 2, music: { path: "/m/a.wav" } }, 187, 2],
    ["timecode on keeps 187", { loop: 187, moves: 2, tc: { on: true } }, 187, 2],
    ["music with 3601 is converted", { loop: 3601, music: { path: "/m/a.wav" } }, 30, 6],
  ];
  for (const [name, stored, loop, moves] of cases) {
    const doc = normalizeDoc({ layers: [], ...stored, seamless: false });
    assert.deepEqual([doc.loop, doc.moves], [loop, moves], name);
    assert.equal("speed" in doc, false, name);
  }
  assert.equal(normalizeDoc({ loop: 25 }).seamless, true);
});

test("document keys: defaults, ranges and the sizes a page can hold", () => {
  const doc = normalizeDoc({
    w: 1e8, h: 5000, bg: "navy", bgMode: "x", bg2: "#12345", mode: "names", dir: "sideways", moves: -2, seamless: "yes",
    repeats: 900, tempo: { bpm: 900 }, tc: { start: "ten" },
    marks: [{ t: 9, name: "b" }, { t: "x" }, { t: -3, name: "x".repeat(70) }],
    music: { path: "C:\\Music\\show.wav", from: -4 }, fx: [{ type: "glitch", amount: 1e9 }, { type: "wobble" }],
    fonts: [{ name: "Mine", src: "https://example.com/a.woff" }, { name: "Kept", src: "data:font/sfnt;base64,AA==" }],
  });
  assert.deepEqual([doc.w, doc.h, doc.bg, doc.bgMode, doc.bg2, doc.mode, doc.dir, doc.moves, doc.seamless],
    [8192, 1080, "#0a1f44", "solid", "#000000", "names", "left", 1, true]);
  assert.deepEqual([doc.repeats, doc.tempo.bpm, doc.tc.start, doc.canvas], [200, 300, "10:00:00:00", "tile"]);
  assert.deepEqual(doc.marks, [{ t: 0, name: "x".repeat(60) }, { t: 9, name: "b" }]);
  assert.deepEqual(doc.music, { path: "C:\\Music\\show.wav", name: "show.wav", from: 0, embed: false });
  assert.deepEqual(doc.fx, [{ type: "glitch", amount: 1000 }]);
  assert.deepEqual(doc.fonts.map((f) => f.name), ["Kept"]);
  assert.deepEqual(doc.names, { text: "", layer: -1, sep: true, gap: 648, loop: true, speed: 150 });
  assert.deepEqual([normalizeDoc({ w: 3, h: 2 }).w, normalizeDoc({ w: 3, h: 2 }).h], [16, 8]);
  // A whole-venue run keeps its width; a names build can't be one.
  const run = normalizeDoc({ canvas: "ribbons", w: 20576, mode: "names", ribbons: [{ w: 13408, h: 80 }, { w: 0, h: 80 }] });
  assert.deepEqual([run.w, run.mode, run.ribbons.length, run.tileW], [20576, "static", 1, 20576]);
  assert.equal(normalizeDoc({ music: { path: "" } }).music, undefined);
});

test("fills: two stops at least, unreadable colours dropped", () => {
  assert.deepEqual(normalizeFill({ type: "linear", color: "#ff0000", stops: [{ p: 0.3, c: "#00ff00" }] }).stops,
    [{ p: 0, c: "#ff0000" }, { p: 1, c: "#1f6feb" }]);
  assert.deepEqual(normalizeFill({ type: "linear", color: "#ff0000", stops: [{ p: 0, c: "red" }, { p: 2, c: "#00ff00" }, { p: "a", c: "#0000ff" }] }).stops,
    [{ p: 1, c: "#00ff00" }, { p: 0, c: "#0000ff" }]);
  assert.deepEqual(normalizeFill({ stops: [{ c: "red" }, { c: "blue" }] }, "#123456").stops, [{ p: 0, c: "#123456" }, { p: 1, c: "#000000" }]);
  assert.deepEqual(normalizeFill("x"), { type: "solid", color: "#ffffff", stops: [{ p: 0, c: "#ffffff" }, { p: 1, c: "#1f6feb" }], angle: 0 });
  const text = normalizeLayer({ type: "text", color: "#abcdef", fill: { type: "wavy" } });
  assert.deepEqual([text.fill?.type, text.fill?.color], ["solid", "#abcdef"]);
});

test("layers: per-kind rules, repetition bounds and sources that stay inside the page", () => {
  const video = (v: object) => normalizeLayer({ type: "video", ...v }, 100);
  assert.deepEqual([video({ speed: 1000 }).speed, video({ speed: "fast" }).speed, video({ at: -9999 }).at], [400, 100, -3600]);
  assert.deepEqual([video({ vw: 400, vh: 100 }).w, video({ vw: 400, vh: 100 }).h, video({}).w], [400, 100, 178]);
  assert.deepEqual([video({ after: "stop" }).after, video({}).keep, video({ path: 3 }).path], ["loop", true, ""]);

  const image = (v: object) => normalizeLayer({ type: "image", w: 10, h: 10, ...v });
  assert.deepEqual([image({ lock: false }).keep, image({ lock: false }).lock], [false, false]);
  assert.deepEqual([image({ lock: true }).keep, image({ lock: true }).lock], [true, false]);
  assert.deepEqual([image({}).keep, image({ keep: false, lock: true }).lock], [true, true]);
  assert.equal(image({ src: png }).src, png);
  for (const src of ["https://example.com/logo.png", "data:text/html,<b>", "blob:x", 7]) assert.equal(image({ src }).src, "", String(src));
  assert.equal(normalizeLayer({ type: "paint", src: "http://x/y.png" }).src, "");

  const rep = (r: unknown) => normalizeLayer({ type: "image", h: 41, rep: r }).rep;
  assert.deepEqual(rep(undefined), { mode: "off", gap: 21, n: 0 });
  assert.deepEqual(rep({ mode: "spiral", gap: 5, n: 3 }), { mode: "off", gap: 21, n: 0 });
  assert.deepEqual(rep({ mode: "gap", gap: 5, n: 1e9 }), { mode: "gap", gap: 5, n: 2000 });
  assert.deepEqual(rep({ mode: "even", n: -4.2 }), { mode: "even", gap: 21, n: 0 });

  const l = normalizeLayer({ type: "shape", shape: "blob", opacity: 140, blend: "glow", scroll: { mode: "fly" },
    anims: [{ type: "pulse" }, { type: "teleport" }, 3], tf: { sx: 5000, skx: -90, rot: "x", link: 1 }, adj: { tintMode: "neon", blur: 3 },
    crop: { l: 10 }, stroke: { on: true }, shadow: { blur: 9 } });
  assert.deepEqual([l.shape, l.opacity, l.blend, "scroll" in l, l.anims.length, "crop" in l], ["rect", 100, "normal", false, 1, false]);
  assert.deepEqual([l.tf?.sx, l.tf?.skx, l.tf?.rot, l.tf?.link, l.adj?.tintMode, l.adj?.blur], [1000, -80, 0, true, "off", 3]);
  assert.deepEqual([l.stroke, l.shadow], [{ on: true, color: "#000000", width: 2, dash: "solid" }, { on: false, color: "#000000", blur: 9, x: 2, y: 2 }]);
  assert.deepEqual(normalizeLayer({ type: "image", scroll: { mode: "own", moves: 900, dir: "up" } }).scroll, { mode: "own", dir: "left", moves: 500 });
  assert.deepEqual(normalizeLayer({ type: "text", align: "justify" }).align, "left");
});

test("file names, size refusals, rescaling and the background's own gradient", () => {
  assert.equal(designFileName("Acme/Cup"), "Acme-Cup.ribbon.json");
  assert.equal(designFileName('a\\:*?"<>|b'), "a-b.ribbon.json");
  assert.equal(designFileName(""), "Ribbon design.ribbon.json");
  assert.deepEqual([sizeRefusal("w", 16), sizeRefusal("w", 8193), sizeRefusal("w", 12.5), sizeRefusal("h", 7), sizeRefusal("h", 1080)],
    ["", "The width must be 16 to 8192 px.", "The width must be 16 to 8192 px.", "The height must be 8 to 1080 px.", ""]);

  const doc = normalizeDoc({
    w: 1280, h: 80, names: { gap: 48, speed: 150 },
    layers: [
      { type: "image", x: 10, y: 15, w: 101, h: 33, rep: { mode: "gap", gap: 21, n: 0 } },
      { type: "text", y: 5, size: 5 },
      { type: "shape", y: 40, w: 50, h: 20 },
    ],
  });
  rescaleDesign(doc, 40);
  const [img, txt, shp] = doc.layers;
  assert.deepEqual([img.y, img.w, img.h, img.rep.gap, txt.y, txt.size, shp.y, shp.w, shp.h], [8, 51, 17, 11, 3, 4, 20, 50, 20]);
  assert.deepEqual([doc.h, doc.names.gap, doc.names.speed], [40, 24, 75]);
  resizeWidth(doc, 1000);
  assert.deepEqual([doc.w, img.x, shp.x], [1000, -130, -140]);

  setBgMode(doc, "grad");
  assert.deepEqual(doc.bgFill.stops, [{ p: 0, c: "#0a1f44" }, { p: 1, c: "#000000" }]);
  assert.equal(doc.bgFill.type, "linear");
  setBgFill(doc, { ...doc.bgFill, stops: [{ p: 0.7, c: "#111111" }, { p: 0.2, c: "#222222" }] });
  assert.equal(doc.bg, "#222222");
  setBgFill(doc, { ...doc.bgFill, type: "solid", color: "#333333" });
  assert.equal(doc.bg, "#333333");
});

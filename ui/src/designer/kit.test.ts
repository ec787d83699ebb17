import assert from "node:assert/strict";
import { test } from "node:test";
import { normalizeDoc } from "./doc";
import { applySwatch, isKitFile, kitFileName, kitLogoScale, kitSwatches, normalizeKit, takeFromDesign, useKitOnDesign } from "./kit";

const png = "data:image/png;base64,iVBORw0KGgo=";
const font = "data:font/ttf;base64,AAEAAA==";

test("kit normalisation: roles, at most 24 colours, and only pictures and fonts held as data", () => {
  const colours = Array.from({ length: 30 }, (_, i) => `#0000${i.toString(16).padStart(2, "0")}`);
  const kit = normalizeKit({
    name: "  ", roles: { bg: "blue", main: "#ABCDEF" }, colours: ["#FFFFFF", "red", ...colours],
    logos: [{ src: png, w: 10, h: 5 }, { src: "https://x/y.png", w: 10, h: 5 }, { src: "data:text/html,x", w: 1, h: 1 }, { src: png, w: 0, h: 5 }],
    files: [{ name: "Club", src: font, weight: "700" }, { name: "", src: font }, { name: "Far", src: "file:///etc/passwd" }],
  });
  assert.deepEqual(kit.roles, { bg: "#0a1f44", main: "#abcdef", accent: "#ffd600", text: "#ffffff" });
  assert.equal(kit.name, "My brand kit");
  assert.equal(kit.colours.length, 24);
  assert.deepEqual(kit.colours.slice(0, 2), ["#ffffff", "#000000"]);
  assert.deepEqual(kit.logos, [{ name: "Logo", src: png, w: 10, h: 5 }]);
  assert.deepEqual(kit.files, [{ name: "Club", src: font, weight: "700" }]);
  assert.equal(normalizeKit({ name: "x".repeat(90) }).name.length, 80);
  assert.deepEqual([isKitFile({ kind: "lumastrider-brand-kit", roles: { bg: "blue" } }), isKitFile({ kind: "lumastrider-brand-kit" }), isKitFile([])], [true, false, false]);
  assert.equal(kitFileName(normalizeKit({ name: "A/B: C?" })), "A-B- C-.lskit.json");
});

test("swatches: distinct colours, roles first", () => {
  const kit = normalizeKit({ roles: { bg: "#000000", main: "#000000" }, colours: ["#ffffff", "#123456"] });
  assert.deepEqual(kitSwatches(kit).map((s) => `${s.label} ${s.colour}`), ["Background #000000", "Accent #ffd600", "Text #ffffff", "Colour #123456"]);
});

test("a swatch colours the background, a text, a shape, or tints a picture", () => {
  const doc = normalizeDoc({
    bgMode: "v", layers: [
      { type: "text", text: "A", color: "#ffffff", fill: { type: "linear" } },
      { type: "shape", shape: "rect", w: 5, h: 5, fill: { type: "radial" } },
      { type: "image", src: png, w: 5, h: 5, adj: { bright: 20 } },
    ],
  });
  const [t, s, i] = doc.layers;
  applySwatch(doc, null, "#112233");
  applySwatch(doc, t, "#223344");
  applySwatch(doc, s, "#334455");
  applySwatch(doc, i, "#445566");
  assert.deepEqual([doc.bg, doc.bgMode, doc.bgFill.type, doc.bgFill.color], ["#112233", "solid", "solid", "#112233"]);
  assert.deepEqual([t.color, t.fill?.type, t.fill?.color], ["#223344", "solid", "#223344"]);
  assert.deepEqual([s.fill?.type, s.fill?.color], ["solid", "#334455"]);
  assert.deepEqual([i.adj?.tintMode, i.adj?.tint, i.adj?.tintAmt, i.adj?.bright], ["solid", "#445566", 100, 20]);
});

test("using a kit: headline and body fonts by size, text colours, outlines, and shapes accent, main, accent", () => {
  const kit = normalizeKit({
    roles: { bg: "#101010", main: "#202020", accent: "#303030", text: "#404040" }, fonts: { head: "Club", body: "" },
    files: [{ name: "Club", src: font }, { name: "Other", src: font }],
  });
  const shape = (color: string) => ({ type: "shape", shape: "rect", w: 5, h: 5, fill: { type: "solid", color } });
  const doc = normalizeDoc({
    h: 80, layers: [
      { type: "text", text: "BIG", size: 40, font: "Arial", outline: { on: true, color: "#000000", width: 2 } },
      shape("#ffffff"), { type: "shape", shape: "rect", w: 5, h: 5, fill: { type: "linear" } }, shape("#ffffff"), shape("#ffffff"),
      { type: "text", text: "small", size: 20, font: "Arial" },
    ],
  });
  useKitOnDesign(doc, kit);
  const fills = doc.layers.filter((l) => l.type === "shape").map((l) => l.fill?.type === "solid" ? l.fill.color : "gradient");
  assert.deepEqual(fills, ["#303030", "gradient", "#202020", "#303030"]);
  const [big, small] = doc.layers.filter((l) => l.type === "text");
  assert.deepEqual([big.font, big.color, big.outline?.color, small.font, small.color], ["Club", "#404040", "#303030", "Club", "#404040"]);
  assert.deepEqual([doc.bg, doc.fonts.map((f) => f.name)], ["#101010", ["Club"]]);
  const plain = normalizeDoc({ layers: [{ type: "text", text: "A", font: "Arial" }] });
  useKitOnDesign(plain, normalizeKit({}));
  assert.equal(plain.layers[0].font, "Arial", "a kit without fonts keeps the text's own");
});

test("taking a kit from a design", () => {
  const doc = normalizeDoc({
    name: "Acme", bg: "#000000", bgMode: "v", bg2: "#111111", fonts: [{ name: "Club", src: font }],
    layers: [
      { type: "text", text: "BIG", size: 50, font: "Club", color: "#fafafa" },
      { type: "text", text: "small", size: 20, font: "Arial", color: "#eeeeee", outline: { on: true, color: "#dddddd", width: 2 } },
      { type: "shape", shape: "rect", w: 5, h: 5, fill: { type: "solid", color: "#000000" } },
      { type: "shape", shape: "rect", w: 5, h: 5, fill: { type: "solid", color: "#AA0000" } },
      { type: "shape", shape: "rect", w: 5, h: 5, fill: { type: "linear", stops: [{ p: 0, c: "#00aa00" }, { p: 1, c: "#0000aa" }] } },
      { type: "image", name: "Crest", src: png, w: 40, h: 20 },
    ],
  });
  const kit = takeFromDesign({ ...normalizeKit({}), name: "" }, doc, () => ({ w: 400, h: 200 }));
  assert.deepEqual(kit.roles, { bg: "#000000", main: "#aa0000", accent: "#00aa00", text: "#fafafa" });
  assert.deepEqual(kit.colours, ["#eeeeee", "#dddddd", "#0000aa", "#111111"]);
  assert.deepEqual(kit.logos, [{ name: "Crest", src: png, w: 400, h: 200 }]);
  assert.deepEqual([kit.fonts, kit.files.map((f) => f.name), kit.name], [{ head: "Club", body: "Arial" }, ["Club"], "Acme"]);
});

test("kit logos are kept at most 320 px high and 2048 px wide, never enlarged; SVG at 320 px high", () => {
  assert.deepEqual([kitLogoScale(100, 50, false), kitLogoScale(640, 640, false), kitLogoScale(8192, 100, false), kitLogoScale(10, 32, true)], [1, 0.5, 0.25, 10]);
});

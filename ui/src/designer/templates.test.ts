import assert from "node:assert/strict";
import { test } from "node:test";
import { normalizeDoc } from "./doc";
import { normalizeKit } from "./kit";
import { designTemplates, makeTemplate, templateLook, templateWidth, type MeasureText } from "./templates";

// Every letter is 0.6 of the size wide; a text is one size high.
const measure: MeasureText = (l) => ({ w: String(l.text).length * (l.size as number) * 0.6, h: l.size as number });
const png = "data:image/png;base64,iVBORw0KGgo=";
const kitWith = (logos: number, name = "Acme") =>
  normalizeKit({ name, logos: Array.from({ length: logos }, (_, i) => ({ name: `L${i}`, src: png, w: 200, h: 100 })) });
const byId = (id: string) => designTemplates.find((t) => t.id === id)!;

test("the eight templates, each coming through normalisation unchanged", () => {
  assert.deepEqual(designTemplates.map((t) => t.id), ["goal", "countdown", "rotation", "scroll", "fancam", "noise", "welcome", "break"]);
  for (const kit of [null, kitWith(2)]) {
    const look = templateLook(kit, ["Arial Black"]);
    for (const t of designTemplates) {
      const doc = makeTemplate(t, look, 1340, 80, measure);
      assert.deepEqual(normalizeDoc(JSON.parse(JSON.stringify(doc))), doc, t.id);
      assert.equal(doc.template, t.id);
      for (const l of doc.layers) assert.equal(["cx", "cy", "fit", "hk", "body"].some((k) => k in l), false, `${t.id}: ${l.name ?? l.text}`);
    }
  }
});

test("the look: the kit's fonts, else Arial Black when found, else the first font found, else Arial", () => {
  const cases: [Parameters<typeof templateLook>[0], string[], string, string][] = [
    [null, ["Arial Black", "Arial"], "Arial Black", "Arial"],
    [null, ["DejaVu Sans"], "DejaVu Sans", "DejaVu Sans"],
    [null, [], "Arial", "Arial"],
    [normalizeKit({ fonts: { head: "Club", body: "" } }), [], "Club", "Club"],
    [normalizeKit({ fonts: { head: "Club", body: "Text" } }), [], "Club", "Text"],
  ];
  for (const [kit, found, head, body] of cases) {
    const look = templateLook(kit, found);
    assert.deepEqual([look.head, look.body], [head, body], JSON.stringify([kit?.fonts, found]));
  }
  assert.deepEqual(templateLook(null, []).roles, { bg: "#0a1f44", main: "#1f6feb", accent: "#ffd600", text: "#ffffff" });
});

test("template widths follow the height, at most 8192 px", () => {
  assert.deepEqual([80, 160, 600].map(templateWidth), [1340, 2680, 8192]);
});

test("sponsor rotation: one turn a logo, at most six, about 5 s each", () => {
  const cases: [string, ReturnType<typeof kitWith> | null, number, number][] = [
    ["3 logos", kitWith(3), 15, 3], ["7 logos", kitWith(7), 30, 6], ["no kit", null, 20, 4],
  ];
  for (const [what, kit, loop, turns] of cases) {
    const doc = makeTemplate(byId("rotation"), templateLook(kit, []), 1340, 80, measure);
    const items = doc.layers.filter((l) => l.anims.some((a) => a.type === "wipein"));
    assert.deepEqual([doc.loop, items.length], [loop, turns], what);
    const last = items[items.length - 1];
    assert.deepEqual(last.anims.map((a) => [a.type, a.start]), [["wipein", loop - 5], ["wipeout", loop - 0.5]], what);
    if (!kit) assert.equal(last.text, "SPONSOR 4");
  }
});

test("sponsor scroll moves round(3300 / T) tiles per 30 s clip", () => {
  const doc = makeTemplate(byId("scroll"), templateLook(null, []), 1340, 80, measure);
  assert.deepEqual([doc.mode, doc.dir, doc.loop, doc.moves], ["scrolling", "left", 30, 2]);
  assert.deepEqual(doc.layers.map((l) => l.name ?? l.text), ["YOUR SPONSOR", "Marker", "YOUR SPONSOR", "Marker", "YOUR SPONSOR", "Marker"]);
});

test("a long name in Welcome shrinks at most three times to fit 60 % of the width, never below 6 px", () => {
  const at = (name: string, T: number) => makeTemplate(byId("welcome"), templateLook(kitWith(1, name), []), T, 80, measure).layers.at(-1)!;
  const short = at("Reds", 1340);
  assert.equal(short.size, 40);
  const long = at("The Royal and Ancient Association Football Club", 1340);
  assert.ok((long.size ?? 0) < 40 && String(long.text).length * long.size! * 0.6 <= 0.6 * 1340, `size ${long.size}`);
  assert.equal(long.x, Math.round(670 - (String(long.text).length * long.size! * 0.6) / 2));
  assert.equal(at("X".repeat(80), 16).size, 6);
});

test("make: the kit's name before the template's, logos keeping their shape, the vertical fade", () => {
  const doc = makeTemplate(byId("welcome"), templateLook(kitWith(1), []), 1340, 80, measure);
  assert.equal(doc.name, "Acme Welcome");
  assert.equal(makeTemplate(byId("goal"), templateLook(null, []), 1340, 80, measure).name, "Goal");
  const logo = doc.layers[0];
  assert.deepEqual([logo.type, logo.w, logo.h, logo.x, logo.y, logo.keep], ["image", 128, 64, Math.round(670 - 0.4 * 1340 - 64), 8, true]);
  assert.deepEqual([doc.bgMode, doc.bgFill.type, doc.bgFill.angle, doc.bgFill.stops.map((s) => s.c)], ["v", "linear", 90, ["#1f6feb", "#0a1f44"]]);
  const goal = makeTemplate(byId("goal"), templateLook(null, []), 1340, 80, measure);
  assert.deepEqual([goal.loop, goal.fx.length, goal.layers.filter((l) => l.name === "Logo goes here").length], [10, 4, 2]);
});

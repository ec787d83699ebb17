import assert from "node:assert/strict";
import { test } from "node:test";
import { normalizeDoc, rescaleDesign } from "./doc";
import { parseNamesFile, type XmlElement, type XmlParse } from "./namesfile";
import {
  itemsInRange, namesBuildRefusal, namesChunks, namesClipSeconds, namesRefusals, namesOffset, namesSpeedText, namesStrip, namesWindow, sliderToSpeed, speedToSlider,
  type NamesMeasure,
} from "./namesstrip";

// A parsed XML tree stands in for the browser's parser: the reader only walks elements.
function el(tagName: string, attrs: Record<string, string>, inner: XmlElement[] | string): XmlElement {
  const children = typeof inner === "string" ? [] : inner;
  const text = typeof inner === "string" ? inner : children.map((c) => c.textContent).join("");
  return { tagName, children, textContent: text, attributes: Object.entries(attrs).map(([name, value]) => ({ name, value })) };
}
const tree = (root: XmlElement): XmlParse => () => root;
const noXml: XmlParse = () => {
  throw new Error("no XML here");
};

test("names files: headers, joints, quoting and the forms of JSON", () => {
  const cases: [string, string, string[]][] = [
    ["a.csv", "\uFEFFFirst name,Surname\r\nAnn,Lee\r\n\r\n,\r\nBob,\"O\"\"Neil, Jr\"\r\n", ["Ann Lee", "Bob O\"Neil, Jr"]],
    ["a.csv", "ID,Display_name\n1,  Ann   Marie \n2,Bob\n", ["Ann Marie", "Bob"]],
    ["a.csv", "Ann,1\nBob,2\n", ["Ann", "Bob"]],
    ["list.tsv", "given-name\tfamily\nAnn\tLee\n", ["Ann Lee"]],
    ["list.txt", "Name\tTeam\nAnn\tReds\n", ["Ann"]],
    ["list.txt", "a, b; c", ["a", "b", "c"]],
    ["list.txt", "Ann, Lee\nBob\n", ["Ann, Lee", "Bob"]],
    ["people.json", '{"people":["A","B"]}', ["A", "B"]],
    ["people.json", '[{"given":"Ann","family":"Lee"},{"id":3,"volunteer name":"Bob"},{"n":4,"x":"Cy"},7]', ["Ann Lee", "Bob", "Cy", "7"]],
    ["pasted", '  [" Ann ", "", null]', ["Ann"]],
    ["people.json", '{"count":2}', []],
  ];
  for (const [file, text, names] of cases) assert.deepEqual(parseNamesFile(text, file, noXml), names, `${file}: ${text}`);
});

test("names from XML: name tags, then name attributes, then first and last, then the common leaf tag", () => {
  const cases: [string, XmlElement, string[]][] = [
    ["tags", el("list", {}, [el("p", {}, [el("Name", {}, "Ann"), el("age", {}, "3")]), el("p", {}, [el("name", {}, "Bob")])]), ["Ann", "Bob"]],
    ["attributes", el("list", {}, [el("p", { "full-name": "Ann Lee" }, []), el("p", { name: "Bob" }, [])]), ["Ann Lee", "Bob"]],
    ["siblings", el("list", {}, [el("p", {}, [el("first", {}, "Ann"), el("surname", {}, "Lee")]), el("p", {}, [el("first", {}, "Bob")])]), ["Ann Lee", "Bob"]],
    ["pair attributes", el("list", {}, [el("p", { forename: "Ann", last_name: "Lee" }, [])]), ["Ann Lee"]],
    ["common leaf", el("list", {}, [el("v", {}, "Ann"), el("v", {}, "Bob"), el("title", {}, "Crew")]), ["Ann", "Bob"]],
  ];
  for (const [what, root, names] of cases) assert.deepEqual(parseNamesFile("<list/>", "x.xml", tree(root)), names, what);
  assert.deepEqual(parseNamesFile("<?xml version='1.0'?><a/>", "names.txt", tree(el("a", {}, [el("name", {}, "Cy")]))), ["Cy"]);
  assert.throws(() => parseNamesFile("<a>", "x.xml", noXml), { message: "it isn’t valid XML" });
});

// Names are 10 px a letter; every other layer is its own box.
const measure: NamesMeasure = {
  nameWidth: (_style, name) => name.length * 10,
  ascent: (style) => (style.size ?? 0) * 0.8,
  box: (l) => ({ x: l.x, y: l.y, w: l.w, h: l.h }),
};

function namesDoc(text: string, loop: boolean, extra: object[] = [{ type: "shape", x: 300, y: 0, w: 50, h: 20 }, { type: "shape", x: 200, y: 0, w: 40, h: 20 }]) {
  return normalizeDoc({
    w: 1280, h: 80, mode: "names", names: { text, gap: 20, loop },
    layers: [...extra, { type: "text", text: "x", size: 40, x: 0, y: 10, w: 10, h: 40 }],
  });
}

test("the strip: a separator after every name when looped, none after the last once through", () => {
  const looped = namesStrip(namesDoc("Ann\n\n  Bob \nCy", true), measure);
  assert.deepEqual(looped.items.map((i) => i.name), ["Ann", null, "Bob", null, "Cy", null]);
  assert.deepEqual(looped.sep && [looped.sep.x0, looped.sep.width], [200, 150]);
  assert.deepEqual(looped.items.map((i) => i.x), [0, 50, 220, 270, 440, 480]);
  assert.deepEqual([looped.length, looped.baseline, looped.buildable], [650, 42, true]);
  const once = namesStrip(namesDoc("Ann\nBob\nCy", false), measure);
  assert.equal(once.items.filter((i) => i.name === null).length, 2);
  const bare = namesStrip(namesDoc("Ann", true, []), measure);
  assert.deepEqual([bare.sep, bare.items.length], [null, 1]);
  const noStyle = namesStrip(normalizeDoc({ names: { text: "Ann" }, layers: [{ type: "shape", w: 5, h: 5 }] }), measure);
  assert.deepEqual([noStyle.buildable, noStyle.length], [false, 1]);
});

test("the items in a range come from every copy of a looped strip, and from one copy once through", () => {
  const strip = namesStrip(namesDoc("Ann\nBob\nCy", true), measure);
  const at = (offset: number, loop: boolean) => itemsInRange(strip, offset, 0, 100, 10, loop).map((p) => [p.item.name, p.q]);
  assert.deepEqual(at(600, true), [[null, -120], ["Ann", 50], [null, 100]]);
  assert.deepEqual(at(600, false), [[null, -120]]);
  assert.deepEqual(at(-60, false), [["Ann", 60], [null, 110]]);
});

test("the window: the widest screen taking scrolling videos at the design's height, even, within 16..32768", () => {
  const cases: [{ w: number; h: number; content?: string }[], number, number][] = [
    [[], 80, 13408],
    [[], 81, 13576],
    [[{ w: 1000, h: 40 }, { w: 9000, h: 80, content: "static" }, { w: 1501, h: 80, content: "scrolling" }], 80, 2000],
    [[{ w: 1501, h: 80 }], 80, 1502],
    [[{ w: 4, h: 80 }], 80, 16],
    [[{ w: 100000, h: 10 }], 80, 32768],
  ];
  for (const [screens, H, window] of cases) assert.equal(namesWindow(screens, H), window, JSON.stringify(screens));
});

test("timing: the clip length, the offset and the speed slider's scale", () => {
  assert.equal(namesClipSeconds(3000, 13408, 150, true), 20);
  assert.equal(namesClipSeconds(3000, 13408, 150, false), 110);
  assert.equal(namesClipSeconds(10, 13408, 150, true), 1);
  assert.equal(namesOffset(25, 150, 3000, 13408, true), 750);
  assert.equal(namesOffset(0, 150, 3000, 13408, false), -13408);
  assert.deepEqual([0, 500, 1000, 650, 900].map(sliderToSpeed), [10, 100, 1000, 200, 630]);
  assert.deepEqual([10, 100, 1000, 150].map(speedToSlider), [0, 500, 1000, 588]);
});

test("the speed text: times in seconds, minutes and hours, and the 60-minute warning", () => {
  const strip = namesStrip(namesDoc("Ann", true), measure);
  assert.equal(namesSpeedText(strip, 150, 80, 13408, false), "150 px/s at 80 px high · each name is on the 13408 px ribbon for 89 s");
  assert.equal(namesSpeedText({ ...strip, length: 600000 }, 100, 80, 13408, true),
    "100 px/s at 80 px high · each name is on the 13408 px ribbon for 2 min · the clip is 1.7 hours (600000 px of names)." +
      " That’s over the 60 minute limit: speed it up or split the list.");
  assert.match(namesSpeedText({ ...strip, length: 30000 }, 100, 80, 13408, true), /the clip is 5 min \(30000 px of names\)$/);
});

test("rescaling keeps the names speed within what the server takes", () => {
  const cases: [number, number, number, number][] = [[150, 80, 8, 15], [10, 80, 8, 5], [1000, 80, 1080, 2000], [150, 80, 160, 300]];
  for (const [speed, from, to, want] of cases) {
    const doc = normalizeDoc({ h: from, names: { speed }, layers: [] });
    rescaleDesign(doc, to);
    assert.equal(doc.names.speed, want, `${speed} px/s from ${from} to ${to}`);
  }
});

test("the names build's refusals, and the strip sent in pieces of 8192 px", () => {
  const cases: [string, object[], string, string][] = [
    ["a visible video", [{ type: "video", path: "/v.mp4", w: 5, h: 5 }, { type: "text", text: "x" }], "Ann", namesRefusals.video],
    ["no text layer", [{ type: "shape", w: 5, h: 5 }], "Ann", namesRefusals.style],
    ["no names", [{ type: "text", text: "x" }], " \n ", namesRefusals.names],
    ["a hidden video", [{ type: "video", path: "/v.mp4", w: 5, h: 5, hidden: true }, { type: "text", text: "x" }], "Ann", ""],
  ];
  for (const [what, layers, text, refusal] of cases) {
    const doc = normalizeDoc({ mode: "names", names: { text }, layers });
    assert.equal(namesBuildRefusal(doc, namesStrip(doc, measure)), refusal, what);
  }
  assert.deepEqual(namesChunks(20000), [[0, 8192], [8192, 8192], [16384, 3616]]);
  assert.deepEqual(namesChunks(8192), [[0, 8192]]);
});

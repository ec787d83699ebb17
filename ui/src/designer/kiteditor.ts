// The brand-kit editor: a new kit or a copy of the chosen one, its colours, logos and fonts,
// taking them from the design, and saving, deleting or downloading the kit.

import { apiCall } from "../api";
import { showBanner } from "../banner";
import { el, replace } from "../dom";
import { editor } from "./editor";
import { foundFonts, hasFont } from "./fonts";
import { kitFileName, kitLogoScale, kitNamed, kitRoles, normalizeKit, takeFromDesign, type BrandKit, type KitLogo } from "./kit";
import { chooseKit, chosenKit, kits, readKits } from "./kits";
import { registerKeptFonts } from "./keptfonts";
import { pictureOf } from "./pictures";

const maxFontBytes = 4_000_000;

const box = el("section", { class: "card d-kit-editor", id: "dKitEditor", hidden: true });
let draft: BrandKit = normalizeKit({});
let was = "";

function save(): Promise<void> {
  return (async () => {
    const name = draft.name.trim();
    if (!name) throw new Error("Give the brand kit a name, like the client’s.");
    const other = kitNamed(kits.list, name);
    if (name.toLowerCase() !== was.toLowerCase() && other && !confirm(`There’s already a brand kit called ${name}. Replace it?`)) return;
    const kit = normalizeKit({ ...draft, files: draft.files.filter((f) => f.name === draft.fonts.head || f.name === draft.fonts.body) });
    await apiCall("kits/save", { kit: { ...kit }, was });
    close();
    await readKits();
    chooseKit(kit.name);
  })();
}

async function remove(): Promise<void> {
  if (!confirm(`Delete the ${was} brand kit? Designs made with it keep their colours, logos and fonts.`)) return;
  await apiCall("kits/delete", { name: was });
  close();
  if (chosenKit()?.name === was) chooseKit("");
  await readKits();
}

function download(): void {
  const kit = normalizeKit(draft);
  const a = el("a", { href: URL.createObjectURL(new Blob([JSON.stringify(kit, null, 2)], { type: "application/json" })) });
  a.download = kitFileName(kit);
  a.click();
  setTimeout(() => URL.revokeObjectURL(a.href), 60_000);
}

function close(): void {
  box.hidden = true;
}

function decode(file: File): Promise<HTMLImageElement> {
  return new Promise((resolve, reject) => {
    const img = new Image();
    const url = URL.createObjectURL(file);
    img.onload = () => resolve(img);
    img.onerror = () => reject(new Error("it isn’t a picture the browser can show"));
    img.src = url;
  });
}

async function logoFrom(file: File): Promise<KitLogo> {
  const img = await decode(file);
  const svg = file.type === "image/svg+xml" || /\.svg$/i.test(file.name);
  const k = kitLogoScale(img.naturalWidth || 320, img.naturalHeight || 320, svg);
  const [w, h] = [Math.max(1, Math.round((img.naturalWidth || 320) * k)), Math.max(1, Math.round((img.naturalHeight || 320) * k))];
  const canvas = el("canvas", { width: w, height: h });
  const ctx = canvas.getContext("2d")!;
  ctx.imageSmoothingQuality = "high";
  ctx.drawImage(img, 0, 0, w, h);
  URL.revokeObjectURL(img.src);
  return { name: file.name.replace(/\.[^.]*$/, ""), src: canvas.toDataURL("image/png"), w, h };
}

async function addLogos(files: File[]): Promise<void> {
  for (const file of files) {
    try {
      if (draft.logos.length < 24) draft.logos.push(await logoFrom(file));
    } catch (err) {
      showBanner(`Couldn’t open ${file.name}: ${err instanceof Error ? err.message : String(err)}`);
    }
  }
  draw();
}

function dataUrl(file: File): Promise<string> {
  return new Promise((resolve, reject) => {
    const r = new FileReader();
    r.onload = () => resolve(String(r.result));
    r.onerror = () => reject(r.error ?? new Error("unreadable"));
    r.readAsDataURL(file);
  });
}

async function addFontFile(file: File): Promise<void> {
  if (file.size > maxFontBytes) throw new Error(`${file.name} is too big to keep in a brand kit (over 4 MB).`);
  const name = file.name.replace(/\.[^.]*$/, "").replace(/[-_]+/g, " ").trim() || "Kit font";
  const src = await dataUrl(file);
  try {
    await new FontFace(name, `url(${JSON.stringify(src)})`).load();
  } catch {
    throw new Error(`Couldn’t use ${file.name} as a font.`);
  }
  draft.files = [...draft.files.filter((f) => f.name !== name), { name, src }];
  registerKeptFonts(draft.files);
  if (!draft.fonts.head) draft.fonts.head = name;
  else if (!draft.fonts.body) draft.fonts.body = name;
  draw();
}

function fontStatus(font: string): string {
  if (!font) return "";
  if (draft.files.some((f) => f.name === font)) return "kept in the kit";
  return hasFont(font) ? "on this computer" : "not on this computer";
}

function fontChoice(which: "head" | "body", empty: string): HTMLElement[] {
  const select = el("select", { id: which === "head" ? "dKitHead" : "dKitBody" });
  const kept = [...new Set(draft.files.map((f) => f.name))];
  const found = foundFonts().filter((f) => !kept.includes(f));
  const current = draft.fonts[which];
  const others = current && !kept.includes(current) && !found.includes(current) ? [current] : [];
  replace(select,
    el("option", { value: "", text: empty }),
    kept.length > 0 && el("optgroup", { label: "Kept in the kit" }, ...kept.map((f) => el("option", { value: f, text: f }))),
    el("optgroup", { label: "On this computer" }, ...[...others, ...found].map((f) => el("option", { value: f, text: f }))));
  select.value = current;
  const status = el("span", { class: "hint", text: fontStatus(current) });
  select.addEventListener("change", () => {
    draft.fonts[which] = select.value;
    status.textContent = fontStatus(select.value);
  });
  return [select, status];
}

function picker(accept: string, multiple: boolean, take: (files: File[]) => Promise<void>): [HTMLButtonElement, HTMLInputElement] {
  const input = el("input", { type: "file", accept, multiple, hidden: true });
  const button = el("button", { type: "button" });
  button.addEventListener("click", () => input.click());
  input.addEventListener("change", () => {
    const files = [...(input.files ?? [])];
    input.value = "";
    if (files.length) take(files).catch((err) => showBanner(err instanceof Error ? err.message : String(err)));
  });
  return [button, input];
}

function draw(): void {
  const name = el("input", { type: "text", id: "dKitName", value: draft.name });
  name.addEventListener("input", () => { draft.name = name.value; });
  const take = el("button", { type: "button", id: "dKitTake", text: "Take from this design" });
  take.addEventListener("click", () => {
    draft.name = name.value;
    const typed = draft.name;
    draft = takeFromDesign(draft, editor.doc, (src) => {
      const img = pictureOf(src);
      return img ? { w: img.naturalWidth, h: img.naturalHeight } : null;
    });
    if (typed.trim()) draft.name = typed;
    else if (editor.doc.name.trim() === "" || editor.doc.name === "New design") draft.name = "";
    draw();
  });
  const roles = kitRoles.map(([role, label]) => {
    const input = el("input", { type: "color", value: draft.roles[role], id: `dKitRole-${role}` });
    input.addEventListener("input", () => { draft.roles[role] = input.value; });
    return el("label", { class: "d-field" }, label, input);
  });
  const colours = draft.colours.map((c, i) => {
    const input = el("input", { type: "color", value: c });
    input.addEventListener("input", () => { draft.colours[i] = input.value; });
    const x = el("button", { type: "button", text: "×", title: "Remove" });
    x.addEventListener("click", () => { draft.colours.splice(i, 1); draw(); });
    return el("span", { class: "d-kit-colour" }, input, x);
  });
  const addColour = el("button", { type: "button", text: "+ Colour" });
  addColour.addEventListener("click", () => {
    if (draft.colours.length < 24) draft.colours.push(draft.roles.accent);
    draw();
  });
  const logos = draft.logos.map((logo, i) => {
    const x = el("button", { type: "button", text: "×", title: "Remove" });
    x.addEventListener("click", () => { draft.logos.splice(i, 1); draw(); });
    return el("span", { class: "d-kit-logo" }, el("img", { src: logo.src, alt: logo.name, height: 24 }), logo.name, x);
  });
  const [addLogo, logoInput] = picker(".png,.jpg,.jpeg,.svg,.webp,.gif,image/png,image/jpeg,image/svg+xml,image/webp,image/gif", true, addLogos);
  addLogo.textContent = "+ Logos…";
  const [addFont, fontInput] = picker(".ttf,.otf,.woff,.woff2", false, ([f]) => addFontFile(f));
  addFont.textContent = "+ Font file…";
  const saveButton = el("button", { type: "button", class: "primary", id: "dKitSave", text: "Save brand kit" });
  saveButton.addEventListener("click", () => save().catch((err) => showBanner(err instanceof Error ? err.message : String(err))));
  const cancel = el("button", { type: "button", text: "Cancel" });
  cancel.addEventListener("click", close);
  const asFile = el("button", { type: "button", id: "dKitFile", text: "Save as a file…" });
  asFile.addEventListener("click", download);
  const del = el("button", { type: "button", id: "dKitDelete", text: "Delete this kit" });
  del.addEventListener("click", () => remove().catch((err) => showBanner(err instanceof Error ? err.message : String(err))));
  replace(box,
    el("h3", { text: was ? "Edit brand kit" : "New brand kit" }),
    el("p", { class: "hint", text: "Kept in your Documents folder, under Lumastrider Designs › Brand kits." }),
    el("label", { class: "d-field" }, "Client or kit name", name), take,
    el("div", { class: "row" }, ...roles),
    el("div", { class: "d-field" }, el("span", { text: "More colours" }), ...colours, addColour),
    el("div", { class: "d-field" }, el("span", { text: "Logos" }), ...logos, addLogo, logoInput),
    el("p", { class: "hint", text: "The club’s crest, sponsors, white and colour versions. Sponsor rotation uses them all, in this order." }),
    el("label", { class: "d-field" }, "Headline font", ...fontChoice("head", "Pick a font")),
    el("label", { class: "d-field" }, "Body font", ...fontChoice("body", "Same as the headline")),
    el("div", { class: "row" }, addFont, fontInput),
    el("div", { class: "row" }, saveButton, cancel, was !== "" && asFile, was !== "" && del));
}

/** Opens the editor on a copy of the kit, or on a new one in the design's background. */
export function openKitEditor(kit: BrandKit | null): void {
  was = kit?.name ?? "";
  draft = kit ? structuredClone(kit) : { ...normalizeKit({ roles: { bg: editor.doc.bg.toLowerCase() } }), name: "" };
  draw();
  box.hidden = false;
  box.scrollIntoView({ block: "nearest" });
}

/** The editor's place on the page. */
export function kitEditor(): HTMLElement {
  return box;
}

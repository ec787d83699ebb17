// Reading a list of names from a typed or loaded file: JSON, XML, or lines (plain, CSV or TSV).
// The XML parser comes in from outside so the page can use its own and tests a small stand-in.

/** The part of an XML element the reader looks at. */
export interface XmlElement {
  tagName: string;
  children: ArrayLike<XmlElement>;
  textContent: string | null;
  attributes: ArrayLike<{ name: string; value: string }>;
}

/** Parses XML text into its root element; throws when the text isn't well-formed. */
export type XmlParse = (text: string) => XmlElement;

const joint = "[ _-]*";
const nameHeader = new RegExp(`^(name|names|person|member|volunteer|(full|display|volunteer)${joint}name)$`);
const firstHeader = new RegExp(`^(first|given|fore)(${joint}(name)?)?$`);
const lastHeader = new RegExp(`^((last|sur|family)(${joint}(name)?)?|lastname|surname)$`);

const isHeader = (re: RegExp) => (key: string) => re.test(key.trim().toLowerCase());
const isName = isHeader(nameHeader);
const isFirst = isHeader(firstHeader);
const isLast = isHeader(lastHeader);

/** Values as text, white space folded, empty ones dropped. */
function cleaned(values: unknown[]): string[] {
  return values.map((v) => (v === null || v === undefined ? "" : String(v)).replace(/\s+/g, " ").trim()).filter((v) => v !== "");
}

function joined(first: unknown, last: unknown): string {
  return `${first ?? ""} ${last ?? ""}`;
}

function fromJsonItem(item: unknown): unknown {
  if (item === null || typeof item !== "object" || Array.isArray(item)) return item;
  const entries = Object.entries(item as Record<string, unknown>);
  const named = entries.find(([k]) => isName(k));
  if (named) return named[1];
  const first = entries.find(([k]) => isFirst(k));
  const last = entries.find(([k]) => isLast(k));
  if (first || last) return joined(first?.[1], last?.[1]);
  return entries.find(([, v]) => typeof v === "string")?.[1];
}

function fromJson(text: string): string[] {
  const v: unknown = JSON.parse(text);
  const list = Array.isArray(v) ? v : Object.values((v ?? {}) as object).find((x) => Array.isArray(x));
  return cleaned(Array.isArray(list) ? list.map(fromJsonItem) : []);
}

function attr(el: XmlElement, test: (name: string) => boolean): string | undefined {
  return Array.from(el.attributes).find((a) => test(a.name))?.value;
}

function allElements(root: XmlElement): XmlElement[] {
  const out: XmlElement[] = [];
  const walk = (el: XmlElement) => {
    out.push(el);
    for (const c of Array.from(el.children)) walk(c);
  };
  walk(root);
  return out;
}

function fromXml(text: string, parse: XmlParse): string[] {
  let root: XmlElement;
  try {
    root = parse(text);
  } catch {
    throw new Error("it isn’t valid XML");
  }
  const all = allElements(root);
  const leaves = all.filter((el) => el.children.length === 0 && (el.textContent ?? "").trim() !== "");
  const text_ = (el: XmlElement) => el.textContent ?? "";
  const tagged = leaves.filter((el) => isName(el.tagName));
  if (tagged.length) return cleaned(tagged.map(text_));
  const byAttr = all.map((el) => attr(el, isName)).filter((v) => v !== undefined);
  if (byAttr.length) return cleaned(byAttr);
  const firsts = leaves.filter((el) => isFirst(el.tagName));
  if (firsts.length) {
    return cleaned(firsts.map((el) => {
      const siblings = all.find((p) => Array.from(p.children).includes(el))?.children ?? [];
      const last = Array.from(siblings).find((s) => s !== el && isLast(s.tagName));
      return joined(text_(el), last ? text_(last) : "");
    }));
  }
  const pairs = all.filter((el) => attr(el, isFirst) !== undefined && attr(el, isLast) !== undefined);
  if (pairs.length) return cleaned(pairs.map((el) => joined(attr(el, isFirst), attr(el, isLast))));
  const counts = new Map<string, number>();
  for (const el of leaves) counts.set(el.tagName, (counts.get(el.tagName) ?? 0) + 1);
  let common = "";
  for (const [tag, n] of counts) if (n > (counts.get(common) ?? 0)) common = tag;
  return cleaned(leaves.filter((el) => el.tagName === common).map(text_));
}

/** Reads records with standard CSV quoting: quotes around a field, two quotes for one, CR or LF ending a record. */
export function readRecords(text: string, sep: string): string[][] {
  const rows: string[][] = [];
  let row: string[] = [];
  let field = "";
  let quoted = false;
  for (let i = 0; i < text.length; i++) {
    const c = text[i];
    if (quoted) {
      if (c !== '"') field += c;
      else if (text[i + 1] === '"') {
        field += '"';
        i++;
      } else quoted = false;
    } else if (c === '"') quoted = true;
    else if (c === sep) {
      row.push(field);
      field = "";
    } else if (c === "\r" || c === "\n") {
      if (c === "\r" && text[i + 1] === "\n") i++;
      row.push(field);
      rows.push(row);
      [row, field] = [[], ""];
    } else field += c;
  }
  row.push(field);
  rows.push(row);
  return rows.filter((r) => r.some((f) => f.trim() !== ""));
}

function fromLines(text: string, ext: string): string[] {
  const lines = text.split(/\r\n|\r|\n/).filter((l) => l.trim() !== "");
  const sep = ext === "tsv" || (lines[0] ?? "").includes("\t") ? "\t" : ext === "csv" ? "," : "";
  if (!sep) return cleaned(lines.length === 1 && /[,;]/.test(lines[0]) ? lines[0].split(/[,;]/) : lines);
  const rows = readRecords(text, sep);
  const head = rows[0] ?? [];
  const col = (test: (k: string) => boolean) => head.findIndex(test);
  const [n, f, l] = [col(isName), col(isFirst), col(isLast)];
  if (n >= 0) return cleaned(rows.slice(1).map((r) => r[n]));
  if (f >= 0 || l >= 0) return cleaned(rows.slice(1).map((r) => joined(f >= 0 ? r[f] : "", l >= 0 ? r[l] : "")));
  return cleaned(rows.map((r) => r[0]));
}

/** Returns the names in a file's text; the file name's extension picks the reader. */
export function parseNamesFile(text: string, fileName: string, parseXml: XmlParse): string[] {
  const body = text.replace(/^\uFEFF/, "");
  const dot = fileName.lastIndexOf(".");
  const ext = dot >= 0 ? fileName.slice(dot + 1).toLowerCase() : "";
  const start = body.trimStart();
  if (ext === "json" || (ext === "" && /^[[{]/.test(start))) return fromJson(body);
  if (ext === "xml" || start.startsWith("<?xml") || /^<[A-Za-z_]/.test(start)) return fromXml(body, parseXml);
  return fromLines(body, ext);
}

/** The names of the document's list: its lines, trimmed, empty ones dropped. */
export function namesOf(text: string): string[] {
  return text.split(/\r\n|\r|\n/).map((l) => l.trim()).filter((l) => l !== "");
}

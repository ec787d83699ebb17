// Builds the pages: `node ui/build.mjs page <out dir> <guide url> <symbol font css>` bundles
// ui/src into one self-contained <out>/min/index.html, with the symbol font's @font-face
// (symbolfont.py) before its styles, and ui/src/output into <out>/output.html (styles and
// script inline, nothing fetched); `node ui/build.mjs tests <out dir>` compiles every
// *.test.ts under ui/src into <out>/*.test.mjs for Node's test runner.
import * as esbuild from "esbuild";
import { mkdir, readFile, readdir, rm, writeFile, rename } from "node:fs/promises";
import { dirname, join, relative } from "node:path";
import { fileURLToPath } from "node:url";

const src = join(dirname(fileURLToPath(import.meta.url)), "src");

// The element the program fills with its stored copy of the settings; it must be there once,
// at the end of the body right before the script, or the program can't put the settings in.
const prefsPlaceholder = '<script type="application/json" id="lsPrefs">{}</script>';

async function writeAtomic(path, text) {
  await mkdir(dirname(path), { recursive: true });
  await writeFile(path + ".new", text);
  await rename(path + ".new", path);
}

function count(text, part) {
  return text.split(part).length - 1;
}

// Bundles one entry point; returns its script and its style.
async function bundle(entry, define = {}) {
  const result = await esbuild.build({
    entryPoints: [join(src, entry)],
    bundle: true,
    write: false,
    outdir: "page",
    format: "iife",
    target: "es2022",
    minify: true,
    charset: "utf8",
    legalComments: "none",
    define,
    logLevel: "warning",
  });
  const part = (ext) => result.outputFiles.find((f) => f.path.endsWith(ext))?.text ?? "";
  const js = part(".js");
  const css = part(".css");
  if (/<\/script/i.test(js) || /<\/style/i.test(css)) throw new Error("the bundle would close its own element early");
  return { js, css };
}

// Returns the template with the bundle's style and script put in its two markers.
async function inline(template, { js, css }) {
  const text = await readFile(join(src, template), "utf8");
  // A function as the replacement keeps "$" in the bundle literal.
  return text.replace("<!--style-->", () => `<style>${css}</style>`).replace("<!--script-->", () => `<script>${js}</script>`);
}

async function buildPage(out, guideUrl, symbolFont, supportEmail) {
  const main = await bundle("main.ts", {
    LS_GUIDE_URL: JSON.stringify(guideUrl),
    LS_SUPPORT_EMAIL: JSON.stringify(supportEmail),
  });
  const page = await inline("index.html", { ...main, css: (await readFile(symbolFont, "utf8")) + main.css });
  if (count(page, prefsPlaceholder) !== 1) throw new Error(`the settings placeholder must appear exactly once in the page`);
  if (!/<script type="application\/json" id="lsPrefs">\{\}<\/script>\s*<script>[^]*<\/script>\s*<\/body>/.test(page)) {
    throw new Error("the settings placeholder must stand right before the page's script at the end of the body");
  }
  await writeAtomic(join(out, "min", "index.html"), page);
  await writeAtomic(join(out, "output.html"), await inline("output/output.html", await bundle("output/main.ts")));
}

async function testSources(dir) {
  const found = [];
  for (const entry of await readdir(dir, { withFileTypes: true })) {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) found.push(...(await testSources(path)));
    else if (entry.name.endsWith(".test.ts")) found.push(path);
  }
  return found;
}

async function buildTests(out) {
  await rm(out, { recursive: true, force: true });
  const entryPoints = await testSources(src);
  await esbuild.build({
    entryPoints: entryPoints.map((p) => ({ in: p, out: relative(src, p).replace(/\.ts$/, "").replaceAll("/", "-") })),
    bundle: true,
    outdir: out,
    outExtension: { ".js": ".mjs" },
    platform: "node",
    format: "esm",
    target: "node20",
    packages: "external",
    logLevel: "warning",
  });
}

const [what, out, guideUrl, symbolFont, supportEmail] = process.argv.slice(2);
try {
  if (what === "page" && out && guideUrl && symbolFont && supportEmail) await buildPage(out, guideUrl, symbolFont, supportEmail);
  else if (what === "tests" && out) await buildTests(out);
  else throw new Error("usage: build.mjs page <out dir> <guide url> <symbol font css> <support email> | tests <out dir>");
} catch (err) {
  console.error(`ui/build.mjs: ${err.message}`);
  process.exit(1);
}

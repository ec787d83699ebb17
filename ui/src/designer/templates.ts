// The match-day templates (`designTemplate`): the look they are drawn in (`templateLook`), the
// building blocks of their recipes with the placement keys, and making one into a design.
// Texts are measured by a function passed in, so templates are made without a page.

import { animTable } from "./animtypes";
import { clipLengths, normalizeDoc } from "./doc";
import { fxTable } from "./fxtypes";
import { defaultRoles, type BrandKit, type KitLogo, type KitRole } from "./kit";
import { tfDefaults } from "./layer";
import type { DesignDoc, DesignFx, LayerAnim } from "./types";

export interface TemplateLook {
  name: string;
  roles: Record<KitRole, string>;
  logos: KitLogo[];
  head: string;
  body: string;
}

/** The look of a kit, or the plain one; found lists the fonts this computer has. */
export function templateLook(kit: BrandKit | null, found: string[]): TemplateLook {
  const fallback = (preferred: string) => (found.includes(preferred) ? preferred : found[0] ?? "Arial");
  const head = kit?.fonts.head || fallback("Arial Black");
  return {
    name: kit?.name ?? "",
    roles: { ...(kit?.roles ?? defaultRoles) },
    logos: kit?.logos ?? [],
    head,
    body: kit?.fonts.body || kit?.fonts.head || fallback("Arial"),
  };
}

/** A text's drawn size. */
export type MeasureText = (layer: Record<string, unknown>) => { w: number; h: number };

type Spec = Record<string, unknown>;
const round2 = (v: number) => Math.round(v * 100) / 100;

export function anim(type: string, start: number, options: Spec = {}): LayerAnim {
  const t = animTable[type];
  return { type, start: round2(start), dur: t.kind === "loop" ? 0 : (t.defaults.dur as number), ...options };
}

export function effect(type: string, start: number, options: Spec = {}): DesignFx {
  return { type, start: round2(start), dur: fxTable[type].defaults.dur as number, ...options };
}

export function text(look: TemplateLook, words: string, options: Spec = {}): Spec {
  const { body, shadow, ...rest } = options;
  return {
    type: "text", text: words, font: body ? look.body : look.head, size: 40, color: look.roles.text,
    bold: false, italic: false, underline: false, align: "center",
    shadow: { on: !!shadow, color: "#000000", blur: 4, x: 2, y: 2 }, outline: { on: false, color: "#000000", width: 2 }, anims: [],
    ...rest,
  };
}

export function shape(kind: string, colour: string, options: Spec = {}): Spec {
  return { type: "shape", shape: kind, fill: { type: "solid", color: colour }, w: 10, h: 10, anims: [], ...options };
}

export function logo(look: TemplateLook, index: number, N: number, options: Spec = {}): Spec {
  const hk = (options.hk as number | undefined) ?? 0.8;
  const h = Math.round(hk * N);
  const kit = look.logos.length ? look.logos[index % look.logos.length] : null;
  if (!kit) {
    return shape("star", look.roles.accent, { name: "Logo goes here", w: h, h, points: 5, inner: 45, ...options });
  }
  return { type: "image", name: kit.name, src: kit.src, w: Math.max(1, Math.round((h * kit.w) / kit.h)), h, keep: true, anims: [], ...options };
}

/** Resolves and removes the placement keys: a text shrinks to its fit, then the layer is placed. */
export function place(layer: Spec, N: number, measure: MeasureText): Spec {
  const { cx, cy, fit, hk: _hk, ...out } = layer as Spec & { cx?: number; cy?: number; fit?: number; hk?: number };
  const isText = out.type === "text";
  let size = isText ? measure(out) : { w: out.w as number, h: out.h as number };
  for (let i = 0; isText && fit !== undefined && size.w > fit && i < 3; i++) {
    out.size = Math.max(6, Math.floor(((out.size as number) * fit) / size.w));
    size = measure(out);
  }
  if (cx !== undefined) out.x = Math.round(cx - size.w / 2);
  if (isText || cx !== undefined || cy !== undefined) out.y = Math.round((N - size.h) / 2 + (cy ?? 0));
  return out;
}

interface Recipe {
  bg: string;
  bgMode?: "solid" | "v";
  bg2?: string;
  layers: Spec[];
  fx?: DesignFx[];
  mode?: "static" | "scrolling";
  loop?: number;
  moves?: number;
}

export interface DesignTemplate {
  id: string;
  name: string;
  about: string;
  preview: number;
  recipe(look: TemplateLook, T: number, N: number): Recipe;
}

/** Widths per height of a template. */
export const templateAspect = 16.75;

const flipped = { tf: { ...tfDefaults, flipH: true } };
const sides = [-1, 1];
const upper = (look: TemplateLook, none: string) => (look.name ? look.name.toUpperCase() : none);

function stripes(colour: string, T: number, N: number, w: number, opacity: number): Spec[] {
  return Array.from({ length: 8 }, (_, k) => shape("slant", colour, { name: "Stripe", x: Math.round((T * k) / 8), y: 0, w, h: N, opacity }));
}

const goal: DesignTemplate = {
  id: "goal", name: "Goal!", preview: 2.2,
  about: "The big moment: a flash, the word slams in and pulses between the logos, with sparkles and a light sweep. Change GOAL! to TRY!, SIX! or WICKET!.",
  recipe(look, T, N) {
    const a = T / 2;
    const { accent } = look.roles;
    const chevrons = sides.flatMap((side) => [0, 1, 2].map((i) => shape("chevron", accent, {
      name: "Chevron", cx: a + side * (0.17 * T + 0.42 * N * i), cy: 0, w: Math.round(0.32 * N), h: Math.round(0.62 * N),
      ...(side > 0 ? flipped : {}),
      anims: [anim("fadein", 0.2 + 0.08 * (2 - i), { dur: 0.3 }), anim("blink", 0.6, { every: 0.5 })],
    })));
    const logos = sides.map((side) => logo(look, 0, N, { cx: a + side * 0.42 * T, anims: [anim("popin", 0.1), anim("swing", 0.8, { every: 2, amount: 8 })] }));
    const word = text(look, "GOAL!", {
      size: Math.round(0.78 * N), cx: a, fit: 0.3 * T, shadow: true, outline: { on: true, color: accent, width: Math.max(1, Math.round(N / 40)) },
      anims: [anim("popin", 0.15), anim("pulse", 0.7, { every: 0.5, amount: 6 }), anim("shine", 1, { every: 2.5 })],
    });
    return {
      bg: look.roles.main, loop: 10,
      layers: [...stripes(accent, T, N, Math.round(0.9 * N), 14), ...chevrons, ...logos, word],
      fx: [
        effect("flash", 0, { dur: 0.6, color: "#ffffff" }), effect("shake", 0.1, { dur: 0.8, amount: Math.max(2, Math.round(N / 20)) }),
        effect("sparkle", 0, { amount: 30 }), effect("sweep", 0, { every: 2.5, amount: 60 }),
      ],
    };
  },
};

const countdown: DesignTemplate = {
  id: "countdown", name: "Kick-off countdown", preview: 5.5,
  about: "10 to 1 on flip cards between KICK-OFF IN and SECONDS, then KICK OFF! bursts in with a flash. Start it 10 seconds before kick-off.",
  recipe(look, T, N) {
    const a = T / 2;
    const { main, accent } = look.roles;
    const c = Math.round(2.1 * N);
    const out = () => anim("fadeout", 9.92, { dur: 0.08 });
    const logos = sides.map((side) => logo(look, 0, N, { cx: a + side * 0.45 * T, hk: 0.76, anims: [anim("pulse", 0, { every: 1, amount: 6 })] }));
    const words = [["KICK-OFF IN", -1], ["SECONDS", 1]].map(([w, side]) =>
      text(look, w as string, { cx: a + (side as number) * 0.29 * T, size: Math.round(0.42 * N), fit: 0.22 * T, shadow: true, anims: [out()] }));
    const chevrons = sides.flatMap((side) => [0, 1, 2].map((u) => shape("chevron", accent, {
      name: "Chevron", cx: a + side * (c / 2 + 0.35 * N + 0.4 * N * u), cy: 0, w: Math.round(0.28 * N), h: Math.round(0.55 * N),
      ...(side > 0 ? flipped : {}),
      anims: [anim("blink", 0.5 - 0.15 * u, { every: 1, dur: round2(9.42 + 0.15 * u) }), out()],
    })));
    const card = shape("rect", "#ffffff", { name: "Card", cx: a, cy: 0, w: c, h: Math.round(0.86 * N), radius: Math.round(0.16 * N), anims: [out()] });
    const digits = Array.from({ length: 10 }, (_, u) => text(look, String(10 - u), {
      name: String(10 - u), cx: a, size: Math.round(0.7 * N), color: main,
      anims: [anim("flipin", u, { dur: 0.25, axis: "x" }), anim("fadeout", u + 0.94, { dur: 0.06 })],
    }));
    const banner = shape("rect", accent, {
      name: "Banner", cx: a, cy: 0, w: Math.round(0.56 * T), h: Math.round(0.8 * N), radius: Math.round(0.1 * N),
      anims: [anim("wipein", 10, { dur: 0.3, dir: "right" })],
    });
    const kickOff = text(look, "KICK OFF!", {
      cx: a, size: Math.round(0.7 * N), fit: 0.5 * T, color: main, anims: [anim("popin", 10.1), anim("pulse", 10.7, { every: 0.5, amount: 6 })],
    });
    return {
      bg: main, loop: 15,
      layers: [...logos, ...words, ...chevrons, card, ...digits, banner, kickOff],
      fx: [
        effect("flash", 10, { dur: 0.6, color: "#ffffff" }), effect("shake", 10, { dur: 0.5, amount: Math.max(2, Math.round(N / 20)) }),
        effect("sparkle", 10, { dur: 5, amount: 40 }),
      ],
    };
  },
};

const rotation: DesignTemplate = {
  id: "rotation", name: "Sponsor rotation", preview: 2,
  about: "Each logo in the brand kit takes its turn, wiping on and off, about 5 seconds each, in the kit’s order.",
  recipe(look, T, N) {
    const a = T / 2;
    const o = Math.min(6, Math.max(1, look.logos.length || 4));
    const loop = clipLengths.find((l) => l >= 5 * o) ?? 120;
    const turn = loop / o;
    const lineH = Math.max(2, Math.round(0.06 * N));
    const lines = [["Top line", 0], ["Bottom line", N - lineH]].map(([name, y]) =>
      shape("rect", look.roles.accent, { name, x: 0, y, w: T, h: lineH }));
    const turns = Array.from({ length: o }, (_, u) => {
      const anims = [anim("wipein", u * turn, { dur: 0.5, dir: "right" }), anim("wipeout", (u + 1) * turn - 0.5, { dur: 0.5, dir: "right" })];
      return look.logos.length
        ? logo(look, u, N, { cx: a, hk: 0.74, anims })
        : text(look, `SPONSOR ${u + 1}`, { name: `Sponsor ${u + 1}`, cx: a, size: Math.round(0.55 * N), fit: 0.8 * T, anims });
    });
    return { bg: look.roles.bg, loop, layers: [...lines, ...turns] };
  },
};

const scroll: DesignTemplate = {
  id: "scroll", name: "Sponsor scroll", preview: 0,
  about: "The kit’s logos spaced evenly with markers between, scrolling right to left and looping seamlessly.",
  recipe(look, T, N) {
    const k = Math.min(8, Math.max(1, look.logos.length || 3));
    const m = Math.round(0.22 * N);
    const layers = Array.from({ length: k }, (_, i) => {
      const cx = (T * (i + 0.5)) / k;
      const item = look.logos.length
        ? logo(look, i, N, { cx, hk: 0.72 })
        : text(look, upper(look, "YOUR SPONSOR"), { cx, size: Math.round(0.5 * N), fit: (0.8 * T) / k });
      const marker = shape("diamond", look.roles.accent, { name: "Marker", cx: (T * i) / k + (i === 0 ? m / 2 : 0), cy: 0, w: m, h: m });
      return [item, marker];
    }).flat();
    return { bg: look.roles.bg, loop: 30, mode: "scrolling", moves: Math.max(1, Math.round((110 * 30) / T)), layers };
  },
};

const fancam: DesignTemplate = {
  id: "fancam", name: "Fan cam", preview: 3,
  about: "A bouncing camera, FAN CAM sliding in with a glow, and SMILE! YOU’RE ON SCREEN typed in beside it.",
  recipe(look, T, N) {
    const a = T / 2;
    const s = a - 0.3 * T;
    const { main, accent, text: ink } = look.roles;
    const bounce = () => anim("bounce", 0, { every: 1, amount: Math.round(0.08 * N) });
    const camera = [
      shape("rect", ink, { name: "Camera", cx: s, cy: 0.06 * N, w: Math.round(0.95 * N), h: Math.round(0.6 * N), radius: Math.round(0.1 * N), anims: [bounce()] }),
      shape("rect", ink, { name: "Camera top", cx: s - 0.18 * N, cy: -0.26 * N, w: Math.round(0.3 * N), h: Math.round(0.14 * N), radius: Math.round(0.04 * N), anims: [bounce()] }),
      shape("ring", main, { name: "Lens", cx: s, cy: 0.06 * N, w: Math.round(0.42 * N), h: Math.round(0.42 * N), inner: 30, anims: [bounce()] }),
      shape("ellipse", accent, {
        name: "Light", cx: s + 0.33 * N, cy: -0.12 * N, w: Math.round(0.1 * N), h: Math.round(0.1 * N), anims: [bounce(), anim("blink", 0, { every: 0.5 })],
      }),
    ];
    const title = text(look, "FAN CAM", {
      size: Math.round(0.7 * N), cx: a, fit: 0.32 * T, shadow: true,
      anims: [anim("slidein", 0, { dur: 0.6, dir: "right" }), anim("glow", 0.6, { every: 2, amount: Math.round(0.15 * N), color: accent })],
    });
    const smile = text(look, "SMILE!\nYOU’RE ON SCREEN", {
      body: true, size: Math.round(0.3 * N), lh: 105, cx: a + 0.32 * T, fit: 0.26 * T, anims: [anim("typein", 0.6, { dur: 1.2 })],
    });
    return {
      bg: main, loop: 10, layers: [...camera, title, smile],
      fx: [effect("flash", 0, { dur: 0.5, color: "#ffffff" }), effect("sweep", 0, { every: 3, amount: 50 }), effect("sparkle", 0, { amount: 15 })],
    };
  },
};

const barEvery = [0.4, 0.5, 0.6, 0.8, 0.5, 0.4, 0.8, 0.6, 0.5, 0.4];

const noise: DesignTemplate = {
  id: "noise", name: "Make some noise", preview: 4.1,
  about: "Equaliser bars bounce on both sides of MAKE SOME NOISE!, with scan lines and RGB-split hits, for the DJ.",
  recipe(look, T, N) {
    const a = T / 2;
    const { main, accent } = look.roles;
    const b = Math.max(2, Math.round(0.18 * N));
    const bars = sides.flatMap((side) => Array.from({ length: 10 }, (_, u) => shape("rect", main, {
      name: "Bar", cx: a + side * (0.22 * T + u * 0.026 * T), cy: 0, w: b,
      h: Math.round(N * (0.3 + (0.5 * ((7 * u + (side > 0 ? 3 : 0)) % 10)) / 10)), radius: Math.round(b / 3),
      fill: { type: "linear", color: main, angle: -90, stops: [{ p: 0, c: main }, { p: 1, c: accent }] },
      anims: [anim("pulse", (u % 5) * 0.07, { every: barEvery[u], amount: 45 })],
    })));
    const word = text(look, "MAKE SOME NOISE!", {
      size: Math.round(0.55 * N), cx: a, fit: 0.36 * T, shadow: true,
      anims: [anim("shake", 0, { amount: Math.max(1, Math.round(N / 40)) }), anim("glow", 0, { every: 1, amount: Math.round(0.15 * N), color: accent })],
    });
    const split = Math.round(N / 13);
    return {
      bg: look.roles.bg, loop: 10, layers: [...bars, word],
      fx: [
        effect("scan", 0, { amount: 25 }), effect("rgb", 4, { dur: 0.4, amount: split }), effect("rgb", 9, { dur: 0.4, amount: split }),
        effect("flash", 0, { dur: 0.4 }),
      ],
    };
  },
};

const welcome: DesignTemplate = {
  id: "welcome", name: "Welcome", preview: 3,
  about: "WELCOME TO over the club or venue name between the logos, with a shine and a slow light sweep.",
  recipe(look, T, N) {
    const a = T / 2;
    const logos = sides.map((side) => logo(look, 0, N, {
      cx: a + side * 0.4 * T, anims: [anim("fadein", 0), anim("float", 1, { every: 3, amount: Math.round(0.06 * N) })],
    }));
    const over = text(look, "WELCOME TO", { body: true, size: Math.round(0.24 * N), cx: a, cy: -0.3 * N, fit: 0.5 * T, anims: [anim("fadein", 0.2)] });
    const name = text(look, upper(look, "THE GAME"), {
      size: Math.round(0.5 * N), cx: a, cy: 0.13 * N, fit: 0.6 * T, shadow: true, anims: [anim("dropin", 0.4), anim("shine", 2, { every: 5 })],
    });
    return { bg: look.roles.main, bgMode: "v", bg2: look.roles.bg, loop: 15, layers: [...logos, over, name], fx: [effect("sweep", 0, { every: 5, amount: 45 })] };
  },
};

const halfTime: DesignTemplate = {
  id: "break", name: "Half time", preview: 2,
  about: "HALF TIME between the logos, with BACK SOON breathing on each side. Change it to FULL TIME or DRINKS.",
  recipe(look, T, N) {
    const a = T / 2;
    const logos = sides.map((side) => logo(look, 0, N, { cx: a + side * 0.43 * T }));
    const soon = sides.map((side) => text(look, "BACK SOON", {
      body: true, cx: a + side * 0.25 * T, size: Math.round(0.26 * N), fit: 0.14 * T, color: look.roles.accent,
      anims: [anim("breathe", 0, { every: 3, amount: 60 })],
    }));
    const word = text(look, "HALF TIME", {
      size: Math.round(0.62 * N), cx: a, fit: 0.32 * T, shadow: true, anims: [anim("fadein", 0), anim("shine", 1, { every: 5 })],
    });
    return {
      bg: look.roles.main, loop: 15, layers: [...stripes(look.roles.text, T, N, Math.round(0.7 * N), 6), ...logos, ...soon, word],
      fx: [effect("sweep", 0, { every: 5, amount: 40 })],
    };
  },
};

export const designTemplates: DesignTemplate[] = [goal, countdown, rotation, scroll, fancam, noise, welcome, halfTime];

/** Makes the template into a design T × N in the look; extra keys go over it. */
export function makeTemplate(template: DesignTemplate, look: TemplateLook, T: number, N: number, measure: MeasureText, extra: Partial<DesignDoc> = {}): DesignDoc {
  const r = template.recipe(look, T, N);
  const bgMode = r.bgMode ?? "solid";
  const bg2 = r.bg2 ?? "#000000";
  const bgFill = bgMode === "v"
    ? { type: "linear", color: r.bg, angle: 90, stops: [{ p: 0, c: r.bg }, { p: 1, c: bg2 }] }
    : { type: "solid", color: r.bg, angle: 0, stops: [] };
  return normalizeDoc({
    name: (look.name ? look.name + " " : "") + template.name.replace(/!$/, ""),
    w: T, h: N, bg: r.bg, bgMode, bg2, bgFill, layers: r.layers.map((l) => place(l, N, measure)), fx: r.fx ?? [],
    mode: r.mode ?? "static", dir: "left", loop: r.loop ?? 10, moves: r.moves ?? 1, seamless: true,
    canvas: "tile", ribbons: [], ring: false, repeats: 1, tileW: T, tileH: N, fonts: [], template: template.id,
    ...extra,
  });
}

/** The template width for a height: 16.75 widths per height, at most 8192 px. */
export function templateWidth(N: number): number {
  return Math.min(8192, Math.round(N * templateAspect));
}

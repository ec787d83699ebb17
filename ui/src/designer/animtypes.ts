// The animation types: names, kinds, defaults and the unit shown after the amount.

export type AnimKind = "in" | "out" | "loop" | "move" | "react";

export interface AnimType {
  name: string;
  kind: AnimKind;
  defaults: Record<string, number | string>;
  unit?: string;
}

const t = (name: string, kind: AnimKind, defaults: Record<string, number | string>, unit?: string): AnimType =>
  ({ name, kind, defaults, unit });

export const animTable: Record<string, AnimType> = {
  fadein: t("Fade in", "in", { dur: 1 }),
  slidein: t("Slide in", "in", { dur: 1, dir: "right", dist: 0 }),
  zoomin: t("Zoom in", "in", { dur: 0.6 }),
  popin: t("Pop in", "in", { dur: 0.5 }),
  dropin: t("Drop in, with a bounce", "in", { dur: 1 }),
  spinin: t("Spin in", "in", { dur: 0.8 }),
  wipein: t("Wipe in", "in", { dur: 0.8, dir: "right" }),
  typein: t("Type in (text)", "in", { dur: 1.5 }),
  fadeout: t("Fade out", "out", { dur: 1 }),
  slideout: t("Slide out", "out", { dur: 1, dir: "left", dist: 0 }),
  zoomout: t("Zoom out", "out", { dur: 0.6 }),
  wipeout: t("Wipe out", "out", { dur: 0.8, dir: "right" }),
  pulse: t("Pulse", "loop", { every: 1, amount: 10 }, "% bigger"),
  breathe: t("Breathe (fades up and down)", "loop", { every: 2, amount: 60 }, "% fade"),
  blink: t("Blink", "loop", { every: 1 }),
  strobe: t("Strobe", "loop", { rate: 8 }),
  shake: t("Shake", "loop", { amount: 4 }, "px"),
  swing: t("Swing", "loop", { every: 2, amount: 8 }, "°"),
  spin: t("Spin", "loop", { every: 3 }),
  bounce: t("Bounce", "loop", { every: 1, amount: 12 }, "px"),
  float: t("Float", "loop", { every: 3, amount: 6 }, "px"),
  shine: t("Shine sweep", "loop", { every: 3, color: "#ffffff" }),
  glow: t("Glow", "loop", { every: 2, amount: 20, color: "#ffd600" }, "px"),
  hue: t("Colour cycle", "loop", { every: 4 }),
  turn: t("Turn round (3D)", "loop", { every: 3, axis: "y" }),
  sway: t("Sway (3D)", "loop", { every: 3, amount: 30, axis: "y" }, "°"),
  flipin: t("Flip in (3D)", "in", { dur: 0.8, axis: "y" }),
  flipout: t("Flip out (3D)", "out", { dur: 0.8, axis: "y" }),
  move: t("Move", "move", { dur: 2, dx: 200, dy: 0 }),
  beatpulse: t("Pulse on the beat", "react", { on: "beat", nth: 1, decay: 0.3, amount: 15 }, "% bigger"),
  beatjump: t("Jump on the beat", "react", { on: "kick", nth: 1, decay: 0.3, amount: 12 }, "px"),
  beatflash: t("Flash on the beat", "react", { on: "beat", nth: 1, decay: 0.25, color: "#ffffff", amount: 80 }, "% bright"),
  beatshake: t("Shake on the beat", "react", { on: "kick", nth: 1, decay: 0.2, amount: 5 }, "px"),
  beatspin: t("Spin a turn on the beat", "react", { on: "beat", nth: 4, decay: 0.6 }),
  beatswap: t("Show on every Nth beat (swap logos)", "react", { on: "beat", nth: 2 }),
  beatcolour: t("Colour change on the beat", "react", { on: "beat", nth: 1 }),
  levelgrow: t("Grows with the music", "react", { band: "bass", amount: 20 }, "% bigger"),
  levelglow: t("Glows with the music", "react", { band: "all", amount: 25, color: "#ffd600" }, "px"),
  levelfade: t("Fades with the music", "react", { band: "all", amount: 80 }, "% fade when quiet"),
};

export const animTypes = Object.keys(animTable);

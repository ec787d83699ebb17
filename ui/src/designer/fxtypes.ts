// The effect types over the whole ribbon: names, groups, defaults and the unit of the amount.

export type FxGroup = "set" | "trig" | "level";

export interface FxType {
  name: string;
  group: FxGroup;
  defaults: Record<string, number | string>;
  unit?: string;
}

const t = (name: string, group: FxGroup, defaults: Record<string, number | string>, unit?: string): FxType =>
  ({ name, group, defaults: { dur: 0, ...defaults }, unit });

export const fxTable: Record<string, FxType> = {
  fadein: t("Fade in from a colour", "set", { dur: 1, color: "#000000" }),
  fadeout: t("Fade out to a colour", "set", { dur: 1, color: "#000000" }),
  flash: t("Flash", "set", { dur: 0.6, color: "#ffffff" }),
  strobe: t("Strobe", "set", { dur: 2, rate: 10, color: "#ffffff" }),
  blackout: t("Blackout strobe", "set", { dur: 2, rate: 8 }),
  glitch: t("Glitch", "set", { dur: 1, amount: 60 }, "% wild"),
  rgb: t("RGB split", "set", { dur: 1, amount: 6 }, "px"),
  shake: t("Screen shake", "set", { dur: 1, amount: 6 }, "px"),
  invert: t("Invert colours", "set", { dur: 0.5 }),
  tint: t("Colour wash", "set", { dur: 2, color: "#ff0000", amount: 50 }, "%"),
  sweep: t("Light sweep along the ribbons", "set", { every: 4, color: "#ffffff", amount: 70, dir: "right" }, "% bright"),
  sparkle: t("Sparkles", "set", { amount: 30 }, "% busy"),
  scan: t("Scan lines", "set", { amount: 40 }, "% dark"),
  noise: t("TV static", "set", { dur: 0.5, amount: 40 }, "%"),
  beatflash: t("Flash on the beat", "trig", { on: "beat", nth: 1, decay: 0.25, color: "#ffffff", amount: 70 }, "% bright"),
  beatpump: t("Pump: dips dark between beats", "trig", { on: "beat", nth: 1, decay: 0.5, amount: 60 }, "% dark"),
  beatstrobe: t("Strobe hit on the beat", "trig", { on: "kick", nth: 1, decay: 0.12, color: "#ffffff" }),
  beatblack: t("Blackout on the beat", "trig", { on: "beat", nth: 4, decay: 0.15 }),
  beatcolour: t("Colour wash that changes on the beat", "trig", { on: "beat", nth: 1, decay: 0.6, amount: 45 }, "%"),
  beatglitch: t("Glitch on the beat", "trig", { on: "kick", nth: 1, decay: 0.15, amount: 60 }, "% wild"),
  beatshake: t("Shake on the beat", "trig", { on: "kick", nth: 1, decay: 0.2, amount: 6 }, "px"),
  beatrgb: t("RGB split on the beat", "trig", { on: "beat", nth: 1, decay: 0.25, amount: 8 }, "px"),
  beatsweep: t("Light runs along the ribbons each beat", "trig",
    { on: "beat", nth: 1, color: "#ffffff", amount: 80, dir: "right" }, "% bright"),
  levelbright: t("Brightness follows the music", "level", { band: "all", amount: 70 }, "% dimmer when quiet"),
  levelmeter: t("Level meter bars along the ribbons", "level", { band: "spec", color: "#00e5ff", amount: 90 }, "% tall"),
  levelvu: t("VU meter filling the ribbons", "level", { band: "all", color: "#39ff14", amount: 60, dir: "right" }, "% see-through"),
};

export const fxTypes = Object.keys(fxTable);

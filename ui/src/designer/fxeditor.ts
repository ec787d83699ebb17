// The effects editor: "Effects on the whole ribbon", "+ Add effect" and each effect's fields.

import { el } from "../dom";
import { commit, editor, onRebuild } from "./editor";
import { fxTable } from "./fxtypes";
import { addChoice, motionRows, movingDirs, sideDirs, type MotionType } from "./motionfields";
import { playNear } from "./preview";
import type { DesignFx } from "./types";

/** A new effect of the type for a clip of loop seconds. */
export function newFx(type: string, loop: number): DesignFx {
  const dur = Number(fxTable[type].defaults.dur);
  return { type, start: type === "fadeout" ? Math.max(0, Math.round((loop - dur) * 100) / 100) : 0, dur };
}

function motionType(type: string): MotionType {
  const t = fxTable[type];
  const moving = type === "sweep" || type === "beatsweep" || type === "levelvu";
  return {
    defaults: t.defaults, unit: t.unit, toTheEnd: t.defaults.dur === 0, music: t.group !== "set",
    dirLabel: moving ? "moving" : "from the", dirs: moving ? movingDirs : sideDirs,
  };
}

const body = el("div", { class: "d-fxlist" });

const of = (set: boolean) => Object.entries(fxTable).filter(([, t]) => (t.group === "set") === set)
  .map(([type, t]): [string, string] => [type, t.name]);
// One choice for the panel's life, so the focus stays on it after an effect is added.
const add = addChoice("dAddFx", "+ Add effect", [["At set moments", of(true)], ["To the music (or a set tempo)", of(false)]], (type) => {
  const fx = newFx(type, editor.doc.loop);
  editor.doc.fx.push(fx);
  commit(true);
  playNear(fx.start ?? 0);
});

function fill(): void {
  const { doc } = editor;
  body.replaceChildren(...doc.fx.map((fx, i) => el("div", { class: "d-motion" },
    el("strong", { text: fxTable[fx.type]?.name ?? fx.type }),
    ...motionRows(fx, motionType(fx.type), () => {
      doc.fx.splice(i, 1);
      commit(true);
    }))));
}

export function fxPanel(): HTMLElement {
  onRebuild(fill);
  return el("section", { class: "card", id: "dFxCard" }, el("h3", { text: "Effects on the whole ribbon" }), add, body);
}

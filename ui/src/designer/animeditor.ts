// The animation editor of a layer: "+ Add animation" and each animation's fields.

import { el } from "../dom";
import { animTable, type AnimKind } from "./animtypes";
import { commit, editor, onRebuild } from "./editor";
import { addChoice, motionRows, sideDirs, type MotionType } from "./motionfields";
import { playNear } from "./preview";
import type { DesignLayer, LayerAnim } from "./types";

const groups: [string, AnimKind][] = [
  ["Comes in", "in"], ["Goes out", "out"], ["All the time", "loop"], ["Moves", "move"], ["To the music", "react"],
];

/** A new animation of the type for a clip of loop seconds. */
export function newAnim(type: string, loop: number): LayerAnim {
  const t = animTable[type];
  const dur = typeof t.defaults.dur === "number" ? t.defaults.dur : 1;
  const repeats = t.kind === "loop" || t.kind === "react";
  return {
    type,
    start: t.kind === "out" ? Math.max(0, Math.round((loop - dur) * 100) / 100) : 0,
    dur: repeats ? 0 : dur,
  };
}

function motionType(type: string): MotionType {
  const t = animTable[type];
  const repeats = t.kind === "loop" || t.kind === "react";
  const dirLabel = type === "wipein" || type === "wipeout" ? "towards" : t.kind === "out" ? "to the" : "from the";
  return { defaults: t.defaults, unit: t.unit, toTheEnd: repeats, music: t.kind === "react", dirLabel, dirs: sideDirs };
}

/** The editor of a layer's animations, for the layer's properties. */
export function animationEditor(layer: DesignLayer): HTMLElement {
  const offered = (kind: AnimKind) => Object.entries(animTable)
    .filter(([type, t]) => t.kind === kind && (type !== "typein" || layer.type === "text"))
    .map(([type, t]): [string, string] => [type, t.name]);
  const add = addChoice("dAddAnim", "+ Add animation", groups.map(([label, kind]) => [label, offered(kind)]), (type) => {
    const a = newAnim(type, editor.doc.loop);
    layer.anims.push(a);
    commit(true);
    playNear(a.start ?? 0);
  });
  const items = layer.anims.map((a, i) => el("div", { class: "d-motion" },
    el("strong", { text: animTable[a.type]?.name ?? a.type }),
    ...motionRows(a, motionType(a.type), () => {
      layer.anims.splice(i, 1);
      commit(true);
    })));
  return el("div", { class: "d-anims" }, el("h4", { text: "Animation" }), add,
    !layer.anims.length && el("div", { class: "hint", text: "Fades, slides, pulses, strobes and more, each at its own moment in the clip." }),
    ...items);
}

/** A card with the selected layer's animation editor (where the properties don't carry it). */
export function animationCard(): HTMLElement {
  const card = el("section", { class: "card", id: "dAnimCard" });
  onRebuild(() => {
    const layer = editor.doc.layers[editor.selected];
    const active = document.activeElement;
    const key = active instanceof HTMLElement && card.contains(active) ? active.dataset.key : undefined;
    card.hidden = !layer;
    card.replaceChildren(...(layer ? [animationEditor(layer)] : []));
    // The rebuilt editor gives the focus back to the control that had it.
    if (key) card.querySelector<HTMLElement>(`[data-key="${CSS.escape(key)}"]`)?.focus();
  });
  return card;
}

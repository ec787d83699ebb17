// The desk's keys: 1 to 9 the cues, L the loop, N next, B blackout.

export interface KeyPress { key: string; ctrlKey: boolean; metaKey: boolean; altKey: boolean; repeat: boolean }

export type GoBody = { kind: "cue"; id: string } | { kind: "loop" | "next" | "black" };

/** Returns the command of a key, or null: none with Ctrl, Meta or Alt, on a repeat, or while typing. */
export function keyCommand(e: KeyPress, typing: boolean, cueIds: string[]): GoBody | null {
  if (e.ctrlKey || e.metaKey || e.altKey || e.repeat || typing) return null;
  if (/^[1-9]$/.test(e.key)) {
    const id = cueIds[Number(e.key) - 1];
    return id === undefined ? null : { kind: "cue", id };
  }
  switch (e.key.toLowerCase()) {
    case "l":
      return { kind: "loop" };
    case "n":
      return { kind: "next" };
    case "b":
      return { kind: "black" };
    default:
      return null;
  }
}

const notText = new Set(["checkbox", "radio", "button", "submit", "reset", "range", "color", "file", "image"]);

/** Returns whether keys go into the element: a text field, a list or an editable area. */
export function takesTyping(tag: string, type: string, editable: boolean): boolean {
  const t = tag.toUpperCase();
  if (editable || t === "TEXTAREA" || t === "SELECT") return true;
  return t === "INPUT" && !notText.has(type.toLowerCase());
}

// The nine pattern kinds: their titles in the kind list, the panel of settings each shows, and
// the note that says what it draws and how to read it.

export const kinds = ["test", "modules", "deadpixel", "grey", "grid", "sync", "uniform", "motion", "slate"] as const;
export type Kind = (typeof kinds)[number];

export const kindTitles: Record<Kind, string> = {
  test: "Colour + moving test",
  modules: "Module and cabinet map",
  deadpixel: "Dead pixel check",
  grey: "Grey steps and ramps",
  grid: "Seam and alignment grid",
  sync: "Sync and frame-drop test",
  uniform: "Brightness uniformity",
  motion: "Fast motion test",
  slate: "Venue info slate",
};

/** The settings panel a kind shows. */
export type Panel = "test" | "modules" | "step" | "length";

export function panelOf(kind: Kind): Panel {
  if (kind === "test") return "test";
  if (kind === "modules" || kind === "grid") return "modules";
  if (kind === "deadpixel" || kind === "uniform") return "step";
  return "length";
}

/** Whether the kind can carry the brand badge (the plain fields can't). */
export function takesBadge(kind: Kind): boolean {
  return panelOf(kind) !== "step";
}

export const testNote = "Each ticked colour fills the screen for its seconds, then the moving test runs: colour bars and grey ramps "
  + "scroll left, diagonal lines scroll right, a ruler numbers the pixel columns and a bar sweeps once from end to end, "
  + "with green first columns and red last ones. A 1-pixel white border runs round every LED run: when it shows whole on "
  + "every edge the file reaches the LEDs unscaled; a missing or doubled edge line means something scales it.";

export const kindNotes: Record<Kind, string> = {
  test: testNote,
  modules: "Numbers every LED module in a checkerboard of colours, and every cabinet when you give its size in modules, "
    + "with amber cabinet edges and green and red columns at the start and end of each LED run. A module out of place or "
    + "a missing column shows at once.",
  grid: "Lines on every module seam with circles and diagonals, to line up the seams and spot stretched, shifted or "
    + "missing sections; amber lines mark the cabinet edges, green and red columns the ends of each LED run.",
  deadpixel: "A white field, then a black one, each for the field’s seconds: a pixel that stays dark on white or lit on black is dead or stuck.",
  uniform: "Grey fields of 25, 50, 75 and 100 %, each for the field’s seconds: patches that look darker, brighter or tinted "
    + "show modules or cabinets that need calibrating.",
  grey: "Grey steps and smooth ramps from black to white: steps that run together or ramps that band show how the screen "
    + "handles greys.",
  sync: "Burnt-in timecode and a frame counter repeated along the ribbon, a strip that lights one box per frame, a cyan bar "
    + "that sweeps every 2 seconds and white lines that flash once a second; the sound carries the same timecode on the "
    + "right channel. Film the split ribbons together: the same numbers everywhere mean they’re in sync, a skipped box a dropped frame.",
  motion: "Thin white bars run right at three speeds in labelled bands: tearing, judder or broken bars show refresh and scan faults.",
  slate: "Names the file on its screen: venue and screen, size, frame rate, length and the file’s own name with the date it "
    + "was made, along every LED run, with a bar along the bottom that fills as the clip plays.",
};

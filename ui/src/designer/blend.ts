// The layers' blend modes: every one but "normal" is the drawing surface's compositing
// operation of the same name.

export const blendModes: [key: string, label: string][] = [
  ["normal", "Normal"], ["multiply", "Multiply"], ["screen", "Screen"], ["overlay", "Overlay"],
  ["lighter", "Add (glow)"], ["darken", "Darken"], ["lighten", "Lighten"], ["color-dodge", "Colour dodge"],
  ["color-burn", "Colour burn"], ["hard-light", "Hard light"], ["soft-light", "Soft light"],
  ["difference", "Difference"], ["exclusion", "Exclusion"], ["hue", "Hue"], ["saturation", "Saturation"],
  ["color", "Colour"], ["luminosity", "Luminosity"],
];

export const blendKeys = blendModes.map(([key]) => key);

/** The compositing operation of a blend. */
export function compositeOf(blend: string): GlobalCompositeOperation {
  return (blend === "normal" ? "source-over" : blend) as GlobalCompositeOperation;
}

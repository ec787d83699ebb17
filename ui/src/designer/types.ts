// The design document and its parts, as stored in the page and in ".ribbon.json" files.

export type LayerType = "text" | "image" | "video" | "shape" | "paint";
export type FillType = "solid" | "linear" | "radial" | "none";

export interface FillStop { p: number; c: string }
export interface FillSpec { type: FillType; color: string; stops: FillStop[]; angle: number }

export interface Shadow { on: boolean; color: string; blur: number; x: number; y: number }
export interface Outline { on: boolean; color: string; width: number }
export interface Stroke { on: boolean; color: string; width: number; dash: string }
export interface Repeat { mode: "off" | "gap" | "even"; gap: number; n: number }
export interface OwnScroll { mode: "still" | "own"; dir: "left" | "right"; moves: number }

export interface Transform {
  rot: number; sx: number; sy: number; link: boolean; skx: number; sky: number;
  flipH: boolean; flipV: boolean; tiltX: number; tiltY: number; depth: number;
}
export interface Adjust {
  bright: number; contrast: number; sat: number; hue: number; warm: number; blur: number; sharp: number;
  invert: boolean; tintMode: "off" | "solid" | "tone"; tint: string; tintAmt: number;
}
export interface Crop { l: number; r: number; t: number; b: number }

/** An animation of a layer: its type, timing and the options of its type. */
export interface LayerAnim { type: string; start?: number; dur?: number; [option: string]: unknown }
/** An effect over the whole ribbon. */
export interface DesignFx { type: string; start?: number; dur?: number; off?: boolean; amount?: number; [option: string]: unknown }

/** One layer; the keys beyond the common ones belong to its type. */
export interface DesignLayer {
  id: string;
  type: LayerType;
  name?: string;
  x: number;
  y: number;
  w: number;
  h: number;
  opacity: number;
  blend: string;
  hidden?: boolean;
  lock?: boolean;
  rep: Repeat;
  scroll?: OwnScroll;
  anims: LayerAnim[];
  tf?: Transform;
  adj?: Adjust;
  crop?: Crop;
  shadow: Shadow;
  center?: boolean;
  // text
  text?: string;
  font?: string;
  size?: number;
  color?: string;
  bold?: boolean;
  italic?: boolean;
  underline?: boolean;
  spacing?: number;
  lh?: number;
  align?: "left" | "center" | "right";
  fill?: FillSpec;
  outline?: Outline;
  // image and paint
  src?: string;
  keep?: boolean;
  // video
  path?: string;
  vw?: number;
  vh?: number;
  dur?: number;
  fps?: number;
  alpha?: boolean;
  codec?: string;
  trimIn?: number;
  trimOut?: number;
  speed?: number;
  at?: number;
  after?: "loop" | "hold" | "hide";
  fit?: boolean;
  // shape
  shape?: string;
  stroke?: Stroke;
  radius?: number;
  points?: number;
  inner?: number;
  flip?: boolean;
}

export interface KeptFont { name: string; src: string; weight?: string; style?: string }
export interface NamesSettings { text: string; layer: number; sep: boolean; gap: number; loop: boolean; speed: number }
export interface Music { path: string; name: string; from: number; embed: boolean }
export interface Tempo { bpm: number; first: number; on: boolean }
export interface Timecode { on: boolean; start: string; fromMusic: boolean }
export interface Marker { t: number; name: string }
export interface Ribbon { w: number; h: number; gap?: number; [key: string]: unknown }

export type BgMode = "solid" | "v" | "h" | "grad";
export type BuildMode = "static" | "scrolling" | "names";
export type Direction = "left" | "right" | "up" | "down";

export interface DesignDoc {
  name: string;
  w: number;
  h: number;
  bg: string;
  bgMode: BgMode;
  bg2: string;
  bgFill: FillSpec;
  layers: DesignLayer[];
  mode: BuildMode;
  dir: Direction;
  loop: number;
  moves: number;
  seamless: boolean;
  names: NamesSettings;
  canvas: "tile" | "ribbons";
  ribbons: Ribbon[];
  repeats: number;
  ring: boolean;
  tileW: number;
  tileH: number;
  fonts: KeptFont[];
  fx: DesignFx[];
  music?: Music;
  tempo: Tempo;
  tc: Timecode;
  marks: Marker[];
  template?: unknown;
}

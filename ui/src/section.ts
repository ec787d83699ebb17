// What every section of the page offers the shell, in the order the page loads.

export type Mode = "convert" | "design" | "batch" | "pattern" | "playlist" | "playout";

export interface Section {
  mode: Mode;
  /** The label of its radio in the top bar. */
  label: string;
  /** The state the body carries while it is shown; none for the Converter. */
  state: string;
  /** The id of the element it lives in. */
  hostId: string;
  /** Restores its controls from the settings (first, before anything is wired). */
  restore?(): void;
  /** Builds and wires its controls. */
  wire(host: HTMLElement): void;
  /** Prepares itself once every section is wired, before the stored section is shown. */
  prepare?(): void;
  /** Refreshes itself each time it is shown. */
  opened?(): void;
  /** Last at load: takes the program's job status (null when it could not be reached). */
  started?(status: unknown): void;
}

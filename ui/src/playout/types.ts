// The playout's records as the program's state document carries them.

export interface PlayRibbon { name: string; w: number; h: number; x0: number; y: number; off?: boolean }

export interface PlayOutput {
  w: number;
  h: number;
  rowW: number;
  fps: number;
  fade: number;
  ndiName?: string;
  syphonFlip?: boolean;
}

export interface PlayClip {
  id: string;
  name: string;
  files: Record<string, string>;
  mode?: string;
  colour?: string;
  sponsor?: string;
}

export interface PlayShowPlaylist { match: string; date?: string; period: string; screens?: Record<string, string> }

export interface PlayShow {
  venue: string;
  ribbons: PlayRibbon[];
  output: PlayOutput;
  loop: PlayClip[];
  cues: PlayClip[];
  playlist?: PlayShowPlaylist;
}

export interface PrepState { key?: string; status: string; progress?: number; error?: string; duration?: number; note?: string }

export interface PlayNow { kind: string; id?: string; index: number; since?: number; duration?: number }

export interface PlayOutputInfo {
  open: boolean;
  native: boolean;
  windowed?: boolean;
  display?: string;
  w?: number;
  h?: number;
  hz?: number;
  seen?: number;
}

export interface SendState { on: boolean; name?: string; watching: number }

export interface SendInfo {
  ndi: SendState;
  syphon: SendState;
  ndiOK?: string;
  ndiWhy?: string;
  ndiURL: string;
  syphonOK: boolean;
  fps?: number;
  late?: number;
  decoders?: number;
  lastError?: string;
}

export interface PlayView {
  ver: number;
  show: PlayShow;
  prep: Record<string, PrepState>;
  cmd: { seq: number; kind: string; id?: string; index: number };
  now: PlayNow;
  output: PlayOutputInfo;
  layout?: string;
  media?: Record<string, string>;
  closed: number;
  send: SendInfo;
}

export interface PlayDisplay {
  id: number;
  name: string;
  x: number;
  y: number;
  w: number;
  h: number;
  scale?: number;
  main?: boolean;
  control?: boolean;
}

// The program's JSON API as the page uses it: for each route (the path after "/api/") the body
// it takes and the answer it gives, written once. `apiCall` (api.ts) is typed by this map, so a
// misspelt route or member fails the type check. A new route is one more entry of `Routes`.

/** An answer that only says the call was taken. */
export interface Ok { ok: true }

/** What a pick answers besides when the user cancels the program's file dialog. */
export interface Cancelled { cancelled?: boolean }

/** A body with nothing in it. */
export type NoBody = Record<string, never>;

// Screens and their venues.

export interface Gap { from: number; to: number; side?: string }
export interface CabRun { n: number; w: number; h?: number; mw?: number; mh?: number }
export interface CabRow { n: number; h: number }
export interface Size { w: number; h: number }

export interface Screen {
  league?: string;
  venue: string;
  screen: string;
  w: number;
  h: number;
  fps?: number;
  len?: number;
  file?: string;
  tc?: boolean;
  content?: string;
  name?: string;
  on: boolean;
  slot?: number;
  gaps?: Gap[];
  cabs?: CabRun[];
  cabRows?: CabRow[];
}

/** A venue's full-length file: the tiles it is made of and how it is striped. */
export interface FullLength {
  name: string;
  suffix: string;
  size: Size;
  striped: Size;
  rows: number;
  tiles: Size[];
  note: string;
}

export interface ScreensDoc {
  screens: Screen[] | null;
  defaults?: Screen[] | null;
  fullLengths?: Record<string, FullLength[]> | null;
  saved?: boolean;
}

// Videos and the job.

/** What probing found (the program's VideoInfo). */
export interface VideoInfo {
  path: string;
  name: string;
  width: number;
  height: number;
  fps: number;
  duration: number;
  hasAudio: boolean;
  mono?: boolean;
}

export interface ScrollInfo {
  scrolling: boolean;
  direction?: string;
  speed?: number;
  seamless: boolean;
  share: number;
}

export interface LevelInfo {
  checked: boolean;
  level: boolean;
  max: number;
  from: number;
  to: number;
  share: number;
  x?: number[];
  repeats: number;
  note?: string;
}

/** A probe answer, optionally with a designer clip's flags. */
export interface ProbeAnswer {
  info: VideoInfo;
  background?: string;
  scroll?: ScrollInfo | null;
  level?: LevelInfo | null;
  crawl?: boolean;
  edgePad?: boolean;
  tc?: string;
  cancelled?: boolean;
}

export interface OutputState {
  size: Size;
  screens?: string[];
  spec?: string;
  path: string;
  files?: string[];
  progress: number;
  status: string;
  mode?: string;
  note?: string;
  error?: string;
  stage?: string;
  weight?: number;
  source?: string;
}

export interface JobState {
  running: boolean;
  outputs: OutputState[] | null;
  started?: number;
  finished?: number;
  now?: number;
}

/** The Converter's request: one video for the chosen boards with the section's options. */
export interface StartRequest {
  path: string;
  outDir: string;
  screens: Screen[];
  options: object;
  previewVideo: boolean;
  stripped: boolean;
  stripStart: number;
  fullLengths: { venue: string; name: string }[];
}

/** The program's verdict on one file of a batch; "screens" are positions in the venue's boards. */
export interface BatchFile {
  path: string;
  name: string;
  w: number;
  h: number;
  fps: number;
  duration: number;
  screens: number[];
  problems?: string[];
  error?: string;
  scrolling?: boolean;
}

/** One full-length file the ticked files make up. */
export interface FullSet { name: string; stem: string; striped: Size; files: string[] }

export interface FullAnswer { defs: FullLength[]; sets: FullSet[] }

export interface BatchFullRequest { venue: string; files: { path: string; sizes: Size[] }[] }

export interface BatchStartRequest {
  folder: string;
  items: { path: string; screens: Screen[]; convert?: boolean; content?: string }[];
  options: object;
  timecode: string;
  stripped: boolean;
  stripStart: number;
  fullLength: boolean;
}

/** A test pattern for one screen or one full-length file. */
export interface PatternPreviewRequest {
  screen?: Screen;
  full?: { venue: string; name: string; fps: number; len: number };
  pattern: object;
}

export interface PatternStartRequest {
  folder: string;
  screens: Screen[];
  pattern: object;
  options: object;
  fullLengths: { venue: string; name: string; fps: number; len: number }[];
}

// The program itself.

/** One line of the program's log. */
export interface LogLine {
  n: number;
  t: number;
  k: string;
  s: string;
}

export interface LogAnswer { lines: LogLine[] | null; last: number }

export interface Info { copyright: string; fileManager: string; version: string }

/** An update offer as the online service signs it. */
export interface UpdateInfo { v: string; n: string; d: number; p: string; z: number; h: string }

/** The online services' status (updates, venue list, own window). */
export interface FeedStatus {
  version?: string;
  screensRev?: number;
  venuesRev?: number;
  venueNote?: string;
  venueNoteAt?: number;
  update?: UpdateInfo;
  updateReady?: boolean;
  updatePct?: number;
  updateError?: string;
  updated?: string;
  checked?: number;
  checkError?: string;
  ownWindow?: boolean;
  /** Why this build has no online services; absent when it has them. */
  servicesOff?: string;
}

// Playlists.

export interface PlaylistScreen { name: string; w: number; h: number; fps: number }

export interface PlaylistDoc {
  match: { name: string; date: string; kickoff: string; venue: string };
  screens: PlaylistScreen[];
  format: string;
  sponsors: { id: string; name: string; client: string; colour: string; seconds: number;
    files: Record<string, string>; spots: Record<string, number> }[];
  periods: { id: string; name: string; start: number; seconds: number; fill: boolean }[];
}

export interface PlanSpot { at: number; seconds: number; sponsor: string; name: string; cut?: boolean; fill?: boolean }
export interface PlanPeriod { id: string; name: string; seconds: number; fill: boolean; spots: PlanSpot[] }
export interface Plan {
  playlist: { sponsors: { id: string; colour?: string }[]; periods: PlanPeriod[] };
  sponsors: { id: string; booked: number; spots: number; seconds: number }[];
  periods: { id: string; used: number; spots: number; length: number }[];
  warnings: string[];
}

/** The files a playlist call wrote, and their folder. */
export interface Written { folder: string; files: string[] }

export interface PlaylistBody { playlist: PlaylistDoc }

// The playout.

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

/** The playout's state document. */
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

/** A clip the program's picker found. */
export interface PickedClip { id?: string; name: string; files: Record<string, string> | null }

/** Changed send settings: only the members given change. */
export interface SendRequest { ndi?: boolean; ndiName?: string; syphon?: boolean; syphonFlip?: boolean }

/** The output window's report: its size and rate, and what went on air or left it. */
export interface OutputReport {
  w: number;
  h: number;
  hz: number;
  native: boolean;
  now?: { kind: string; id?: string; index?: number; duration?: number };
  ended?: { id: string; seconds: number; cut: boolean };
}

/** A command of the desk: a loop item, a cue, black or stop. */
export interface GoRequest { kind: string; id?: string; index?: number }

/** The linear timecode found in a music track. */
export interface LtcFound { channel: number; fps: number; rate: number; drop: boolean; start: string; frames: number }

/** The server's analysis of a music track (levels and spectrum as Base64 bytes). */
export interface MusicInfo {
  path: string;
  name: string;
  dur: number;
  rate: number;
  levels: string;
  bands: number;
  spec: string;
  bpm: number;
  beats: number[];
  kicks: number[];
  hits: number[];
  ltc?: LtcFound;
  marks?: { t: number; name: string }[];
  silent?: boolean;
}

/** A names scroller to build: the strip in PNG pieces, the background picture, the window and speed. */
export interface NamesRequest {
  name: string;
  folder: string;
  design: string;
  names: string[];
  chunks: string[];
  background: string;
  window: number;
  speed: number;
  loop: boolean;
}

/** A kit as the page keeps it; the program stores it without looking inside. */
export type StoredKit = Record<string, unknown>;

/** A still or scrolling tile of the designer, for the server to make a clip of. */
export interface DesignBuildRequest {
  name: string;
  folder: string;
  /** The tile as a PNG data URL. */
  png: string;
  /** The design document as JSON text. */
  design: string;
  mode: "static" | "scrolling";
  direction: string;
  length: number;
  moves: number;
}

/** A designer clip's probe with its flags and folder. */
export type DesignClip = ProbeAnswer & { folder: string; design?: boolean };

/** A frame stream of the designer: its file and the frames that will come. */
export interface StreamOpenRequest {
  name: string;
  folder: string;
  design: string;
  file: string;
  w: number;
  h: number;
  fps: number;
  frames: number;
  music: { path: string; from: number; ltc: number } | null;
}

/** One entry per route: the body it takes and the answer it gives. */
// Client approval links.

export interface ApprovalReply { name: string; at: number; d: string; text?: string }
/** A link as the online service describes it; the page reads these members. */
export interface ApprovalLink {
  id: string; title?: string; client?: string; ready?: boolean; status?: string;
  created?: number; expires?: number; items?: unknown[]; link?: string; replies?: ApprovalReply[];
}
export interface ApprovalReq {
  title: string; client: string; from: string; note: string; day: string; days: number;
  items: { path: string; label: string }[];
}
export interface ApprovalProgress {
  running: boolean; step: string; pct: number; error?: string;
  result?: { client: string; id: string; link: string; title: string };
}
export interface ApprovalList {
  approvals: ApprovalLink[] | null; at: number; error: string; seen: Record<string, number>; unseen: number;
}

// Support requests.

/** The body of the support routes: the note, the reply address and the page's state. */
export interface SupportReq { note: string; email: string; page: unknown }
export interface SupportSent { ok: boolean; ref: string; email: string; error: string }
export interface SupportSaved { folder: string; name: string; path: string }

export interface Routes {
  info: { req: NoBody; answer: Info };
  status: { req: NoBody; answer: JobState };
  cancel: { req: NoBody; answer: Ok };
  quit: { req: NoBody; answer: Ok };
  reveal: { req: { path: string }; answer: Ok };
  "open-link": { req: { url: string }; answer: Ok };
  log: { req: { since: number }; answer: LogAnswer };
  prefs: { req: Record<string, string>; answer: Ok };
  feed: { req: NoBody; answer: FeedStatus };
  "feed/soon": { req: NoBody; answer: { asked: boolean } };
  "feed/check": { req: NoBody; answer: FeedStatus };
  "update/install": { req: NoBody; answer: { v: string } };
  "approval/send": { req: ApprovalReq; answer: { started: boolean } };
  "approval/progress": { req: NoBody; answer: ApprovalProgress };
  "approval/cancel": { req: NoBody; answer: Ok };
  "approval/list": { req: { refresh: boolean; seen: boolean; delete: string }; answer: ApprovalList };
  "approval/pick": { req: NoBody; answer: VideoInfo & Cancelled };
  "approval/mail": { req: { subject: string; body: string }; answer: Ok };
  "support/preview": { req: SupportReq; answer: { text: string } };
  "support/send": { req: SupportReq; answer: SupportSent };
  "support/save": { req: SupportReq; answer: SupportSaved };

  screens: { req: NoBody; answer: ScreensDoc };
  "screens/save": { req: { screens: Screen[] }; answer: Ok };
  suggest: { req: { screen: Screen; note: string }; answer: Ok };

  probe: { req: { path: string }; answer: ProbeAnswer };
  pick: { req: NoBody; answer: ProbeAnswer };
  "pick-folder": { req: NoBody; answer: { path?: string } & Cancelled };
  preview: { req: StartRequest; answer: { id: number; pages: number; duration: number; items: { scale?: number }[] } };
  "preview/save": { req: { id: number; page: number }; answer: { path: string } };
  start: { req: StartRequest; answer: Ok };

  "batch/check": { req: { paths: string[]; screens: Screen[] }; answer: { files?: BatchFile[] } & Cancelled };
  "batch/pick": { req: { screens: Screen[] }; answer: { files?: BatchFile[] } & Cancelled };
  "batch/fulllength": { req: BatchFullRequest; answer: FullAnswer };
  "batch/start": { req: BatchStartRequest; answer: Ok };

  "pattern/preview": { req: PatternPreviewRequest; answer: { png: string; secs: number; fps: number } };
  "pattern/start": { req: PatternStartRequest; answer: Ok };

  "playlist/plan": { req: PlaylistBody; answer: Plan };
  "playlist/save": { req: PlaylistBody; answer: Written };
  "playlist/report": { req: PlaylistBody & { schedule: boolean }; answer: Written & { logged: boolean; plays: number } };
  "playlist/make": { req: PlaylistBody & { format: string }; answer: Ok };
  "playlist/open": { req: { path: string }; answer: { playlist: unknown } };
  "playlist/plays": { req: PlaylistBody; answer: { count: number; first?: number; last?: number } };

  "playout/state": { req: NoBody; answer: PlayView };
  "playout/refresh": { req: NoBody; answer: PlayView };
  "playout/wait": { req: NoBody; answer: PlayView };
  "playout/show": { req: PlayShow; answer: PlayView };
  "playout/go": { req: GoRequest; answer: PlayView };
  "playout/send": { req: SendRequest; answer: PlayView };
  "playout/playlist": { req: PlaylistBody & { period: string }; answer: PlayView };
  "playout/pick": { req: NoBody; answer: { clips?: PickedClip[]; problems?: string[] } & Cancelled };
  "playout/displays": { req: NoBody; answer: { displays: PlayDisplay[]; native: boolean } };
  "playout/output/open": { req: { display: number; windowed: boolean; base: string }; answer: { native?: boolean; url?: string } };
  "playout/output/close": { req: NoBody; answer: Ok };
  "playout/report": { req: OutputReport; answer: Ok };

  "design/audio/open": { req: { path: string }; answer: MusicInfo };
  "design/names": { req: NamesRequest; answer: ProbeAnswer };
  "design/names/progress": { req: NoBody; answer: { running: boolean; done: number } };
  "design/names/cancel": { req: NoBody; answer: NoBody };

  kits: { req: NoBody; answer: { folder: string; kits: StoredKit[] } };
  "kits/save": { req: { kit: StoredKit; was: string }; answer: { file: string; ok: true } };
  "kits/delete": { req: { name: string }; answer: Ok };
  "design/info": { req: NoBody; answer: { folder: string; fps: number; maxLength: number } };
  "design/build": { req: DesignBuildRequest; answer: DesignClip };
  "design/stream/open": { req: StreamOpenRequest; answer: { id: string; path: string } };
  "design/stream/close": { req: { id: string; cancel?: boolean }; answer: { folder: string; info: VideoInfo; path: string } & Cancelled };
}

/** The GET routes that answer with bytes (an image, a file), and the query each takes. */
export interface ByteRoutes {
  thumb: { path: string; at: string };
  "preview/image": { id: number; page: number };
  "design/audio/file": { path: string };
}

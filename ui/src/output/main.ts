// The output page: follows the playout state by long poll, plays what the desk asks for and
// reports what is on air, its size and the display's refresh rate.

import "./output.css";
import { apiCall } from "../api";
import { byId } from "../dom";
import { Player, type Report } from "./player";
import { displaySize, isView, nextStep, refreshRate } from "./rules";

const native = new URLSearchParams(location.search).has("native");
const closedText = "The output was closed in Lumastrider. You can close this window.";

let gone = false;
let hz = 0;
let lastSeq = 0;
let firstClosed: number | null = null;

const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));

function report(part: Report | Record<string, never> = {}): void {
  if (gone) return;
  const { w, h } = displaySize(innerWidth, innerHeight, devicePixelRatio);
  apiCall("playout/report", { w, h, hz, native, ...part }).catch(() => {});
}

const player = new Player(report, !native, byId("tag"));

// The desk closed the output: the page stops and says so.
function closeDown(): void {
  gone = true;
  player.stopAll();
  window.close();
  document.body.classList.add("browser");
  const p = document.createElement("p");
  p.className = "closed";
  p.textContent = closedText;
  document.body.replaceChildren(p);
}

async function follow(): Promise<void> {
  let ver = -1;
  while (!gone) {
    let v: unknown;
    try {
      v = await apiCall("playout/wait", {}, { ver });
      if (!isView(v)) throw new Error("not a state document");
    } catch {
      await sleep(1000);
      continue;
    }
    ver = v.ver;
    player.view = v;
    const closed = v.closed ?? 0;
    if (firstClosed === null) firstClosed = closed;
    else if (closed > firstClosed) return closeDown();
    player.placeAll();
    player.sync();
    const step = nextStep(v, lastSeq, player.mode, player.onAir(), player.loopAt);
    if (step.do === "command") {
      lastSeq = v.cmd.seq;
      player.command(v.cmd);
    } else if (step.do === "loop") {
      if (step.take) lastSeq = v.cmd.seq;
      player.startLoop(step.index);
    }
  }
}

// The refresh rate from the newest 120 frame intervals.
const intervals: number[] = [];
let lastFrame = 0;
function frame(t: number): void {
  if (lastFrame) {
    intervals.push(t - lastFrame);
    if (intervals.length > 120) intervals.shift();
    hz = refreshRate(intervals, hz);
  }
  lastFrame = t;
  if (!gone) requestAnimationFrame(frame);
}

// In a browser window the page offers full screen and keeps the mouse cursor.
function wireFullScreen(): void {
  const button = byId<HTMLButtonElement>("full");
  document.body.classList.add("browser");
  const shown = () => {
    button.hidden = document.fullscreenElement !== null;
  };
  shown();
  document.addEventListener("fullscreenchange", shown);
  button.addEventListener("click", () => {
    document.documentElement.requestFullscreen().catch(() => {});
  });
}

if (!native) wireFullScreen();
addEventListener("resize", () => player.placeAll());
requestAnimationFrame(frame);
void follow();
report({ now: { kind: "black" } });
setInterval(() => report(), 2000);

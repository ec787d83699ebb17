import assert from "node:assert/strict";
import { test } from "node:test";
import type { Screen } from "../picker/screen";
import { listed, type ListedFile } from "./files";
import { startLabel, startNote } from "./notes";

const board = (screen: string, w: number, h: number, file?: string): Screen =>
  ({ venue: "Arena", screen, w, h, on: false, ...(file ? { file } : {}) });

// A ticked file that covers the boards at the given positions.
const covering = (...screens: number[]): ListedFile =>
  listed({ path: `/v/${screens.join("-")}.mp4`, name: "x.mp4", w: 0, h: 0, fps: 25, duration: 30, screens });

test("the start note's sentences", () => {
  const boards = [board("Fascia", 13408, 80), board("Odd", 7166, 80, "both"), board("Giant", 20000, 80, "prores"),
    board("Ring", 1920, 80)];
  const odd = [covering(1)];
  const giant = [covering(2)];
  const cases: [string, ListedFile[], string[], string][] = [
    ["HAP with others", odd, ["mp4", "hap"],
      "3 screens at this venue won’t get a file. No HAP for Odd: HAP needs sizes that divide by 4."],
    ["HAP alone, and a spec type unticked", odd, ["hap"],
      "3 screens at this venue won’t get a file. Odd can’t be HAP (sizes must divide by 4). Tick MP4, MOV or ProRes as well."
      + " The venue’s spec asks for MP4, which isn’t ticked."],
    ["over 16384 with HAP and ProRes ticked", giant, ["mp4", "hap", "prores"],
      "3 screens at this venue won’t get a file. Only HAP and ProRes for Giant: MP4 and MOV can’t be over 16384 pixels wide."],
    ["over 16384 with MOV alone", giant, ["mov"],
      "3 screens at this venue won’t get a file. Giant can’t be MP4 or MOV (over 16384 pixels wide). Tick HAP or ProRes as well."
      + " The venue’s spec asks for ProRes, which isn’t ticked."],
    ["spec types unticked, joined by or", [covering(1, 2)], ["mov"],
      "2 screens at this venue won’t get a file. Giant can’t be MP4 or MOV (over 16384 pixels wide). Tick HAP or ProRes as well."
      + " The venue’s spec asks for MP4 or HAP or ProRes, which isn’t ticked."],
    ["one board left", [covering(0, 3), covering(2)], ["prores"], "1 screen at this venue won’t get a file."],
    ["every board covered", [covering(0, 3), covering(1, 2)], ["mp4", "hap", "prores"],
      "No HAP for Odd: HAP needs sizes that divide by 4. Only HAP and ProRes for Giant: MP4 and MOV can’t be over 16384 pixels wide."],
    ["nothing ticked has boards", [{ ...covering(1), ticked: false }], ["hap"], ""],
    ["empty list", [], ["mp4"], "Add the videos to convert."],
  ];
  for (const [name, files, types, want] of cases) assert.equal(startNote(files, boards, types, false), want, name);
  assert.equal(startNote(odd, boards, ["mp4"], true), "Making your files…");
});

test("only the boards whose sizes don't divide by 4 are named as unable to be HAP", () => {
  const boards = [board("Wide", 13408, 80), board("Narrow", 13406, 80)];
  assert.equal(startNote([covering(0, 1)], boards, ["hap"], false),
    "Narrow can’t be HAP (sizes must divide by 4). Tick MP4, MOV or ProRes as well.");
});

test("the start button counts videos and full-length sets", () => {
  const files = [covering(0), covering(1), { ...covering(2), ticked: false }];
  assert.equal(startLabel(files, 0), "Make the files for 2 videos");
  assert.equal(startLabel(files.slice(0, 1), 1), "Make the files for 1 video and 1 full-length file set");
  assert.equal(startLabel(files.slice(2), 2), "Make the files");
});

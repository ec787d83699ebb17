import assert from "node:assert/strict";
import { test } from "node:test";
import { backgroundNote, layoutNote, lengthNote, namesNote, type Video } from "./notes";
import { conv } from "./settings";
import { contentNote, levelText } from "./sourcetexts";

const clip: Video = { name: "Sponsor.final.mov", width: 1920, height: 80, fps: 25, duration: 12 };

test("length notes", () => {
  const cases: [string, string, Video | null, boolean, string][] = [
    ["screen", "20", clip, true, "Each venue gets its own length: 30 s at most grounds, 15 s at the SCG. Shorter videos loop to fill it. Cricket: 30 s is out of game; pick 5 s for in game (the boards hold the last frame) or Video’s own for match-day entertainment."],
    ["0", "20", clip, false, "Keeps the video’s own running time, with no looping."],
    ["30", "20", null, false, "Every file is exactly 30 s. Shorter videos loop to fill it; longer ones are trimmed."],
    ["30", "20", clip, false, "Every file is exactly 30 s, so the 12 s video plays 2.50 times."],
    ["5", "20", clip, false, "Every file is exactly 5 s, so the 12 s video is trimmed."],
    ["custom", "0", clip, false, "Every file is exactly 1 s, so the 12 s video is trimmed."],
  ];
  for (const [lenChoice, lenCustom, v, cricket, want] of cases) {
    assert.equal(lengthNote({ ...conv, lenChoice, lenCustom }, v, cricket), want, `${lenChoice} ${lenCustom}`);
  }
});

test("background, file-name and layout notes", () => {
  assert.equal(backgroundNote("#000000", ""), "Automatic: matched to the ends of the video when it loads.");
  assert.equal(backgroundNote("#01ffff", "#01FFFF"), "Automatic: #01FFFF, matched to the ends of the video.");
  assert.equal(backgroundNote("#ff0000", "#01ffff"), "Your own colour. Automatic would be #01FFFF.");
  assert.equal(namesNote("venue", clip), "e.g. Sponsor.final_HBF Park East ribbon_13408x80.mp4. Cricket always uses its own naming, e.g. Sponsor.final_TL-1.mp4.");
  assert.equal(namesNote("size", null), "e.g. Video_13408x80.mp4. Cricket always uses its own naming, e.g. Video_TL-1.mp4.");
  assert.equal(layoutNote("auto", clip, []), "");
  const tail = "Frame rate, length and timecode still follow the settings. Goes back to your usual layout next time you open the app.";
  assert.equal(layoutNote("asis", clip, [{ w: 1920, h: 80 }, { w: 640, h: 80 }]), `⚠ The video is 1920 × 80, so it’s scaled to fit 1 ticked screen of another size. ${tail}`);
  assert.equal(layoutNote("asis", clip, [{ w: 1920, h: 80 }]), `The picture goes on each screen exactly as it is: no tiling, blackout zones or lined-up logos. ${tail}`);
});

test("content note and level text", () => {
  assert.equal(contentNote({ scrolling: true, direction: "left", speed: 120, seamless: false, share: 0.9 }, "scrolling"),
    "This video scrolls left at about 120 px/s, but its left and right edges don’t line up, so a join may show. Venues with separate scrolling files (like Optus Stadium) get those, made to join seamlessly at the edges.");
  assert.equal(contentNote({ scrolling: false, seamless: false, share: 0.2 }, "static"),
    "This video mostly doesn’t scroll (it moves sideways about 20% of the time). Venues with separate non-scrolling files (like Optus Stadium’s two parapet tiles) get those.");
  assert.equal(contentNote(null, "static"), "Venues with separate non-scrolling files (like Optus Stadium’s two parapet tiles) get those.");
  const level = { checked: true, level: false, max: 4, from: 1.2, to: 3.45, share: 0.4, repeats: 6, x: [10, 500, 990, 1480, 1970] };
  assert.equal(levelText(level), "This is in the artwork itself (for example the ones starting at 10 px, 500 px, 990 px, 1480 px from the left), from 1.2 s to 3.5 s. On the screen it shows as a step or a dip, and on a wider ribbon smart extend repeats the middle, so the dip gets longer.");
  assert.match(levelText({ ...level, x: [], share: 0.95 }), /^This is in the artwork itself, all the way through\. /);
});

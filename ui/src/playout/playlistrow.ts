// The row "From the sponsor playlist" of the Loop card: a period of the Playlist section's
// playlist becomes the loop, logged for proof of play, until "Stop logging".

import { apiCall } from "../api";
import { busyButton, showBanner } from "../banner";
import { el, replace } from "../dom";
import { currentPlaylist, onPlaylistChange } from "../playlist/current";
import { desk, edited, flushSave, onShow } from "./desk";
import { takeShow } from "./open";
import { offeredPeriods, playlistNote, replaceQuestion, stopLogging, unnamedMatch } from "./periods";

const periodSelect = el("select", { id: "poPeriod" });
const useButton = el("button", { type: "button", id: "poUseLoop", text: "Use as the loop" });
const note = el("p", { class: "hint", id: "poPlaylistNote" });

function draw(): void {
  const show = desk.show;
  if (!show) return;
  const playlist = currentPlaylist();
  const periods = offeredPeriods(playlist);
  const keep = periodSelect.value;
  replace(periodSelect, ...periods.map((p) => el("option", { value: p.id, text: p.name })));
  if (periods.some((p) => p.id === keep)) periodSelect.value = keep;
  useButton.disabled = periods.length === 0;
  const n = playlistNote(show, playlist, periods.length);
  replace(note, n.text);
  if (n.logging) {
    note.append(" ", el("a", { href: "#", id: "poStopLogging", text: "Stop logging", onclick: (e: Event) => {
      e.preventDefault();
      stopLogging(show);
      edited(true);
    } }));
  }
}

useButton.addEventListener("click", () => void busyButton(useButton, "Loading…", async () => {
  const show = desk.show;
  const period = offeredPeriods(currentPlaylist()).find((p) => p.id === periodSelect.value);
  if (!show || !period) return;
  // Refused at once rather than after the question: the program would refuse it the same way.
  const refusal = unnamedMatch(currentPlaylist());
  if (refusal) {
    showBanner(refusal);
    return;
  }
  const question = replaceQuestion(show, period.name);
  if (question && !confirm(question)) return;
  // An edit still on its way would otherwise land after the new loop and undo it.
  await flushSave();
  takeShow(await apiCall("playout/playlist", { playlist: currentPlaylist(), period: period.id }));
}).then(draw));

/** Returns the playlist row, drawn with the working show and every change of the playlist. */
export function playlistRow(): HTMLElement {
  onShow(draw);
  onPlaylistChange(draw);
  return el("div", { class: "po-playlist" },
    el("div", { class: "po-row" }, el("b", { text: "From the sponsor playlist" }), periodSelect, useButton), note);
}

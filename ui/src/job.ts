// Whether the page follows a running job (the Converter's job poll), which the quiet status
// poll, Quit and the action bar look at.

let following = false;

export function jobFollowing(): boolean {
  return following;
}

/** Marks the job poll running or stopped; the body's "job-running" state shows the action bar. */
export function setJobFollowing(on: boolean): void {
  following = on;
  document.body.classList.toggle("job-running", on);
  if (!on) setJobTitle(null);
}

/** Sets the window title to the job's overall percentage, or back to the product name. */
export function setJobTitle(percent: number | null): void {
  document.title = percent === null ? "Lumastrider" : `${percent}% · Lumastrider`;
}

// The sports' period presets and the sponsors' colours.

/** A preset period: name, start in minutes from kickoff, length in minutes. */
type PresetPeriod = [string, number, number];

export interface Preset { key: string; text: string; periods: PresetPeriod[] }

export const presets: Preset[] = [
  { key: "football", text: "Football: two 45-minute halves", periods: [
    ["Pre-match", -30, 30], ["1st half", 0, 45], ["Half time", 45, 15], ["2nd half", 60, 45], ["Post-match", 105, 15]] },
  { key: "rugby", text: "Rugby: two 40-minute halves", periods: [
    ["Pre-match", -30, 30], ["1st half", 0, 40], ["Half time", 40, 10], ["2nd half", 50, 40], ["Post-match", 90, 15]] },
  { key: "afl", text: "AFL: four quarters", periods: [
    ["Pre-match", -30, 30], ["1st quarter", 0, 30], ["Quarter time", 30, 6], ["2nd quarter", 36, 30], ["Half time", 66, 20],
    ["3rd quarter", 86, 30], ["Three-quarter time", 116, 6], ["4th quarter", 122, 30], ["Post-match", 152, 15]] },
  { key: "quarters", text: "Basketball or netball: four quarters", periods: [
    ["Pre-match", -30, 30], ["1st quarter", 0, 20], ["Quarter time", 20, 3], ["2nd quarter", 23, 20], ["Half time", 43, 15],
    ["3rd quarter", 58, 20], ["Break", 78, 3], ["4th quarter", 81, 20], ["Post-match", 101, 15]] },
  { key: "one", text: "One block, start to finish", periods: [["Match", 0, 120]] },
];

export const colours = ["#22d3ee", "#f97316", "#a855f7", "#22c55e", "#ef4444", "#eab308",
  "#3b82f6", "#ec4899", "#14b8a6", "#8b5cf6", "#84cc16", "#f43f5e"];

/** Returns the colour for a new sponsor: the first one no sponsor has, else the one at the count modulo 12. */
export function nextColour(used: string[]): string {
  return colours.find((c) => !used.includes(c)) ?? colours[used.length % colours.length];
}

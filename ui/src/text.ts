// Small text helpers shared by the page's sections.

const entities: Record<string, string> = { "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;" };

/** Returns the text with "&", "<", ">" and the double quote replaced by their HTML entities. */
export function escapeHtml(text: unknown): string {
  return String(text).replace(/[&<>"]/g, (c) => entities[c]);
}

/** Returns the count, a blank and the word, with "s" for every count but 1. */
export function plural(n: number, word: string): string {
  return `${n} ${word}${n === 1 ? "" : "s"}`;
}

// DOM helpers. Every dynamic text goes in as a text node, never as markup: venue names,
// file names, errors and log lines come from outside.

type Child = Node | string | number | null | undefined | false;
type Attrs = Record<string, string | number | boolean | EventListener | undefined>;

/** Returns a new element with the given attributes ("on…" keys add listeners) and children. */
export function el<K extends keyof HTMLElementTagNameMap>(
  tag: K, attrs: Attrs = {}, ...children: Child[]
): HTMLElementTagNameMap[K] {
  const node = document.createElement(tag);
  for (const [key, value] of Object.entries(attrs)) {
    if (value === undefined || value === false) continue;
    if (typeof value === "function") node.addEventListener(key.slice(2), value);
    else if (key === "text") node.textContent = String(value);
    else node.setAttribute(key, value === true ? "" : String(value));
  }
  append(node, ...children);
  return node;
}

/** Appends children to a node, strings and numbers as text. */
export function append(node: Node, ...children: Child[]): void {
  for (const child of children) {
    if (child === null || child === undefined || child === false) continue;
    node.appendChild(typeof child === "object" ? child : document.createTextNode(String(child)));
  }
}

/** Replaces a node's children. */
export function replace(node: Node, ...children: Child[]): void {
  while (node.firstChild) node.removeChild(node.firstChild);
  append(node, ...children);
}

/** Returns the element with the id; the page's markup guarantees it exists. */
export function byId<T extends HTMLElement = HTMLElement>(id: string): T {
  const node = document.getElementById(id);
  if (!node) throw new Error(`missing element #${id}`);
  return node as T;
}

/** Returns the value of the checked radio button of a named group, or "" when none is checked. */
export function radioValue(group: string): string {
  const checked = document.querySelector<HTMLInputElement>(`input[type=radio][name="${CSS.escape(group)}"]:checked`);
  return checked ? checked.value : "";
}

/** Checks the radio button of the value in a named group, or that of the fallback when none matches. */
export function setRadio(group: string, value: string, fallback?: string): void {
  const buttons = [...document.querySelectorAll<HTMLInputElement>(`input[type=radio][name="${CSS.escape(group)}"]`)];
  const pick = buttons.find((b) => b.value === value) ?? buttons.find((b) => b.value === fallback);
  if (pick) pick.checked = true;
}

/** Scrolls node into view (nearest edge, smoothly) clear of the sticky top bar and action bar. */
export function scrollIntoViewClear(node: HTMLElement): void {
  const bar = (id: string) => document.getElementById(id)?.getBoundingClientRect().height ?? 0;
  node.style.scrollMarginTop = `${bar("topbar") + 8}px`;
  node.style.scrollMarginBottom = `${bar("actionbar") + 8}px`;
  node.scrollIntoView({ block: "nearest", behavior: "smooth" });
}

// A wheel over a number field scrolls the page and never changes the value. Browsers step a
// focused number field that the wheel turns over, and here a change posts at once (an output
// width, a stored screen size), so a resting pointer would resize a show that is on air.

const lineHeight = 16;

/** Returns the nearest box around node that can scroll along the axis, else the page. */
function scrollerOf(node: Element, vertical: boolean): Element {
  for (let at = node.parentElement; at; at = at.parentElement) {
    const style = getComputedStyle(at);
    const overflow = vertical ? style.overflowY : style.overflowX;
    const room = vertical ? at.scrollHeight > at.clientHeight : at.scrollWidth > at.clientWidth;
    if (room && (overflow === "auto" || overflow === "scroll")) return at;
  }
  return document.scrollingElement ?? document.documentElement;
}

if (typeof window !== "undefined") {
  window.addEventListener("wheel", (e) => {
    const field = e.target;
    if (e.ctrlKey || !(field instanceof HTMLInputElement) || field.type !== "number" || field !== document.activeElement) return;
    e.preventDefault();
    const scale = e.deltaMode === WheelEvent.DOM_DELTA_LINE ? lineHeight
      : e.deltaMode === WheelEvent.DOM_DELTA_PAGE ? window.innerHeight : 1;
    const vertical = Math.abs(e.deltaY) >= Math.abs(e.deltaX);
    scrollerOf(field, vertical).scrollBy({ left: e.deltaX * scale, top: e.deltaY * scale });
  }, { passive: false, capture: true });
}

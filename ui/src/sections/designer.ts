// The Designer section: one design, drawn on the stage, previewed on its own clock, kept in
// the page's storage and in ".ribbon.json" files.

import "../designer/designer.css";
import { el } from "../dom";
import { animationCard } from "../designer/animeditor";
import { buildPanel, refreshBuild } from "../designer/buildpanel";
import { centreMarked } from "../designer/centre";
import { docBar } from "../designer/docbar";
import { editor, loadStored, onRebuild, onRedraw, rebuild, redraw, stepHistory } from "../designer/editor";
import { fileBar } from "../designer/filebar";
import { fxPanel } from "../designer/fxeditor";
import { kitBar } from "../designer/kitbar";
import { kitEditor } from "../designer/kiteditor";
import { templateParts } from "../designer/templatespanel";
import { onKeptFontLoaded } from "../designer/keptfonts";
import { musicPanel } from "../designer/musicpanel";
import { drawMusicStrip, musicStrip } from "../designer/musicstrip";
import { onPictureReady } from "../designer/pictures";
import { onPreviewFrame, previewParts, previewShown, startPreview } from "../designer/preview";
import { dropPictures, forgetLooks } from "../designer/raster";
import { addBar, onNewText } from "../designer/addbar";
import { drawList, layerList, onListSelect } from "../designer/layerlist";
import { drawProps, focusTextField, propsPanel, refreshGeometry } from "../designer/props";
import { onDragFields, onStageSelect, refreshStage, stageParts, zoomField } from "../designer/stage";
import { wireStageKeys } from "../designer/stagekeys";
import { dropLayouts } from "../designer/textlayout";
import { syncSound } from "../designer/track";
import type { Section } from "../section";

const hint = el("p", { class: "hint" });

function shown(): boolean {
  return document.body.classList.contains("designing");
}

// Pictures and fonts arrive one by one; the canvas is drawn again once per display frame.
let pending = 0;
function redrawSoon(): void {
  dropPictures();
  if (!pending) {
    pending = requestAnimationFrame(() => {
      pending = 0;
      redraw();
    });
  }
}

// Typing in a text field keeps its own undo; everything else in the designer takes the keys.
function typing(target: EventTarget | null): boolean {
  if (target instanceof HTMLTextAreaElement) return true;
  return target instanceof HTMLInputElement && !["checkbox", "radio", "range", "color", "button", "submit", "file"].includes(target.type);
}

function keys(host: HTMLElement, e: KeyboardEvent): void {
  if (!shown() || !(e.ctrlKey || e.metaKey) || typing(e.target)) return;
  if (e.target !== document.body && !(e.target instanceof Node && host.contains(e.target))) return;
  const key = e.key.toLowerCase();
  if (key === "z" || key === "y") {
    e.preventDefault();
    stepHistory(key === "y" || e.shiftKey);
  }
}

export const designer: Section = {
  mode: "design",
  label: "Designer",
  state: "designing",
  hostId: "designHost",
  wire(host) {
    loadStored();
    onRedraw(() => {
      const { doc, clock, strips } = editor;
      forgetLooks();
      centreMarked(doc);
      strips.paint(doc, Math.min(clock.pausedAt, doc.loop));
      refreshStage();
      startPreview();
    });
    onRebuild(() => {
      hint.textContent = editor.doc.canvas === "tile"
        ? "Design one tile. It’s repeated along every screen, then built as a still or scrolling ribbon."
        : "Design the venue’s whole ribbons, end to end. Each ribbon is built as its own file, still or scrolling from one into the next.";
    });
    const [templatesButton, templateList] = templateParts();
    host.append(
      el("section", { class: "card d-main" }, el("h2", { text: "Designer" }), hint, ...docBar(addBar(), zoomField()), kitBar(templatesButton), kitEditor(), templateList,
        ...stageParts(), ...previewParts(shown), musicStrip()),
      el("section", { class: "card" }, el("h3", { text: "Layers" }), fileBar(), layerList()),
      propsPanel(),
      animationCard(), fxPanel(), musicPanel(),
      buildPanel());
    onPreviewFrame((t, playing) => {
      drawMusicStrip(t);
      syncSound(editor.doc, t, playing, previewShown());
    });
    // Leaving the designer stops the preview loop, so the sound is paused here.
    new MutationObserver(() => {
      if (!shown()) syncSound(editor.doc, 0, false, false);
    }).observe(document.body, { attributes: true, attributeFilter: ["class"] });
    onListSelect(drawProps);
    onStageSelect(() => {
      drawList();
      drawProps();
    });
    onDragFields(refreshGeometry);
    onNewText(focusTextField);
    wireStageKeys(host, typing, shown);
    document.addEventListener("keydown", (e) => keys(host, e));
    onPictureReady(redrawSoon);
    onKeptFontLoaded(redrawSoon);
    window.addEventListener("resize", () => {
      if (shown()) redraw();
    });
    rebuild();
    redraw();
    void document.fonts.ready.then(() => {
      dropLayouts();
      redrawSoon();
    });
  },
  opened() {
    refreshBuild();
    redraw();
  },
};

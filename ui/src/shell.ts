// The shared helpers every section of the page uses, under both of the names the sections call them.

export { apiCall, apiCall as callApi, tokenUrl } from "./api";
export { busyButton, showBanner, bannerText } from "./banner";
export { dialogs } from "./dialogs";
export { append, byId, el, radioValue, replace, setRadio } from "./dom";
export { fileManager, inWindow, token } from "./env";
export { onFeed } from "./feed";
export { jobFollowing, setJobFollowing, setJobTitle } from "./job";
export { logText } from "./diag";
export { mode, showSection, showSection as setMode } from "./current";
export {
  getSetting, getSetting as loadSetting, setSetting, setSetting as saveSetting, mirrorSettings,
} from "./settings";
export { escapeHtml, plural } from "./text";

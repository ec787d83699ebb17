// Build settings that the page build puts in.

/** The address of the maker's online user guide. */
declare const LS_GUIDE_URL: string;

/** Styles are bundled into the page by esbuild. */
declare module "*.css";

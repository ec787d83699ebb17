// Build settings that the page build puts in.

/** The address of the maker's online user guide. */
declare const LS_GUIDE_URL: string;

/** The maker's support e-mail address, shown after a report is saved. */
declare const LS_SUPPORT_EMAIL: string;

/** Styles are bundled into the page by esbuild. */
declare module "*.css";

// The real program in a fresh network namespace with a browser that lives there too.
import fs from 'node:fs';
import path from 'node:path';

import { findChromium, launchBrowser } from '../browser.mjs';
import { setup, startApp } from './app.mjs';

function findTool(name) {
  for (const dir of [...(process.env.PATH ?? '').split(':'), '/usr/bin', '/bin']) {
    const p = path.join(dir, name);
    if (dir && fs.existsSync(p)) return p;
  }
  throw new Error(`${name} not found`);
}

// Runs body with the program started in a fresh namespace and a browser that lives there too;
// options go to startApp.
export async function withApp(body, options = {}) {
  const env = await setup();
  let browser;
  try {
    const app = await startApp(env.ns, env.dirs, options);
    const wrapper = path.join(env.ns.dir, 'chromium-in-ns');
    fs.writeFileSync(wrapper,
      `#!/bin/sh\nexec ${findTool('nsenter')} --net=/proc/${app.proc.pid}/ns/net -- ${findChromium()} "$@"\n`, { mode: 0o755 });
    browser = await launchBrowser({ executablePath: wrapper });
    await body({ ...env, app, browser, page: `${app.address}/?t=${app.token}` });
  } finally {
    await browser?.close();
    await env.cleanup();
  }
}

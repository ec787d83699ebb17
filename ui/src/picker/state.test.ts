import assert from "node:assert/strict";
import { test } from "node:test";
import { loadScreens, picker, saveList } from "./state";

type Call = { path: string; body: any; answer: (doc: unknown) => void };

// The program as fetch sees it: every call waits until the test answers it.
const calls: Call[] = [];
globalThis.fetch = ((url: string, init: { body: string }) =>
  new Promise((resolve) => {
    calls.push({
      path: url,
      body: JSON.parse(init.body),
      answer: (doc) => resolve(new Response(JSON.stringify(doc), { status: 200 })),
    });
  })) as typeof fetch;

const until = async (check: () => boolean): Promise<void> => {
  for (let i = 0; i < 200 && !check(); i++) await new Promise((r) => setTimeout(r, 5));
  assert.ok(check());
};

const doc = (w: number) => ({ saved: true, screens: [{ venue: "Arena", screen: "Fascia", w, h: 40, on: true }] });

test("a change made while a reload waits for its answer is kept and posted", async () => {
  const first = loadScreens();
  await until(() => calls.length === 1);
  calls[0].answer(doc(320));
  await first;
  assert.equal(picker.list[0].w, 320);

  // The reload's answer predates the user's change, so the change stands.
  const reload = loadScreens();
  await until(() => calls.length === 2);
  picker.list[0].w = 256;
  saveList();
  calls[1].answer(doc(320));
  await reload;
  assert.equal(picker.list[0].w, 256);
  await until(() => calls.some((c) => c.path === "/api/screens/save"));
  const save = calls.find((c) => c.path === "/api/screens/save")!;
  assert.equal(save.body.screens[0].w, 256);
  save.answer({ ok: true });

  // Without a change meanwhile, the answer replaces the list.
  const next = loadScreens();
  await until(() => calls.filter((c) => c.path === "/api/screens").length === 3);
  calls[calls.length - 1].answer(doc(640));
  await next;
  assert.equal(picker.list[0].w, 640);
});
